/*
 * Turns HEX text into one flat run of bytes, reading the stream in fixed chunks. ReadHexImage
 * feeds each chunk to LineSplitter, which joins lines cut by a chunk border and passes each
 * finished one to AppendLineData; that adds 16 bytes or nothing. Finish must follow the last
 * chunk, or a final line without a line feed is lost. ImageChecksum works separately on the
 * finished image.
 */
#include "hex_image.h"

#include "hex_digit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

// The line buffer holds 99 characters, the line feed included.
constexpr std::size_t kLineLimit = 99;
// Shorter lines cannot reach the last data pair (characters 39 and 40).
constexpr std::size_t kMinLine = 42;
constexpr std::size_t kFirstPair = 9;
constexpr std::size_t kBytesPerLine = 16;
constexpr std::size_t kChunk = 64 * 1024;

void AppendLineData(const std::string& line, FirmwareImage& image)
{
    // The length test also guards the unchecked indexing below, whose highest index is 9 + 2 * 15
    // + 1 = 40.
    if (line.size() < kMinLine || line[0] != ':')
        return;
    unsigned char previous = 0;
    for (std::size_t k = 0; k < kBytesPerLine; ++k) {
        const std::size_t at = kFirstPair + 2 * k;
        const int high = HexDigitValue(line[at]);
        const int low = HexDigitValue(line[at + 1]);
        // Both digits must be valid: the pairs 1A, G0, 2B give 1A, 1A, 2B.
        if (high >= 0 && low >= 0)
            previous = static_cast<unsigned char>(high * 16 + low);
        image.push_back(previous);
    }
}

// Splits a stream into lines of at most kLineLimit characters; longer lines
// are dropped up to and including their line feed.
class LineSplitter {
public:
    explicit LineSplitter(FirmwareImage& image) : m_image(image) { m_line.reserve(kLineLimit); }

    void Feed(const char* data, std::size_t size)
    {
        while (size > 0) {
            const char* feed = static_cast<const char*>(std::memchr(data, '\n', size));
            const std::size_t taken = feed ? static_cast<std::size_t>(feed - data) + 1 : size;
            Append(data, taken);
            if (feed)
                EndLine();
            data += taken;
            size -= taken;
        }
    }

    void Finish() { EndLine(); }

private:
    void Append(const char* data, std::size_t size)
    {
        // The flag holds until EndLine, since a later short piece would otherwise be joined to a
        // line that has lost its middle. With 60 characters held, a piece of 39 fits and one of 40
        // drops the line.
        if (m_overlong || m_line.size() + size > kLineLimit) {
            m_overlong = true;
            return;
        }
        m_line.append(data, size);
    }

    void EndLine()
    {
        if (!m_overlong)
            AppendLineData(m_line, m_image);
        m_line.clear();
        m_overlong = false;
    }

    FirmwareImage& m_image;
    std::string m_line;
    bool m_overlong = false;
};

} // namespace

bool ReadHexImage(std::istream& in, FirmwareImage& image)
{
    image.clear();
    LineSplitter splitter(image);
    std::vector<char> chunk(kChunk);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read usually comes up short and fails the stream, so its bytes are fed before
        // the loop tests the stream again.
        splitter.Feed(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    splitter.Finish();
    return !in.bad();
}

bool ReadHexImage(const std::string& path, FirmwareImage& image)
{
    image.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    return ReadHexImage(in, image);
}

int ImageChecksum(const FirmwareImage& image, long length)
{
    const std::size_t count = length < 0 ? image.size()
                                         : std::min(image.size(), static_cast<std::size_t>(length));
    uint16_t total = 0;
    for (std::size_t k = 0; k < count; ++k)
        total = static_cast<uint16_t>(total + image[k]);
    return total;
}
