// The preset the editor starts with, and what tests and gyusb-tool compare with.
#pragma once

#include "preset.h"
#include "window_layout.h"

// Name "my frist GY preset"; axes "Axis X" to "Axis Z"; six Process modules
// "Process 1" to "Process 6" fed by axis 1 with smoothing 5 and depth 4; ten
// MIDI modules "MIDI 1" to "MIDI 10", each a continuous controller 0 on channel
// 0 from Process module 0, range 0 to 127; not modified.
Preset MakeNewPreset();

// The window-layout block the editor writes for its new preset: monitoring on,
// Process panel 0 and MIDI panels 0 and 2 expanded.
WindowLayout MakeNewPresetLayout();
