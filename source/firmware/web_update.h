// The decisions of the web update that need no network: which of two
// firmware versions is newer, whether a file name taken from a version file
// may be used in the local firmware folder, and how such a name goes into a URL.
#pragma once

#include "version_file.h"

#include <string>

// True when `server` is newer than `local`: the three numbers are compared in
// order, first number first, and the first that differs decides. The file
// names play no part.
bool IsNewerVersion(const FirmwareVersionInfo& server, const FirmwareVersionInfo& local);

// True when `name` names a file directly inside a folder: not empty, not ".",
// no folder separator ('/' or '\'), no "..", no NUL byte. A version file
// comes from the network, so anything else could make a download land outside
// the firmware folder and is refused.
bool IsPlainFileName(const std::string& name);

// `fileName` as the last part of a URL: every byte but letters, digits and
// "-._~" percent-encoded, so that a '#', '?' or '%' in a file name stays part
// of the name.
std::string UrlPathPart(const std::string& fileName);
