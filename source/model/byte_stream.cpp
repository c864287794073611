/*
 * Packs integers and strings into streams and raw buffers byte by byte and unpacks them again.
 * ByteOf picks one byte of a value for the given order, PutInt lays such bytes out, and WriteInt
 * sends PutInt's result through the scratch buffer that ReadInt also fills. Stream failures stay
 * in the stream's state for the caller to check.
 */
#include "byte_stream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kScratchSize = 32768;
unsigned char StreamScratch[kScratchSize];

unsigned char ByteOf(int64_t value, int index, int width, int order)
{
    // For 0x1234 in two bytes, big-endian shifts by 8 and then 0, giving 12 34; little-endian
    // shifts by 0 and then 8, giving 34 12.
    const int shift = (order == kBigEndian) ? 8 * (width - 1 - index) : 8 * index;
    return static_cast<unsigned char>((static_cast<uint64_t>(value) >> (shift % 64)) & 0xFF);
}

} // namespace

uint32_t ReadInt(std::istream& in, int width, int order)
{
    if (width <= 0)
        return 0;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(width), kScratchSize);
    // The read below may stop short, so the bytes are cleared first: a lone 0x12 read as two
    // big-endian bytes gives 0x1200.
    std::memset(StreamScratch, 0, count);
    in.read(reinterpret_cast<char*>(StreamScratch), static_cast<std::streamsize>(count));
    uint32_t value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned shift = (order == kBigEndian) ? 8u * static_cast<unsigned>(count - 1 - k)
                                                     : 8u * static_cast<unsigned>(k);
        value += static_cast<uint32_t>(StreamScratch[k]) << (shift % 32);
    }
    return value;
}

int WriteInt(std::ostream& out, int width, int64_t value, int order)
{
    if (width <= 0)
        return 1;
    const int count = std::min<int>(width, static_cast<int>(kScratchSize));
    PutInt(StreamScratch, count, value, order);
    out.write(reinterpret_cast<const char*>(StreamScratch), count);
    return 1;
}

int PutInt(unsigned char* dest, int width, int64_t value, int order)
{
    for (int k = 0; k < width; ++k)
        dest[k] = ByteOf(value, k, width, order);
    return 1;
}

int ReadString(std::istream& in, std::string& text, unsigned count)
{
    for (unsigned k = 0; k < count; ++k) {
        const int c = in.get();
        // Bytes got before the end stay in the text, and the failed get leaves the stream's fail
        // bit set.
        if (c == std::char_traits<char>::eof())
            break;
        text.push_back(static_cast<char>(c));
    }
    return 1;
}

int WriteString(std::ostream& out, const std::string& text, unsigned length)
{
    const std::size_t used = std::min<std::size_t>(length, text.size());
    for (std::size_t k = 0; k < used; ++k)
        out.put(text[k]);
    for (std::size_t k = used; k < length; ++k)
        out.put('\0');
    return 1;
}

void StringToBytes(const std::string& text, DataVector& bytes)
{
    bytes.assign(text.begin(), text.end());
}

void BytesToString(const DataVector& bytes, std::string& text)
{
    text.assign(bytes.begin(), bytes.end());
}

std::string NarrowString(const std::wstring& wide)
{
    std::string narrow;
    narrow.reserve(wide.size());
    // 0x0141 becomes 0x41, so different wide characters can end up as the same byte.
    for (wchar_t c : wide)
        narrow.push_back(static_cast<char>(static_cast<uint32_t>(c) & 0xFF));
    return narrow;
}
