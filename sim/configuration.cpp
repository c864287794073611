/*
 * Turns text into receiver set-ups and fault masks, layer by layer: ParseConfiguration cuts the
 * text into entries at ';' and newlines, ParseReceiver cuts an entry into pairs at commas, and
 * ApplyPair stores a value itself or hands it to the parser for its key. Split trims the pieces,
 * so the later layers compare them without caring about spaces. A mistake travels up as false, and
 * ParseConfiguration gathers its list aside and hands it over only at the end. No results are kept
 * between calls.
 */
#include "configuration.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace gysim {
namespace {

// Serves both directions: ParseFaultNames looks a name up, FaultNames walks the table for set
// bits. The map is ordered by name, not by bit.
const std::map<std::string, unsigned> kFaultNames = {
    {"silent", kSilent},         {"noname", kNoNameAnswer},         {"wrongboot", kWrongBootAnswer},
    {"failederase", kFailedErase}, {"checksum", kChecksumMismatch}, {"short", kShortReports},
    {"denied", kAccessDenied},   {"damagedmodules", kDamagedModules}, {"losemodules", kLoseModuleAnswers},
    {"loseblock", kLoseBlock}, {"writefailsonce", kWriteFailsOnce},
    {"silentafterblock", kSilentAfterBlock}, {"unplugafterblock", kUnplugAfterBlock},
    {"eraseunanswered", kEraseUnanswered}, {"bootloader", kInBootLoader},
    {"stalledwrite", kStalledWrite},
};

// Stripping '\r' as well lets files with CRLF line ends parse like the others.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Each character of `separators` splits on its own, and empty parts are kept: "a,,b" gives "a", ""
// and "b", and empty text gives one empty part. The callers have to skip or refuse the empty ones.
std::vector<std::string> Split(const std::string& text, const std::string& separators) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (separators.find(c) != std::string::npos) {
      parts.push_back(Trim(part));
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(Trim(part));
  return parts;
}

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The two numbers are whole numbers around a dot, not a decimal fraction: "1.20" gives 1 and 20.
// Anything but white space after them is refused, so "1.2.3" fails. The outputs are written only
// once both numbers have passed the range check.
bool ParseVersion(const std::string& value, int& major, int& minor) {
  int readMajor = 0, readMinor = 0;
  char dot = 0, extra = 0;
  std::istringstream in(value);
  if (!(in >> readMajor >> dot >> readMinor) || dot != '.' || (in >> extra)) return false;
  if (readMajor < 0 || readMajor > 255 || readMinor < 0 || readMinor > 255) return false;
  major = readMajor;
  minor = readMinor;
  return true;
}

bool ParseRate(const std::string& value, ReceiverConfig& c) {
  std::istringstream in(value);
  double rate = 0;
  char extra = 0;
  // Zero is refused and kMaxMonitorRate itself is still allowed. Reading `extra` succeeds only if
  // something follows the number, so "50x" fails.
  if (!(in >> rate) || (in >> extra) || rate <= 0 || rate > kMaxMonitorRate) return false;
  c.monitorRate = rate;
  return true;
}

bool ParseFaults(const std::string& value, ReceiverConfig& c) {
  unsigned faults = kNoFault;
  if (value == "none" || !ParseFaultNames(value, faults)) return false;
  // Repeated `faults` pairs in one entry add up, whereas a repeated key of another kind replaces
  // the earlier value.
  c.faults |= faults;
  return true;
}

bool ParseRing(const std::string& value, ReceiverConfig& c) {
  if (value != "on" && value != "off") return false;
  c.ringOn = value == "on";
  return true;
}

bool ParseFaultBlock(const std::string& value, ReceiverConfig& c) {
  // Digits only and at most six of them keeps std::stoi from throwing: the largest value is
  // 999999, and signs are refused.
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 6) return false;
  c.faultBlock = std::stoi(value);
  return true;
}

bool ParseStall(const std::string& value, ReceiverConfig& c) {
  // As for the fault block, but with seven digits, so up to 9999999 ms.
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 7) return false;
  c.writeStallMs = std::stoi(value);
  return true;
}

bool ApplyPair(const std::string& key, const std::string& value, ReceiverConfig& c) {
  if (key == "name") c.name = value;
  else if (key == "path") c.path = value;
  else if (key == "log") c.sentLogFile = value;
  else if (key == "serial") c.serial = Widen(value);
  else if (key == "manufacturer") c.manufacturer = Widen(value);
  else if (key == "product") c.product = Widen(value);
  else if (key == "fw") return ParseVersion(value, c.firmwareMajor, c.firmwareMinor);
  else if (key == "newfw") return ParseVersion(value, c.updateMajor, c.updateMinor);
  else if (key == "rate") return ParseRate(value, c);
  else if (key == "faults") return ParseFaults(value, c);
  else if (key == "ring") return ParseRing(value, c);
  else if (key == "faultblock") return ParseFaultBlock(value, c);
  else if (key == "stall") return ParseStall(value, c);
  else return false;
  return true;
}

