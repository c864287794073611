/*
 * Holds the simulated receivers and open handles together and moves time and reports between them.
 * CatchUpAll collects what fell due at each receiver, and Write passes a report in and collects
 * the answers. Both end in Deliver, which queues the reports on the matching handles and wakes
 * waiting readers. A handle stores a receiver id and session instead of a pointer, so it can
 * outlive its receiver: Behind looks the pair up again and gives null once it no longer fits.
 */
#include "simulator.h"

#include "configuration.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace gysim {
namespace {

// Microseconds since the first call, on a clock that cannot run backwards. The constructor makes a
// call so that the count starts no later than the simulator itself.
std::int64_t RealNowUs() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

ReceiverConfig DefaultReceiver() {
  ReceiverConfig c;
  c.path = "sim:1";
  c.name = "Gyrot USB Stage";
  c.firmwareMajor = 1;
  c.firmwareMinor = 2;
  for (int i = 0; i < kAxes; ++i) {
    c.running.process[i].input = i;
    c.running.midi[i].inputProcess = i;
    c.running.midi[i].moduleType = 1;
    c.running.midi[i].controlNumber = 1 + i;
    c.running.midi[i].max = 127;
  }
  // Copied after the loop so that slot 0 holds the same modules as the running preset; the label
  // is set on the slot's copy alone.
  c.slots[0] = c.running;
  c.slots[0].label = "Slot 0, default.gys";
  return c;
}

} // namespace

Simulator& Simulator::Instance() {
  static Simulator simulator;
  return simulator;
}

Simulator::Simulator() { RealNowUs(); }

// A Configure or Reset that came earlier has already set the flag, and then neither environment
// variable is read. Text that fails to parse adds no receiver and is not tried again.
void Simulator::ConfigureFromEnvironmentOnce() {
  if (configured_) return;
  configured_ = true;
  ConfigureAnnouncementsFromEnvironment();
  const char* text = std::getenv("GYUSB_SIM");
  if (text == nullptr || *text == '\0') {
    Add(DefaultReceiver());
    return;
  }
  std::string error;
  if (!Configure(text, &error)) std::fprintf(stderr, "GYUSB_SIM: %s\n", error.c_str());
}

void Simulator::ConfigureAnnouncementsFromEnvironment() {
  const char* mode = std::getenv("GYUSB_SIM_ANNOUNCE");
  if (mode == nullptr || *mode == '\0') return;
  if (!ParseAnnouncements(mode, announcements_))
    std::fprintf(stderr, "GYUSB_SIM_ANNOUNCE: \"%s\" is none of on, off and quiet\n", mode);
}

bool Simulator::Configure(const std::string& textOrFile, std::string* error) {
  std::vector<ReceiverConfig> configs;
  // Parsing fills a local list first, so bad text leaves the present receivers untouched.
  if (!ParseConfiguration(textOrFile, configs, error)) return false;
  configured_ = true;
  receivers_.clear();
  for (const ReceiverConfig& c : configs) Add(c);
  return true;
}

std::int64_t Simulator::NowUs() const { return manual_ ? manualNowUs_ : RealNowUs(); }

void Simulator::UseManualClock() {
  // The manual clock takes over at the current real time, so stamps already given out do not lie
  // in its future. A second call keeps the time reached by AdvanceClock.
  if (!manual_) manualNowUs_ = RealNowUs();
  manual_ = true;
}

void Simulator::AdvanceClock(std::int64_t microseconds) {
  if (manual_ && microseconds > 0) manualNowUs_ += microseconds;
}

// Handles, listeners and the id counter survive a reset. Ids are not reused, so an old handle
// cannot match a receiver added later.
void Simulator::Reset() {
  configured_ = true;
  manual_ = false;
  announcements_ = Announcements::kOn;
  receivers_.clear();
}

bool Simulator::Add(const ReceiverConfig& config) {
  // Paths stay unique because Find stops at the first match. The same check in Move also refuses a
  // move to the receiver's own path.
  if (config.path.empty() || Find(config.path) != nullptr) return false;
  receivers_.push_back(std::make_unique<SimReceiver>(config, nextId_++));
  return true;
}

bool Simulator::Remove(const std::string& path) {
  const auto it = std::find_if(receivers_.begin(), receivers_.end(),
                               [&](const auto& r) { return r->Config().path == path; });
  if (it == receivers_.end()) return false;
  receivers_.erase(it);
  return true;
}

bool Simulator::Move(const std::string& path, const std::string& newPath) {
  SimReceiver* r = Find(path);
  if (r == nullptr || newPath.empty() || Find(newPath) != nullptr) return false;
  r->MoveTo(newPath);
  return true;
}

Simulator::BusView Simulator::PresentNow() {
  BusView view;
  const std::int64_t now = NowUs();
  for (const auto& r : receivers_)
    if (r->IsPresent(now)) view[r->Config().path] = r->Session();
  return view;
}

