// Any text as a version file: four tokens or nothing, and a file name that is
// one token, never empty and without a blank, tab or line end in it.
#include "version_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = ParseVersionText(text);
    if (!parsed)
        return 0;
    if (parsed->hexFileName.empty() || parsed->hexFileName.find_first_of(" \t\r\n") != std::string::npos)
        std::abort();
    if (text.find(parsed->hexFileName) == std::string::npos)
        std::abort();
    return 0;
}
