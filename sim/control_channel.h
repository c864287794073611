// The control channel's folder: command files another process drops there,
// carried out under the simulation's lock from the calls the program makes
// anyway (see ServeControlFolder in gysim.h for the protocol).
#pragma once

#include <chrono>
#include <string>

namespace gysim {

class Simulator;

class ControlChannel {
 public:
  ControlChannel() = default;
  ~ControlChannel();
  ControlChannel(const ControlChannel&) = delete;
  ControlChannel& operator=(const ControlChannel&) = delete;

  // Watches `folder` from now on, the files already there included; an empty
  // folder closes the channel. False, and closed, when it cannot be watched.
  bool Open(const std::string& folder);
  // The first call opens the folder of GYUSB_SIM_CONTROL unless Open came
  // first. Until kControlCheckMs have passed since the last check a call
  // costs one read of the monotonic clock; a check is one non-blocking read
  // of the folder's change notifications, and the folder is listed only when
  // something was put into it.
  void ServeIfDue(Simulator& sim);

 private:
  void OpenFromEnvironment();
  void Close();
  bool SomethingArrived();
  void RunCommandFiles(Simulator& sim);
  void RunCommandFile(Simulator& sim, const std::string& name);

  bool chosen_ = false;       // Open was called or the environment was read
  bool serving_ = false;      // commands run now; calls they make serve nothing
  bool scanPending_ = false;  // files may lie in the folder since it was opened
  int notifications_ = -1;    // the inotify descriptor, -1 while closed
  std::string folder_;
  std::chrono::steady_clock::time_point nextCheck_{};
};

} // namespace gysim
