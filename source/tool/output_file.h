// Writing gyusb-tool's output files whole or not at all.
#pragma once

#include <string>

// Writes `bytes` to a temporary file in the folder of `path` and renames it
// over `path`, so readers never see a half-written file. Throws ToolError,
// leaving `path` as it was, when any step fails.
void WriteFileWhole(const std::string& path, const std::string& bytes);

// The whole content of a file. Throws ToolError when it cannot be read.
std::string ReadFileWhole(const std::string& path);
