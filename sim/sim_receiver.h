// One simulated receiver stick: its identity, what it stores, and how it
// answers the reports it is sent. It knows nothing of handles: what it says is
// returned as time-stamped input reports, which the simulator hands to every
// handle open on it.
#pragma once

#include "gysim.h"
#include "hand_motion.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace gysim {

struct Emitted {
  std::int64_t atUs;
  Report bytes; // kReportLength bytes, byte 0 the message code
};

class SimReceiver {
 public:
  SimReceiver(const ReceiverConfig& config, std::uint64_t id);

  std::uint64_t Id() const { return id_; }
  const ReceiverConfig& Config() const { return config_; }
  // Changes whenever the receiver leaves the bus; handles of an older session are dead.
  std::uint64_t Session() const { return session_; }
  bool IsPresent(std::int64_t nowUs) const { return plugged_ && nowUs >= absentUntilUs_; }

  void Unplug();
  void Replug();
  void MoveTo(const std::string& path);
  void SetFaults(unsigned faults) { config_.faults = faults; }
  void SetRingOn(bool on) { config_.ringOn = on; }
  void SetWriteStall(int milliseconds) { config_.writeStallMs = milliseconds; }
  void SetFirmwareVersion(int major, int minor);
  void SetChecksumAnswer(int sum) { checksumAnswer_ = sum; }
  void SetMonitorRate(double reportsPerSecond, std::int64_t nowUs);
  void ClearSentReports() { sent_.clear(); }
  // The modules it runs, for a change made behind the editor's back.
  Preset& Running() { return config_.running; }

  // One output report as written (byte 0 the report id); answers go to `out`.
  // False when the write fails (a fault), and then the receiver did not get it.
  bool Receive(const std::uint8_t* data, std::size_t length, std::int64_t nowUs, std::vector<Emitted>& out);
  // Everything that falls due up to `nowUs`, in time order. Returns how many
  // stream reports were skipped because the gap was too long to replay.
  std::uint64_t CatchUp(std::int64_t nowUs, std::vector<Emitted>& out);

  ReceiverState Snapshot(std::int64_t nowUs) const;
  std::vector<Report> SentReports() const { return {sent_.begin(), sent_.end()}; }
  void CountDropped(std::uint64_t reports) { dropped_ += reports; }

 private:
  enum class Pending { EraseAllDone, FlashEraseDone };
  struct Scheduled {
    std::int64_t dueUs;
    Pending what;
  };
  using Bytes = std::array<std::uint8_t, kReportLength>;

  bool Has(unsigned fault) const { return (config_.faults & fault) != 0; }
  bool AtFaultBlock(const Bytes& r) const;
  enum class Delivery { Taken, Lost, Refused };
  Delivery BlockFaultBefore(const Bytes& r);
  void BlockFaultAfter(bool atFaultBlock);
  void Log(const std::uint8_t* data, std::size_t length);
  void AppendToSentLogFile(const std::uint8_t* data, std::size_t length) const;
  void Answer(const Bytes& report, std::int64_t atUs, std::vector<Emitted>& out) const;
  void Dispatch(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out);
  bool DispatchAnyMode(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out);
  void DispatchBootLoader(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out);
  void DispatchApplication(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out);

  void AnswerAlive(std::int64_t nowUs, std::vector<Emitted>& out) const;
  void AnswerText(std::uint8_t code, const std::string& text, std::int64_t nowUs, std::vector<Emitted>& out) const;
  void AnswerCode(std::uint8_t code, std::int64_t nowUs, std::vector<Emitted>& out) const;
  void SetFriendlyName(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out);
  void AnswerPresetName(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out) const;
  void BurnPreset(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out);
  void StoreModule(const Bytes& r);
  void AnswerModule(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out);
  bool LoseModuleAnswer(int kind, int index);
  void DamageModuleAnswer(int kind, Bytes& answer) const;
  void SwitchMonitor(const Bytes& r, std::int64_t nowUs);
  void EnterBootLoader(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out);
  void ResetReceiver(std::int64_t nowUs);
  void LeaveBus();

  void StartDownload(const Bytes& r);
  void TakeBlock(const Bytes& r);
  void EndDownload();
  void CheckBlockField();
  bool HasNewFirmware() const;
  void AnswerChecksum(std::int64_t nowUs, std::vector<Emitted>& out) const;

  void RunScheduled(const Scheduled& s, std::vector<Emitted>& out);
  std::int64_t StreamTimeUs(std::int64_t tick) const;
  std::int64_t NextTickAfter(std::int64_t nowUs) const;
  void EmitMonitors(std::int64_t atUs, std::vector<Emitted>& out);
  bool AnyMonitorOn() const;

  ReceiverConfig config_;
  std::uint64_t id_;
  std::uint64_t session_ = 0;
  bool plugged_ = true;
  std::int64_t absentUntilUs_ = 0;
  bool bootLoader_ = false;
  bool flashErased_ = false;
  bool blockFaultStruck_ = false;
  Download download_;
  std::vector<Scheduled> scheduled_;
  std::array<bool, 3> monitor_{};
  std::int64_t nextTick_ = 0; // index of the next stream tick on the grid of the rate
  HandMotion hand_;
  ModuleOutputs outputs_;
  std::deque<Report> sent_;
  std::uint64_t sentCount_ = 0;
  std::uint64_t dropped_ = 0;
  std::array<bool, kProcessModules + kMidiModules> moduleAsked_{}; // for kLoseModuleAnswers
  int checksumAnswer_ = -1; // -1: the sum of the downloaded image
  int resets_ = 0, ledTests_ = 0, radioResets_ = 0, commandA9s_ = 0;
};

} // namespace gysim
