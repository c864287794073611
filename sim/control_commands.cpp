/*
 * Carries out one text command on the simulated receivers and says how it went. RunControlCommand
 * trims the line, finds its first word in a table, splits the rest as that entry asks and calls
 * the entry's handler, whose empty text becomes "ok" and other text an "error: " answer. Handlers
 * look the receiver up by path and check their words before they change it, so a refused command
 * leaves the simulation as it was. None of this code takes a lock, so the caller has to hold the
 * simulation's for the whole call.
 */
#include "control_commands.h"

#include "configuration.h"
#include "simulator.h"
#include "state_json.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace gysim {
namespace {

using Words = std::vector<std::string>;
// Each handler gets the command's words (the command first) and returns the
// empty text on success, else what was wrong.
using Handler = std::string (*)(Simulator&, const Words&, const std::string& folder);

// The word counts are the handlers' only guard: each handler indexes up to minWords - 1 unchecked
// and tests w.size() before it reads an optional word. Lowering minWords therefore needs a
// matching check in the handler.
struct CommandForm {
  const char* name;
  std::size_t minWords;  // the command included
  std::size_t maxWords;  // the last word takes the rest of the line
  Handler handler;
};

// SplitWords never reaches this count, so it splits every word and joins none.
constexpr std::size_t kAnyWords = std::numeric_limits<std::size_t>::max();
constexpr long long kMostReports = 1000000;  // per flood or garbage command
// Fits an int, so the cast in Stall loses nothing.
constexpr long long kLongestStallMs = 10000000;

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Once one word is left to fill, the remaining text goes into it with its inner blanks. With
// maxWords 4, "say sim:1 47 My Stick" gives "My Stick" as the fourth word. The result holds no
// empty words and never more than maxWords.
Words SplitWords(const std::string& line, std::size_t maxWords) {
  Words words;
  std::size_t at = line.find_first_not_of(" \t");
  while (at != std::string::npos) {
    if (words.size() + 1 == maxWords) {
      words.push_back(Trim(line.substr(at)));
      break;
    }
    const std::size_t end = line.find_first_of(" \t", at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
  }
  return words;
}

// Anything but blanks after the number is refused, so "12x" and "1.5" fail, and so does a number
// too big for long long. `value` is written only on success.
bool ParseNumber(const std::string& text, long long min, long long max, long long& value) {
  std::istringstream in(text);
  long long number = 0;
  char extra = 0;
  if (!(in >> number) || (in >> extra) || number < min || number > max) return false;
  value = number;
  return true;
}

// The digits are checked first because std::stoi would throw on text without digits and would
// accept a sign or a "0x" prefix.
bool ParseHexByte(const std::string& text, std::uint8_t& byte) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  byte = static_cast<std::uint8_t>(std::stoi(text, nullptr, 16));
  return true;
}

bool ParseOnOff(const std::string& text, bool& on) {
  if (text != "on" && text != "off") return false;
  on = text == "on";
  return true;
}

std::string NoReceiver(const std::string& path) { return "no receiver has the path \"" + path + "\""; }

std::string Add(Simulator& sim, const Words& w, const std::string&) {
  // Takes the lowest free number, so gaps are reused: with sim:1 and sim:3 present the next is
  // sim:2.
  std::size_t number = 1;
  while (sim.Find("sim:" + std::to_string(number)) != nullptr) ++number;
  ReceiverConfig config;
  std::string error;
  if (!ParseReceiver(w[1], number, config, &error)) return error;
  if (!sim.Add(config)) return "the path \"" + config.path + "\" is taken";
  return {};
}

std::string Remove(Simulator& sim, const Words& w, const std::string&) {
  return sim.Remove(w[1]) ? std::string() : NoReceiver(w[1]);
}

std::string Unplug(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  r->Unplug();
  return {};
}

std::string Replug(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  if (w.size() < 3) {
    r->Replug();
    return {};
  }
  return sim.Move(w[1], w[2]) ? std::string() : "the path \"" + w[2] + "\" is taken";
}

std::string Faults(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  unsigned faults = kNoFault;
  if (!ParseFaultNames(w[2], faults)) return "unknown fault in \"" + w[2] + "\"";
  r->SetFaults(faults);
  return {};
}

std::string Fault(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  unsigned fault = kNoFault;
  bool on = false;
  // A name that sets no bit is refused, since switching it on or off would change nothing.
  if (!ParseFaultNames(w[2], fault) || fault == kNoFault) return "unknown fault \"" + w[2] + "\"";
  if (!ParseOnOff(w[3], on)) return "expected on or off, not \"" + w[3] + "\"";
  const unsigned faults = r->Config().faults;
  // SetFaults replaces the whole set, so the bit is merged into the current one: with faults 5
  // (silent and wrongboot), switching silent off gives 5 & ~1 = 4.
  r->SetFaults(on ? faults | fault : faults & ~fault);
  return {};
}

std::string Stall(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  long long ms = 0;
  if (!ParseNumber(w[2], 0, kLongestStallMs, ms)) return "bad stall \"" + w[2] + "\"";
  r->SetWriteStall(static_cast<int>(ms));
  return {};
}

std::string Rate(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  std::istringstream in(w[2]);
  double rate = 0;
  char extra = 0;
  if (!(in >> rate) || (in >> extra) || !(rate > 0 && rate <= kMaxMonitorRate))
    return "bad rate \"" + w[2] + "\"";
  r->SetMonitorRate(rate, sim.NowUs());
  return {};
}

std::string Ring(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  bool on = false;
  if (!ParseOnOff(w[2], on)) return "expected on or off, not \"" + w[2] + "\"";
  r->SetRingOn(on);
  return {};
}

std::string Say(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  Report report(kReportLength, 0);
  if (!ParseHexByte(w[2], report[0])) return "bad code \"" + w[2] + "\"";
  if (w.size() > 3) {
    // The last byte stays 0, ending the longest text.
    const std::string& text = w[3];
    // With 39-byte reports i stops at 36, so at most 37 text bytes land at offsets 1 to 37 and the
    // rest is dropped.
    for (std::size_t i = 0; i < text.size() && i + 2 < report.size(); ++i)
      report[i + 1] = static_cast<std::uint8_t>(text[i]);
  }
  sim.Say(*r, report);
  return {};
}

std::string Flood(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  long long count = 0;
  if (!ParseNumber(w[2], 1, kMostReports, count)) return "bad count \"" + w[2] + "\"";
  Report report;
  // Every byte used is parsed before the first report goes out, so a bad one sends nothing. Words
  // past the report length are ignored unread.
  for (std::size_t i = 3; i < w.size() && report.size() < static_cast<std::size_t>(kReportLength); ++i) {
    std::uint8_t byte = 0;
    if (!ParseHexByte(w[i], byte)) return "bad byte \"" + w[i] + "\"";
    report.push_back(byte);
  }
  for (long long i = 0; i < count; ++i) sim.Say(*r, report);
  return {};
}

std::string Garbage(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  long long count = 0;
  long long seed = 0;
  if (!ParseNumber(w[2], 1, kMostReports, count)) return "bad count \"" + w[2] + "\"";
  if (w.size() > 3 && !ParseNumber(w[3], 0, std::numeric_limits<long long>::max(), seed))
    return "bad seed \"" + w[3] + "\"";
  // Whether a seed was given is decided by the word count, not its value, so an explicit 0 also
  // repeats the same bytes on each run.
  std::mt19937_64 random(w.size() > 3 ? static_cast<std::uint64_t>(seed) : std::random_device{}());
  std::uniform_int_distribution<int> byte(0, 255);
  Report report(kReportLength);
  for (long long i = 0; i < count; ++i) {
    for (std::uint8_t& b : report) b = static_cast<std::uint8_t>(byte(random));
    sim.Say(*r, report);
  }
  return {};
}

// Looks the name up in a table of names and member pointers, which lets one function serve both
// module types. An unknown name leaves the module untouched.
template <typename Module>
bool SetField(Module& module, const ModuleFields<Module>& fields, const std::string& name, int value) {
  for (const auto& [field, member] : fields)
    if (field == name) {
      module.*member = value;
      return true;
    }
  return false;
}

// A module changed on the receiver alone, as another program sending it would.
std::string Set(Simulator& sim, const Words& w, const std::string&) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  const bool process = w[2] == "process";
  if (!process && w[2] != "midi") return "expected process or midi, not \"" + w[2] + "\"";
  long long number = 0;
  long long value = 0;
  // The upper limit depends on the kind, 6 for process and 10 for midi. It keeps number - 1 inside
  // the arrays below.
  if (!ParseNumber(w[3], 1, process ? kProcessModules : kMidiModules, number)) return "bad module \"" + w[3] + "\"";
  // -1 has to pass because it means "no input"; the upper end leaves room for 14-bit pitch-bend
  // amounts.
  if (!ParseNumber(w[5], -1, 0xFFFF, value)) return "bad value \"" + w[5] + "\"";
  Preset& running = r->Running();
  const int v = static_cast<int>(value);
  const bool known = process ? SetField(running.process[number - 1], ProcessFields(), w[4], v)
                             : SetField(running.midi[number - 1], MidiFields(), w[4], v);
  return known ? std::string() : "unknown field \"" + w[4] + "\"";
}

