// The decisions of the web update that need no network: which of two
// firmware versions is newer, and whether a file name taken from a version
// file may be used in the local firmware folder.
#pragma once

#include <string>

// The three numbers of a version file, in file order.
struct VersionTriple {
    int first = 0;
    int second = 0;
    int third = 0;
};

// True when `server` is newer than `local`: the numbers are compared in
// order, first number first, and the first that differs decides.
bool IsNewerVersion(const VersionTriple& server, const VersionTriple& local);

// True when `name` names a file directly inside a folder: not empty, not ".",
// no folder separator ('/' or '\'), no "..", no NUL byte. A version file
// comes from the network, so anything else could make a download land outside
// the firmware folder and is refused.
bool IsPlainFileName(const std::string& name);
