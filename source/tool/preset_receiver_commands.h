// The gyusb-tool commands that move presets between files and a receiver:
// backing up what a receiver runs, sending a file to it (and burning it), and
// comparing two presets, either of which may be the receiver's.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// `preset backup OUT.gys [--receiver PATH]`: reads the receiver's 16 modules
// and writes them to OUT.gys with the names, axis inputs and window layout of
// the editor's new preset, which the receiver does not keep. Every failure is
// a ToolError, and OUT.gys is then left as it was.
void BackupReceiverPreset(const std::vector<std::string>& args);

// `preset send FILE [--burn SLOT] [--receiver PATH]`: sends the file's 6 Process
// and 10 MIDI modules, reads them back and compares; with --burn, only modules
// that arrived are burnt into SLOT (0 to 127) with the label the editor gives,
// and the receiver must confirm the burn. Prints one line of success on `out`;
// every failure is a ToolError.
void SendPresetFile(const std::vector<std::string>& args, std::ostream& out);

// `preset diff A B`: each side a preset file or "--receiver[=PATH]". Prints one
// line per differing field and throws ToolExit(1) when there is any; failures
// are ToolErrors with status 2.
void DiffPresets(const std::vector<std::string>& args, std::ostream& out);
