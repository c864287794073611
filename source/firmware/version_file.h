// The version file that names the newest firmware: three version numbers and
// the name of its HEX file, as plain text tokens. The same parser reads the
// copy kept in the local firmware folder and the text the update server sends.
//
// Error contract: nothing throws. A text or file that does not hold four tokens
// is refused with false (or an empty optional), and the outputs are zeroed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct FirmwareVersionInfo
{
    int first = 0;
    int second = 0;
    int third = 0;
    std::string hexFileName;

    bool operator==(const FirmwareVersionInfo& other) const
    {
        return first == other.first && second == other.second && third == other.third &&
               hexFileName == other.hexFileName;
    }
};

// The four tokens of a version text, separated by any run of blanks, tabs,
// carriage returns and line feeds; further tokens are ignored. Numbers are
// read like atoi: an optional sign and the leading digits, 0 for no digits,
// held at the limits of int rather than overflowing.
std::optional<FirmwareVersionInfo> ParseVersionText(const std::string& text);

constexpr std::size_t kVersionFileReadLimit = 100;

// Reads at most the first kVersionFileReadLimit bytes of the file at `path` and parses them.
// False, with `info` zeroed and its name empty, when the file cannot be opened
// or holds fewer than four tokens.
bool ReadLocalVersionFile(const std::string& path, FirmwareVersionInfo& info);

// What ReadLocalVersionFile would read back from a file holding `text`.
std::optional<FirmwareVersionInfo> ParseAsLocalVersionFile(const std::string& text);

// "major.minor" as the editor shows a firmware version: the minor with two digits.
std::string FirmwareVersionText(int major, int minor);
