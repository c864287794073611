// A preset file described for a person, for `gyusb-tool preset show`.
#pragma once

#include "preset_json.h"

#include <ostream>

void PrintPreset(std::ostream& out, const PresetFile& file);
