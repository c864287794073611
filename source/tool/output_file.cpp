/*
 * Reads and writes files as raw bytes and reports failures as ToolErrors that name the path.
 * ReadFileBounded opens the file and leaves the counting to ReadBounded, which works on an open
 * stream.
 */
#include "output_file.h"

#include "tool_error.h"

#include "file_replace.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string SystemError(const std::string& what)
{
    // Reads errno, so it belongs right after the call that failed.
    return what + ": " + std::strerror(errno);
}

} // namespace

void WriteFileWhole(const std::string& path, const std::string& bytes)
{
    if (const auto failure = ReplaceFileWhole(path, bytes))
        throw ToolError("cannot write " + path + ": " + *failure);
}

std::string ReadFileWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError(SystemError("cannot open " + path));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw ToolError("cannot read " + path);
    return bytes.str();
}

std::string ReadBounded(const std::string& path, std::istream& in, std::size_t maxBytes)
{
    std::string bytes(maxBytes + 1, '\0');
    // With a bound of 10 the buffer has 11 bytes, and filling it proves the input too long. A
    // shorter input sets only eof and fail, so bad() alone counts as an error.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        throw ToolError("cannot read " + path);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxBytes)
        throw ToolError(path + ": more than " + std::to_string(maxBytes) + " bytes, larger than any preset");
    return bytes;
}

std::string ReadFileBounded(const std::string& path, std::size_t maxBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError(SystemError("cannot open " + path));
    return ReadBounded(path, in, maxBytes);
}
