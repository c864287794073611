// Any bytes as the JSON `gyusb-tool preset import` reads. A text that is
// refused is refused with ToolError or a JSON error, nothing else; a preset
// that is taken survives the trip to the file's bytes and back unchanged.
#include "preset_json.h"
#include "tool_error.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string FileBytes(const PresetFile& file)
{
    std::ostringstream out;
    WritePresetFile(out, file);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const auto json = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    PresetFile file;
    try {
        file = PresetFromJson(json);
    } catch (const ToolError&) {
        return 0;
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    const std::string bytes = FileBytes(file);
    Check(bytes.size() <= MaxPresetFileSize());
    PresetFile reread;
    Check(!ReadPresetFileChecked(bytes, reread).has_value());
    Check(FileBytes(reread) == bytes);
    Check(PresetToJson(reread) == PresetToJson(file));
    return 0;
}
