// The one simulation behind both faces of the library: the receivers on the
// bus, the open handles, the clock and the lock that guards them. The hidapi
// exports and the control API are thin layers over it.
#pragma once

#include "control_channel.h"
#include "gysim.h"
#include "sim_receiver.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// hidapi declares the handle type as this struct; the simulation defines it.
struct hid_device_ {
  std::uint64_t receiverId = 0;
  std::uint64_t session = 0;
  std::int64_t openedAtUs = 0;
  bool nonBlocking = false;
  bool writing = false;  // a hid_write of this handle waits in a stall
  bool closing = false;  // hid_close was called and waits for that write to end
  std::deque<gysim::Report> input;
  std::wstring lastError;
};

namespace gysim {

class Simulator {
 public:
  static Simulator& Instance();

  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
  std::condition_variable& InputArrived() { return inputArrived_; }
  // Notified whenever the control API or hid_close changed something a
  // stalled write waits on: its receiver leaving, its handle closing.
  std::condition_variable& Changed() { return changed_; }

  // All of the following expect the lock to be held.
  void MarkConfigured() { configured_ = true; }
  void ConfigureFromEnvironmentOnce();
  bool Configure(const std::string& textOrFile, std::string* error);
  std::int64_t NowUs() const;
  void UseManualClock();
  void AdvanceClock(std::int64_t microseconds);
  bool ManualClock() const { return manual_; }
  void Reset();

  bool Add(const ReceiverConfig& config);
  bool Remove(const std::string& path);
  // Unplugs the receiver at `path` and plugs it in again at `newPath`.
  bool Move(const std::string& path, const std::string& newPath);
  SimReceiver* Find(const std::string& path);
  const std::vector<std::unique_ptr<SimReceiver>>& Receivers() const { return receivers_; }

  std::uint64_t StartListening();
  std::vector<PlugEvent> TakePlugEvents(std::uint64_t listener);
  void StopListening(std::uint64_t listener);
  void SetAnnouncements(Announcements mode) { announcements_ = mode; }

  // Serves the control channel when a check is due, then brings every
  // receiver up to the current time and hands out what it said. Every hidapi
  // call and plug announcement comes through here.
  void CatchUpAll();
  bool ServeControlFolder(const std::string& folder) { return channel_.Open(folder); }
  hid_device_* Open(const std::string& path);
  void Close(hid_device_* handle);
  // The receiver behind a live handle, or null when the handle is dead.
  SimReceiver* Behind(const hid_device_* handle);
  // False when the receiver refused the write (a fault).
  bool Write(SimReceiver& receiver, const std::uint8_t* data, std::size_t length);
  // Hands `report` to the receiver's open handles now.
  void Say(SimReceiver& receiver, const Report& report);

 private:
  Simulator();
  void ConfigureAnnouncementsFromEnvironment();
  void Deliver(SimReceiver& receiver, const std::vector<Emitted>& reports);
  void CountSkipped(SimReceiver& receiver, std::uint64_t skipped);

  std::mutex mutex_;
  std::condition_variable inputArrived_;
  std::condition_variable changed_;
  bool configured_ = false;
  bool manual_ = false;
  std::int64_t manualNowUs_ = 0;
  std::uint64_t nextId_ = 1;
  std::vector<std::unique_ptr<SimReceiver>> receivers_;
  std::vector<hid_device_*> handles_;
  // What each listener saw on the bus when it last asked: the session of
  // every present receiver by path.
  using BusView = std::map<std::string, std::uint64_t>;
  BusView PresentNow();
  std::map<std::uint64_t, BusView> listeners_;
  std::uint64_t nextListener_ = 1;
  Announcements announcements_ = Announcements::kOn;
  ControlChannel channel_;
};

} // namespace gysim
