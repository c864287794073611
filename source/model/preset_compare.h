// Differences between two presets, field by field, in words a musician reads:
// "MIDI 3: channel 2 on the receiver, 5 in the editor". Used by the editor's
// read-back from the receiver and by gyusb-tool's preset diff.
#pragma once

#include "preset.h"

#include <string>
#include <vector>

// What a comparison looks at.
enum class CompareScope {
    // What the receiver keeps: the settings of the 6 Process and 10 MIDI
    // modules as their device forms carry them. Names, the trigger link and the
    // axis inputs stay on the computer; values are compared as the bytes that
    // travel (a Process invert of 5 is sent as 1, so it equals 1).
    Receiver,
    // Everything a preset file holds: the receiver's fields of every module
    // present in both, and the names, the trigger link and the record counts.
    File,
};

struct FieldDifference {
    std::string module; // "Process 2", "MIDI 3", "Axis 1" or "preset"
    std::string field;  // "channel", "input axis", "name", ...
    std::string first;  // the value in the first preset, as the editor shows it
    std::string second; // the value in the second preset
};

// The fields that differ, module by module in preset order. A module whose mode
// or message type differs shows that and the fields both sides still share.
std::vector<FieldDifference> ComparePresets(const Preset& first, const Preset& second, CompareScope scope);

// "<module>: <field> <first> <firstPlace>, <second> <secondPlace>".
std::string DifferenceLine(const FieldDifference& difference, const std::string& firstPlace,
                           const std::string& secondPlace);

// The modules named in `differences`, each once, in their order ("Process 2", "MIDI 3").
std::vector<std::string> DifferingModules(const std::vector<FieldDifference>& differences);

// "Process 1" to "Process 6" and "MIDI 1" to "MIDI 10": modules counted from 1.
std::string ProcessModuleLabel(std::size_t index);
std::string MidiModuleLabel(std::size_t index);
