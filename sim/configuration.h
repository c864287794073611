// Reading the receiver set-up of gyusb-editor-sim from its one environment
// variable: either the text itself or the path of a file holding it.
#pragma once

#include "gysim.h"

#include <string>
#include <vector>

namespace gysim {

// The format is described at ConfigureFromText in gysim.h. A value without any
// '=' other than "none" is taken as a file path. False with `error` set on a
// mistake; `configs` is then left as it was.
bool ParseConfiguration(const std::string& textOrFile, std::vector<ReceiverConfig>& configs, std::string* error);

// One receiver of that format; `number` gives the default path sim:N, serial
// and name. False with `error` set on a mistake.
bool ParseReceiver(const std::string& entry, std::size_t number, ReceiverConfig& config, std::string* error);

// Fault names joined by '+', or "none" for no fault; false on an unknown name.
bool ParseFaultNames(const std::string& names, unsigned& faults);
// The names of the faults set in `faults`, in the order of the Fault bits.
std::vector<std::string> FaultNames(unsigned faults);

// "on", "off" or "quiet"; false on anything else, leaving `mode` as it was.
bool ParseAnnouncements(const std::string& text, Announcements& mode);

} // namespace gysim
