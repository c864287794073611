/*
 * Lets another process steer the simulation through files in a watched folder. ServeIfDue drives
 * it: it settles which folder to use, limits how often it checks, and runs the waiting command
 * files when something has arrived. Each file is read, deleted, carried out line by line and
 * answered with one reply file. The inotify descriptor tells the methods whether the channel is
 * open.
 */
#include "control_channel.h"

#include "control_commands.h"
#include "simulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace gysim {
namespace {

constexpr const char* kCommandSuffix = ".cmd";
constexpr const char* kReplySuffix = ".reply";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> CommandFiles(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name[0] != '.' && EndsWith(name, kCommandSuffix)) names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order, so the names are sorted as text: "10.cmd" runs before "2.cmd".
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

ControlChannel::~ControlChannel() { Close(); }

bool ControlChannel::Open(const std::string& folder) {
  // Set before anything can fail, so a later ServeIfDue does not fall back on the environment,
  // even after a failed or an empty choice.
  chosen_ = true;
  Close();
  if (folder.empty()) return true;
  notifications_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notifications_ < 0) return false;
  // Clients rename finished files into the folder; a file written in place
  // counts once it is closed.
  if (inotify_add_watch(notifications_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
    Close();
    return false;
  }
  folder_ = folder;
  // Files that were there before the watch cause no notification, so the first check has to list
  // the folder regardless. The zero time below makes that check due at once.
  scanPending_ = true;
  nextCheck_ = {};
  return true;
}

void ControlChannel::OpenFromEnvironment() {
  chosen_ = true;
  const char* folder = std::getenv("GYUSB_SIM_CONTROL");
  if (folder == nullptr || *folder == '\0') return;
  if (!Open(folder)) std::fprintf(stderr, "GYUSB_SIM_CONTROL: cannot watch the folder \"%s\"\n", folder);
}

void ControlChannel::Close() {
  if (notifications_ >= 0) close(notifications_);
  // Resetting the descriptor lets Close run again, as from Open or the destructor, without closing
  // a number since given to another file.
  notifications_ = -1;
  folder_.clear();
}

void ControlChannel::ServeIfDue(Simulator& sim) {
  if (!chosen_) OpenFromEnvironment();
  if (notifications_ < 0 || serving_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextCheck_) return;
  nextCheck_ = now + std::chrono::milliseconds(kControlCheckMs);
  if (!SomethingArrived()) return;
  serving_ = true;
  RunCommandFiles(sim);
  serving_ = false;
  // A stalled write waits for its receiver to leave; a command may have taken it away.
  sim.Changed().notify_all();
}

// Drains the notifications; the folder is listed whenever there were any, so
// one listing may serve several files and a later notification none.
bool ControlChannel::SomethingArrived() {
  bool arrived = scanPending_;
  scanPending_ = false;
  char buffer[4096];
  while (read(notifications_, buffer, sizeof buffer) > 0) arrived = true;
  return arrived;
}

void ControlChannel::RunCommandFiles(Simulator& sim) {
  for (const std::string& name : CommandFiles(folder_)) RunCommandFile(sim, name);
}

void ControlChannel::RunCommandFile(Simulator& sim, const std::string& name) {
  const std::string path = folder_ + "/" + name;
  const std::string text = ReadWhole(path);
  // Removed before its commands run, so a later listing does not find it and run it twice.
  std::remove(path.c_str());
  std::istringstream lines(text);
  std::string line;
  std::string reply;
  while (std::getline(lines, line)) {
    // A line without an answer adds nothing to the reply.
    if (const std::optional<std::string> answer = RunControlCommand(sim, line, folder_)) reply += *answer + "\n";
  }
  const std::string base = name.substr(0, name.size() - std::string(kCommandSuffix).size());
  // "a.cmd" is answered in "a.reply", even when the reply is empty. The reply lands in the watched
  // folder as well, but CommandFiles passes it over because of its suffix.
  WriteFileWhole(folder_ + "/" + base + kReplySuffix, reply);
}

} // namespace gysim
