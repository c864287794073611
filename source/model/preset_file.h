// A whole ".gys" preset file: the preset record, then the window-layout block
// the main window stores with it.
#pragma once

#include "preset.h"
#include "window_layout.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

struct PresetFile {
    Preset preset;
    // Empty when the file has no (or a damaged) window-layout block.
    std::optional<WindowLayout> layout;
};

// Writes the preset record and, when present, the layout block.
void WritePresetFile(std::ostream& out, const PresetFile& file);

// Reads the preset record and, when that succeeds, the layout block. Returns
// false when the preset record fails (`file.preset` then holds what
// Preset::ReadStream left); a missing layout block only leaves `file.layout`
// empty, for the caller to report.
bool ReadPresetFile(std::istream& in, PresetFile& file);

// Reads the preset record of a whole file's `bytes` and, when that succeeds,
// the layout block. Returns nothing on success, else what is wrong with the
// bytes in words for the user (for example "the file ends after 212 bytes,
// inside MIDI record 7 of 10"); `file` then holds what the read left.
std::optional<std::string> ReadPresetFileChecked(const std::string& bytes, PresetFile& file);

// The longest file the format can describe: a 255-byte name, 255 records of
// the longest kind in each list and a layout block of three full sections.
std::uintmax_t MaxPresetFileSize();

// Reads the preset file at `path`, never more bytes than MaxPresetFileSize()
// allows. Returns nothing and fills `file` on success; otherwise leaves `file`
// untouched and returns what is wrong in words: the system's reason when the
// file cannot be read, a folder, a file longer than any preset, or the fault
// ReadPresetFileChecked found.
std::optional<std::string> ReadPresetFileAt(const std::string& path, PresetFile& file);