std::uint64_t Simulator::StartListening() {
  if (announcements_ == Announcements::kOff) return 0;
  // Starting from the present bus means that receivers already plugged in are not announced. Real
  // listener numbers start at 1, which leaves 0 to mean none.
  listeners_[nextListener_] = PresentNow();
  return nextListener_++;
}

// The announcements are the difference between what the listener saw last and
// the bus now; a changed session means the receiver left in between.
std::vector<PlugEvent> Simulator::TakePlugEvents(std::uint64_t listener) {
  const auto found = listeners_.find(listener);
  if (found == listeners_.end()) return {};
  BusView& seen = found->second;
  const BusView now = PresentNow();
  std::vector<PlugEvent> events;
  if (announcements_ == Announcements::kQuiet) {
    // The view is kept current even while quiet, so switching announcements back on does not
    // report old changes.
    seen = now;
    return events;
  }
  // Departures are listed before arrivals. A path seen with session 3 and now at session 4 gives a
  // leave event here and an arrival in the next loop.
  for (const auto& [path, session] : seen) {
    const auto still = now.find(path);
    if (still == now.end() || still->second != session) events.push_back({false, path});
  }
  for (const auto& [path, session] : now) {
    const auto before = seen.find(path);
    if (before == seen.end() || before->second != session) events.push_back({true, path});
  }
  seen = now;
  return events;
}

void Simulator::StopListening(std::uint64_t listener) { listeners_.erase(listener); }

SimReceiver* Simulator::Find(const std::string& path) {
  for (auto& r : receivers_)
    if (r->Config().path == path) return r.get();
  return nullptr;
}

void Simulator::CatchUpAll() {
  const std::int64_t now = NowUs();
  std::vector<Emitted> reports;
  for (auto& r : receivers_) {
    reports.clear();
    CountSkipped(*r, r->CatchUp(now, reports));
    Deliver(*r, reports);
  }
  // Served after the loop because the channel gets the whole simulator, and adding or removing a
  // receiver during the loop would invalidate its iterator.
  channel_.ServeIfDue(*this);
}

void Simulator::Deliver(SimReceiver& receiver, const std::vector<Emitted>& reports) {
  bool delivered = false;
  for (hid_device_* h : handles_) {
    if (h->receiverId != receiver.Id() || h->session != receiver.Session()) continue;
    for (const Emitted& e : reports) {
      // A handle does not get reports from before it was opened: opened at 5000, it misses one
      // stamped 4990 but gets one stamped 5000.
      if (e.atUs < h->openedAtUs) continue;
      // A full queue keeps its old reports and loses the new one. The loss counts per handle, so
      // one report missed by two full handles adds 2.
      if (h->input.size() >= static_cast<std::size_t>(kInputBufferReports)) {
        receiver.CountDropped(1);
        continue;
      }
      h->input.push_back(e.bytes);
      delivered = true;
    }
  }
  if (delivered) inputArrived_.notify_all();
}

void Simulator::Say(SimReceiver& receiver, const Report& report) {
  // Brings the report to the fixed length, padding a short one with zeros and cutting a long one.
  Report bytes = report;
  bytes.resize(kReportLength, 0);
  Deliver(receiver, {Emitted{NowUs(), bytes}});
}

void Simulator::CountSkipped(SimReceiver& receiver, std::uint64_t skipped) {
  for (const hid_device_* h : handles_)
    if (h->receiverId == receiver.Id() && h->session == receiver.Session()) receiver.CountDropped(skipped);
}

hid_device_* Simulator::Open(const std::string& path) {
  SimReceiver* r = Find(path);
  if (r == nullptr || !r->IsPresent(NowUs())) return nullptr;
  auto* handle = new hid_device_;
  handle->receiverId = r->Id();
  handle->session = r->Session();
  handle->openedAtUs = NowUs();
  handles_.push_back(handle);
  return handle;
}

void Simulator::Close(hid_device_* handle) {
  // Taken off the list before it is freed, since Deliver follows every pointer in it.
  handles_.erase(std::remove(handles_.begin(), handles_.end(), handle), handles_.end());
  delete handle;
}

// Ids are unique, so the first match settles the answer: null if the session has changed or the
// receiver is absent just now.
SimReceiver* Simulator::Behind(const hid_device_* handle) {
  for (auto& r : receivers_)
    if (r->Id() == handle->receiverId)
      return r->Session() == handle->session && r->IsPresent(NowUs()) ? r.get() : nullptr;
  return nullptr;
}

bool Simulator::Write(SimReceiver& receiver, const std::uint8_t* data, std::size_t length) {
  std::vector<Emitted> answers;
  const bool taken = receiver.Receive(data, length, NowUs(), answers);
  // Answers go to every live handle on the receiver, not just the one that wrote.
  Deliver(receiver, answers);
  return taken;
}

} // namespace gysim
