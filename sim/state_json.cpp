/*
 * Turns a receiver's state into indented JSON text. StateJson lays out the top level and leaves
 * the modules to ModulesJson, both for the running preset and, through SlotsJson, for each stored
 * slot. Module fields come from two tables that pair a JSON name with a pointer to an int member,
 * and the ordered JSON type keeps keys in the order they were added.
 */
#include "state_json.h"

#include "configuration.h"

#include <nlohmann/json.hpp>

namespace gysim {
namespace {

using Json = nlohmann::ordered_json;

// Each byte from 0x80 up becomes two: 0xE9 gives 0xC3 0xA9. Without this, dump would throw on
// names that are not valid UTF-8.
std::string Latin1ToUtf8(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // A plain char may be signed, and a negative value would pass the test for ASCII below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

template <typename Module>
Json ModuleJson(const Module& module, const ModuleFields<Module>& fields) {
  Json json = Json::object();
  // The members are ints, so a switch such as "enabled" is written as a number, not as true or
  // false.
  for (const auto& [name, member] : fields) json[name] = module.*member;
  return json;
}

Json ModulesJson(const Preset& preset) {
  Json processes = Json::array();
  for (const ProcessModule& m : preset.process) processes.push_back(ModuleJson(m, ProcessFields()));
  Json midis = Json::array();
  for (const MidiModule& m : preset.midi) midis.push_back(ModuleJson(m, MidiFields()));
  return {{"processes", processes}, {"midis", midis}};
}

Json SlotsJson(const std::map<int, Preset>& slots) {
  Json list = Json::array();
  for (const auto& [slot, preset] : slots) {
    Json entry = {{"slot", slot}, {"label", Latin1ToUtf8(preset.label)}};
    // Merges "processes" and "midis" into the entry itself, beside its slot and label, instead of
    // nesting them.
    entry.update(ModulesJson(preset));
    list.push_back(entry);
  }
  return list;
}

} // namespace

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// A field added to the table appears in the JSON with no other change here.
const ModuleFields<ProcessModule>& ProcessFields() {
  static const ModuleFields<ProcessModule> kFields = {
      {"enabled", &ProcessModule::enabled},         {"input", &ProcessModule::input},
      {"invert", &ProcessModule::invert},           {"calibration", &ProcessModule::calibration},
      {"smooth", &ProcessModule::smooth},           {"depth", &ProcessModule::depth}};
  return kFields;
}

const ModuleFields<MidiModule>& MidiFields() {
  static const ModuleFields<MidiModule> kFields = {
      {"enabled", &MidiModule::enabled},     {"inputProcess", &MidiModule::inputProcess},
      {"channel", &MidiModule::channel},     {"moduleType", &MidiModule::moduleType},
      {"threshold", &MidiModule::threshold}, {"speed", &MidiModule::speed},
      {"direction", &MidiModule::direction}, {"triggerType", &MidiModule::triggerType},
      {"aNumber", &MidiModule::aNumber},     {"aValue", &MidiModule::aValue},
      {"aVelocity", &MidiModule::aVelocity}, {"bNumber", &MidiModule::bNumber},
      {"bValue", &MidiModule::bValue},       {"bVelocity", &MidiModule::bVelocity},
      {"continuousType", &MidiModule::continuousType}, {"controlNumber", &MidiModule::controlNumber},
      {"min", &MidiModule::min},             {"max", &MidiModule::max}};
  return kFields;
}

// The path is written unconverted, unlike the name and labels, so it must already be valid UTF-8
// or dump throws.
std::string StateJson(const std::string& path, const ReceiverState& s) {
  const Json state = {
      {"path", path},
      {"present", s.present},
      {"name", Latin1ToUtf8(s.name)},
      {"firmware", std::to_string(s.firmwareMajor) + "." + std::to_string(s.firmwareMinor)},
      {"ring", s.ringOn},
      {"bootLoader", s.bootLoader},
      {"faults", FaultNames(s.faults)},
      {"monitor", {{"axis", s.monitor[0]}, {"process", s.monitor[1]}, {"midi", s.monitor[2]}}},
      {"monitorRate", s.monitorRate},
      {"running", ModulesJson(s.running)},
      {"slots", SlotsJson(s.slots)},
      {"counters",
       {{"resets", s.resets},
        {"ledTests", s.ledTests},
        {"radioResets", s.radioResets},
        {"commandA9s", s.commandA9s},
        {"droppedInputReports", s.droppedInputReports},
        {"sentReports", s.sentCount}}},
  };
  return state.dump(2) + "\n";
}

} // namespace gysim
