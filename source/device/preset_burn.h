// The data of the burn command, shared by the editor's Burn and gyusb-tool's
// preset send --burn, so that a slot burnt either way carries the same label.
#pragma once

#include "usb_link.h"

#include <string>

// The slot byte (0-based), then the label "Slot <slot>, <preset file name>" in
// the narrow encoding. The link cuts the label where the report ends.
ReportBytes BurnPresetData(int slot, const std::string& presetFileName);
