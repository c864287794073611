// Any text as a firmware file to check: the check always decides, a refusal
// names a line the text has (or the one after its last, for a missing end
// record), a file it passes ends with an end-of-file record, and such a file
// reads as an image without a read error.
#include "hex_check.h"
#include "hex_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace {

std::string LastRecord(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            last = line;
    }
    return last;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const HexFileCheck check = CheckHexText(in);
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (check.ok != check.problem.reason.empty())
        std::abort();
    if (!check.ok && (check.problem.line < 1 || check.problem.line > lines + 1))
        std::abort();
    if (!check.ok)
        return 0;
    const std::string last = LastRecord(text);
    if (last.size() != 11 || last[0] != ':' || last.compare(7, 2, "01") != 0)
        std::abort();
    std::istringstream again(text);
    FirmwareImage image;
    if (!ReadHexImage(again, image))
        std::abort();
    return 0;
}
