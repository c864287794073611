/*
 * Encodes and decodes the small pieces that records are made of, on top of the byte stream
 * functions, with one-byte lengths and FF as the index for "none". A process-wide flag silences
 * the log line.
 */
#include "record_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace record_io {

void WriteTag(std::ostream& out, const char (&tag)[5])
{
    WriteString(out, tag, 4);
}

bool ReadTag(std::istream& in, const char (&tag)[5])
{
    // The bytes are consumed even on a mismatch; a caller that wants to try something else must
    // seek back.
    std::string read;
    ReadString(in, read, 4);
    return read == tag;
}

void WriteName(std::ostream& out, const std::string& name)
{
    // Clipped once for both writes, so the length byte matches the bytes that follow: a 300-byte
    // name is stored as 255.
    const auto length = static_cast<unsigned>(std::min(name.size(), kMaxCount));
    WriteInt(out, 1, length, kBigEndian);
    WriteString(out, name, length);
}

std::string ReadName(std::istream& in)
{
    const uint32_t length = ReadInt(in, 1, kBigEndian);
    std::string name;
    ReadString(in, name, length);
    return name;
}

void WriteByte(std::ostream& out, int value)
{
    WriteInt(out, 1, value, kBigEndian);
}

int ReadByte(std::istream& in)
{
    return static_cast<int>(ReadInt(in, 1, kBigEndian));
}

int ReadIndexByte(std::istream& in)
{
    return IndexFromByte(ReadByte(in));
}

int IndexFromByte(int byte)
{
    return byte == 0xFF ? -1 : byte;
}

unsigned char IndexByte(int index)
{
    // Only the low 8 bits survive: 300 becomes 44, and 255 reads back as -1.
    return index < 0 ? 0xFF : static_cast<unsigned char>(index & 0xFF);
}

int ByteAt(const DataVector& bytes, std::size_t index)
{
    return index < bytes.size() ? bytes[index] : 0;
}

namespace {
bool g_quiet = false;
}

void SetDataVectorLogQuiet(bool quiet)
{
    g_quiet = quiet;
}

void LogDataVector(const char* prefix, const DataVector& bytes)
{
    if (g_quiet)
        return;
    std::printf("%s", prefix);
    const std::size_t shown = std::min<std::size_t>(bytes.size(), 10);
    for (std::size_t k = 0; k < shown; ++k)
        std::printf("%02x ", bytes[k]);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace record_io