std::string Announce(Simulator& sim, const Words& w, const std::string&) {
  Announcements mode = Announcements::kOn;
  if (!ParseAnnouncements(w[1], mode)) return "expected on, off or quiet, not \"" + w[1] + "\"";
  sim.SetAnnouncements(mode);
  return {};
}

std::string State(Simulator& sim, const Words& w, const std::string& folder) {
  SimReceiver* r = sim.Find(w[1]);
  if (r == nullptr) return NoReceiver(w[1]);
  // w[2] has at least one character, as SplitWords yields no empty words, so reading its first is
  // valid. Being the last word, the file name may contain blanks.
  const std::string file = w[2][0] == '/' ? w[2] : folder + "/" + w[2];
  if (!WriteFileWhole(file, StateJson(w[1], r->Snapshot(sim.NowUs())))) return "cannot write \"" + file + "\"";
  return {};
}

// Surplus words join the last one instead of being counted: "ring sim:1 on now" reaches Ring as
// "on now" and is refused there. Only a last word can hold blanks, so say allows 4 words to take a
// text of several.
const CommandForm kCommands[] = {
    {"add", 2, 2, Add},
    {"remove", 2, 2, Remove},
    {"unplug", 2, 2, Unplug},
    {"replug", 2, 3, Replug},
    {"faults", 3, 3, Faults},
    {"fault", 4, 4, Fault},
    {"stall", 3, 3, Stall},
    {"rate", 3, 3, Rate},
    {"ring", 3, 3, Ring},
    {"say", 3, 4, Say},
    {"flood", 4, kAnyWords, Flood},
    {"garbage", 3, 4, Garbage},
    {"set", 6, 6, Set},
    {"announce", 2, 2, Announce},
    {"state", 3, 3, State},
};

} // namespace

std::optional<std::string> RunControlCommand(Simulator& sim, const std::string& line, const std::string& folder) {
  const std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == '#') return std::nullopt;
  // The name is needed first, because the table entry it selects decides how the line is split.
  // The trimmed line is not empty, so there is a first word.
  const std::string name = SplitWords(trimmed, 2)[0];
  for (const CommandForm& form : kCommands) {
    if (name != form.name) continue;
    const Words words = SplitWords(trimmed, form.maxWords);
    if (words.size() < form.minWords || words.size() > form.maxWords)
      return "error: wrong number of words in \"" + trimmed + "\"";
    const std::string error = form.handler(sim, words, folder);
    return error.empty() ? "ok" : "error: " + error;
  }
  return "error: unknown command \"" + name + "\"";
}

bool WriteFileWhole(const std::string& path, const std::string& text) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // Without a slash, npos + 1 wraps to 0 and the whole path is the file name. "out/a.json" is
  // written as "out/.a.json.tmp", in the same folder, so the rename stays within one file system.
  const std::string temporary = folder + "." + path.substr(slash + 1) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // Flushing here brings a failed write to light before the rename could replace the old file.
    // The enclosing block closes the stream before the rename.
    if (!(out << text) || !out.flush()) return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

} // namespace gysim