// Receiver 12 gets the path sim:12 and the serial GY00012: the zeros are a fixed prefix, not
// padding to a width. The name carries a number only from the second receiver on.
ReceiverConfig NumberedDefaults(std::size_t number) {
  ReceiverConfig c;
  const std::string n = std::to_string(number);
  c.path = "sim:" + n;
  c.serial = Widen("GY000" + n);
  c.name = number == 1 ? "Gyrot USB" : "Gyrot USB " + n;
  return c;
}

} // namespace

bool ParseReceiver(const std::string& entry, std::size_t number, ReceiverConfig& c, std::string* error) {
  // The defaults replace whatever `c` held, and the pairs then change it one by one, so after a
  // failure it holds a partly filled set-up.
  c = NumberedDefaults(number);
  for (const std::string& pair : Split(entry, ",")) {
    // Only the first '=' separates, so "name=a=b" sets the name to "a=b". An empty pair, such as a
    // trailing comma leaves, has no '=' and is refused.
    const auto eq = pair.find('=');
    const std::string key = eq == std::string::npos ? pair : Trim(pair.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : Trim(pair.substr(eq + 1));
    if (eq == std::string::npos || !ApplyPair(key, value, c)) {
      if (error) *error = "receiver " + std::to_string(number) + ": cannot use \"" + pair + "\"";
      return false;
    }
  }
  return true;
}

bool ParseFaultNames(const std::string& names, unsigned& faults) {
  if (Trim(names) == "none") {
    faults = kNoFault;
    return true;
  }
  // Collected aside, so an unknown name leaves `faults` as it was. "none" counts only when it
  // stands alone: "none+silent" fails, because the table does not hold "none".
  unsigned parsed = kNoFault;
  for (const std::string& name : Split(names, "+")) {
    const auto it = kFaultNames.find(name);
    if (it == kFaultNames.end()) return false;
    parsed |= it->second;
  }
  faults = parsed;
  return true;
}

std::vector<std::string> FaultNames(unsigned faults) {
  // The bit comes first in the pair, so the sort below orders by bit value instead of by name.
  std::vector<std::pair<unsigned, std::string>> set;
  for (const auto& [name, bit] : kFaultNames)
    if (faults & bit) set.emplace_back(bit, name);
  std::sort(set.begin(), set.end());
  std::vector<std::string> names;
  for (const auto& entry : set) names.push_back(entry.second);
  return names;
}

bool ParseAnnouncements(const std::string& text, Announcements& mode) {
  static const std::map<std::string, Announcements> kModes = {
      {"on", Announcements::kOn}, {"off", Announcements::kOff}, {"quiet", Announcements::kQuiet}};
  const auto it = kModes.find(Trim(text));
  if (it == kModes.end()) return false;
  mode = it->second;
  return true;
}

namespace {

bool ReadFile(const std::string& path, std::string& text, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read the file \"" + path + "\"";
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// Receivers are looked up by path, so each path must be unique. Defaults can clash too: if the
// first entry says path=sim:2 and the second gives no path, both end up at sim:2.
bool HasDuplicatePaths(const std::vector<ReceiverConfig>& configs, std::string* error) {
  for (std::size_t i = 0; i < configs.size(); ++i)
    for (std::size_t j = i + 1; j < configs.size(); ++j)
      if (configs[i].path == configs[j].path) {
        if (error) *error = "two receivers with the path \"" + configs[i].path + "\"";
        return true;
      }
  return false;
}

} // namespace

bool ParseConfiguration(const std::string& textOrFile, std::vector<ReceiverConfig>& configs, std::string* error) {
  std::string text = Trim(textOrFile);
  if (text == "none") {
    configs.clear();
    return true;
  }
  // `text` goes in as the path and comes back as the contents. That works because ReadFile assigns
  // the contents only after its last use of the path. Empty text has no '=' either and fails here
  // as a file that cannot be opened.
  if (text.find('=') == std::string::npos && !ReadFile(text, text, error)) return false;
  std::vector<ReceiverConfig> parsed;
  for (const std::string& entry : Split(text, ";\n")) {
    if (entry.empty() || entry[0] == '#') continue;
    ReceiverConfig c;
    // The number counts accepted receivers, so blank entries and comments between them do not
    // shift the default paths.
    if (!ParseReceiver(entry, parsed.size() + 1, c, error)) return false;
    parsed.push_back(c);
  }
  if (HasDuplicatePaths(parsed, error)) return false;
  configs = parsed;
  return true;
}

} // namespace gysim
