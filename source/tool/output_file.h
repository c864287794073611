// Writing gyusb-tool's output files whole or not at all.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

// Writes `bytes` to `path` whole or not at all (ReplaceFileWhole). Throws
// ToolError, leaving `path` as it was, when it cannot.
void WriteFileWhole(const std::string& path, const std::string& bytes);

// The whole content of a file. Throws ToolError when it cannot be read.
std::string ReadFileWhole(const std::string& path);

// At most `maxBytes` from `in` (named `path` in messages). Throws ToolError
// when it cannot be read or holds more, having read no more than one byte
// past the bound.
std::string ReadBounded(const std::string& path, std::istream& in, std::size_t maxBytes);
// The same for the file at `path`.
std::string ReadFileBounded(const std::string& path, std::size_t maxBytes);
