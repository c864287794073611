// A receiver's state as JSON, for tests in another process: the control
// channel's "state" command writes it.
#pragma once

#include "gysim.h"

#include <string>
#include <utility>
#include <vector>

namespace gysim {

// Keys: path, present, name (its bytes read as Latin-1), firmware
// ("major.minor"), ring, bootLoader, faults (names), monitor (axis, process,
// midi), monitorRate, running and, per burnt slot, slots[] (slot, label and
// the modules), counters (resets, ledTests, radioResets, commandA9s,
// droppedInputReports, sentReports). Modules are lists "processes" and
// "midis" under the field names of gyusb-tool's preset JSON; a MIDI module
// lists every field the receiver keeps, whatever its type.
std::string StateJson(const std::string& path, const ReceiverState& state);

// The fields of the modules under their JSON names, in that order.
template <typename Module>
using ModuleFields = std::vector<std::pair<std::string, int Module::*>>;
const ModuleFields<ProcessModule>& ProcessFields();
const ModuleFields<MidiModule>& MidiFields();

} // namespace gysim
