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

} // namespace gysim
