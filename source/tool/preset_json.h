// A preset file as JSON text and back, for gyusb-tool. Every record of the file
// and every field its byte form carries appears, under the field's name
// without the "m_" prefix; the window-layout block when the file has one.
// Names are byte strings: each byte becomes the Unicode character of the same
// number (and back), so no byte is lost.
#pragma once

#include "preset_file.h"

#include <nlohmann/json.hpp>
#include <string>

// A name's bytes as UTF-8 text, byte n as U+00nn.
std::string NameToText(const std::string& bytes);

nlohmann::ordered_json PresetToJson(const PresetFile& file);

// Throws ToolError naming the first problem: a missing, unknown or mistyped
// key, a value the file form cannot hold, an unknown module type.
PresetFile PresetFromJson(const nlohmann::ordered_json& json);
