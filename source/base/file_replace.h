// Writing a file so that it is either the old one, byte for byte, or the
// complete new one, even across a crash or a power loss.
#pragma once

#include <optional>
#include <string>

// Writes `bytes` to `path`: the bytes go to a temporary file in the folder of
// the file `path` names (a symbolic link is followed, so the file it points to
// is replaced and the link stays), which is flushed to disk, renamed over it,
// and then the folder is flushed too. A new file gets the usual permissions,
// a replaced one keeps its own; a write-protected file is not replaced, as a
// rename would get round the protection a plain write respects. A writable
// file in a folder that takes no temporary file is written in place instead,
// its old contents put back when that write fails.
// Returns the reason in words when nothing was replaced (no temporary file is
// left behind), or nothing when the file was written.
std::optional<std::string> ReplaceFileWhole(const std::string& path, const std::string& bytes);

// The beginning of the temporary files ReplaceFileWhole makes and removes.
inline constexpr const char* kReplaceTemporaryPrefix = ".gyusb-save-";
