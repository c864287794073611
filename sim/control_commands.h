// The commands of the control channel, one line each, carried out on the
// simulation whose lock the caller holds. The command set is described at
// ServeControlFolder in gysim.h.
#pragma once

#include <optional>
#include <string>

namespace gysim {

class Simulator;

// "ok", or "error: " and what was wrong; nothing for a blank line or a
// comment. `folder` is where relative file names point.
std::optional<std::string> RunControlCommand(Simulator& sim, const std::string& line, const std::string& folder);

// Puts `text` in place as the file `path` whole: written beside it under a
// hidden name, then renamed, so a reader never sees a part of it. False when
// it could not be written.
bool WriteFileWhole(const std::string& path, const std::string& text);

} // namespace gysim
