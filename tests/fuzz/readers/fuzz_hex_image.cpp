// Any text as an Intel HEX firmware file: each usable line gives exactly 16
// bytes, and a line needs at least 42 characters to be usable.
#include "hex_image.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    FirmwareImage image;
    if (!ReadHexImage(in, image))
        std::abort();
    if (image.size() % 16 != 0 || image.size() / 16 > size / 42)
        std::abort();
    return 0;
}
