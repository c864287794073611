// The control API of gysim.h over the one simulation.
#include "gysim.h"
#include "simulator.h"

namespace gysim {
namespace {

// Runs `action` on the simulation, brought up to date, under the lock. Using
// the control API means the environment is no longer consulted.
template <typename Action>
auto Controlled(Action action) {
  // The lock is taken before anything else touches the simulation and is held until the action's
  // result is ready.
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  sim.MarkConfigured();
  sim.CatchUpAll();
  // Notifies from its destructor, so waiting writes are woken on every way out, whether the action
  // returns a value, nothing or throws. It is declared after the lock and therefore destroyed
  // before it: the waiters are notified while the lock is still held and go on once it is
  // released.
  struct WakeStalledWrites {
    Simulator& sim;
    ~WakeStalledWrites() { sim.Changed().notify_all(); }
  } wake{sim};
  return action(sim);
}

// Runs `action` as a hidapi call does: the device monitor is part of what the
// editor sees of the system, so the environment still configures it.
template <typename Action>
auto Observed(Action action) {
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  sim.ConfigureFromEnvironmentOnce();
  sim.CatchUpAll();
  return action(sim);
}

// Runs `action` on the receiver with `path`; false when there is none.
template <typename Action>
bool WithReceiver(const std::string& path, Action action) {
  // True means only that the path was found; whatever the action returns is dropped. The receiver
  // pointer stays inside the action, where the lock protects it. An unknown path still counts as
  // use of the control API.
  return Controlled([&](Simulator& sim) {
    SimReceiver* r = sim.Find(path);
    if (r == nullptr) return false;
    action(*r, sim.NowUs());
    return true;
  });
}

} // namespace

bool AddReceiver(const ReceiverConfig& config) {
  return Controlled([&](Simulator& sim) { return sim.Add(config); });
}

bool RemoveReceiver(const std::string& path) {
  return Controlled([&](Simulator& sim) { return sim.Remove(path); });
}

bool Unplug(const std::string& path) {
  return WithReceiver(path, [](SimReceiver& r, std::int64_t) { r.Unplug(); });
}

bool Replug(const std::string& path) {
  return WithReceiver(path, [](SimReceiver& r, std::int64_t) { r.Replug(); });
}

bool ReplugAt(const std::string& path, const std::string& newPath) {
  // The move concerns two paths, so the simulation handles it as a whole instead of one receiver
  // through WithReceiver.
  return Controlled([&](Simulator& sim) { return sim.Move(path, newPath); });
}

// The three listener calls go through Observed, so a program that only listens still gets its
// set-up from the environment. The number returned here is what the other two calls take.
std::uint64_t StartListening() {
  return Observed([](Simulator& sim) { return sim.StartListening(); });
}

std::vector<PlugEvent> TakePlugEvents(std::uint64_t listener) {
  return Observed([&](Simulator& sim) { return sim.TakePlugEvents(listener); });
}

void StopListening(std::uint64_t listener) {
  Observed([&](Simulator& sim) { sim.StopListening(listener); });
}

void SetAnnouncements(Announcements mode) {
  Controlled([&](Simulator& sim) { sim.SetAnnouncements(mode); });
}

// A bool reaches only two of the modes; kQuiet has to be set through SetAnnouncements.
void SetPlugAnnouncements(bool on) { SetAnnouncements(on ? Announcements::kOn : Announcements::kOff); }

bool ServeControlFolder(const std::string& folder) {
  return Controlled([&](Simulator& sim) { return sim.ServeControlFolder(folder); });
}

bool SetFaults(const std::string& path, unsigned faults) {
  return WithReceiver(path, [&](SimReceiver& r, std::int64_t) { r.SetFaults(faults); });
}

bool SetRingOn(const std::string& path, bool on) {
  return WithReceiver(path, [&](SimReceiver& r, std::int64_t) { r.SetRingOn(on); });
}

bool SetFirmwareVersion(const std::string& path, int major, int minor) {
  return WithReceiver(path, [&](SimReceiver& r, std::int64_t) { r.SetFirmwareVersion(major, minor); });
}

bool SendUnprompted(const std::string& path, const Report& report) {
  // Looks the receiver up itself because Say belongs to the simulation, which WithReceiver does
  // not pass on to its action.
  return Controlled([&](Simulator& sim) {
    SimReceiver* r = sim.Find(path);
    if (r == nullptr) return false;
    sim.Say(*r, report);
    return true;
  });
}

bool SetChecksumAnswer(const std::string& path, int sum) {
  // Checked before Controlled is entered, so a refused value leaves even the configured mark
  // alone. -1 and 65535 are accepted, 65536 is not.
  if (sum < -1 || sum > 0xFFFF) return false;
  return WithReceiver(path, [&](SimReceiver& r, std::int64_t) { r.SetChecksumAnswer(sum); });
}

bool SetMonitorRate(const std::string& path, double reportsPerSecond) {
  // Written as a negated range so that NaN is refused too: its comparisons are all false, and a
  // plain test for values out of range would let it through.
  if (!(reportsPerSecond > 0 && reportsPerSecond <= kMaxMonitorRate)) return false;
  return WithReceiver(path, [&](SimReceiver& r, std::int64_t now) { r.SetMonitorRate(reportsPerSecond, now); });
}

bool SetWriteStall(const std::string& path, int milliseconds) {
  if (milliseconds < 0) return false;
  return WithReceiver(path, [&](SimReceiver& r, std::int64_t) { r.SetWriteStall(milliseconds); });
}

std::vector<Report> SentReports(const std::string& path) {
  std::vector<Report> reports;
  // The result is dropped, so an unknown path and a receiver without sent reports both give an
  // empty list. State tells the two apart.
  WithReceiver(path, [&](SimReceiver& r, std::int64_t) { reports = r.SentReports(); });
  return reports;
}

bool ClearSentReports(const std::string& path) {
  return WithReceiver(path, [](SimReceiver& r, std::int64_t) { r.ClearSentReports(); });
}

std::optional<ReceiverState> State(const std::string& path) {
  std::optional<ReceiverState> state;
  WithReceiver(path, [&](SimReceiver& r, std::int64_t now) { state = r.Snapshot(now); });
  return state;
}

void Reset() {
  Controlled([](Simulator& sim) { sim.Reset(); });
}

void UseManualClock() {
  Controlled([](Simulator& sim) { sim.UseManualClock(); });
}

void AdvanceClock(int milliseconds) {
  // Widened before the multiplication: 3000000 ms are 3000000000 us, more than a 32-bit int holds.
  Controlled([&](Simulator& sim) { sim.AdvanceClock(static_cast<std::int64_t>(milliseconds) * 1000); });
}

std::int64_t NowMs() {
  // Skips Controlled and Observed, so asking for the time neither catches the receivers up nor
  // settles where the set-up comes from. The division drops the fraction: 1999 us give 1 ms.
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  return sim.NowUs() / 1000;
}

bool ConfigureFromText(const std::string& text, std::string* error) {
  // Controlled sets the configured mark before the text is parsed, so the mark is set even when
  // the text is refused.
  return Controlled([&](Simulator& sim) { return sim.Configure(text, error); });
}

} // namespace gysim
