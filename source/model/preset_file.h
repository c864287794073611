// A whole ".gys" preset file: the preset record, then the window-layout block
// the main window stores with it.
#pragma once

#include "preset.h"
#include "window_layout.h"

#include <istream>
#include <optional>
#include <ostream>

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
