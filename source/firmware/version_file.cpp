/*
 * Turns version text into three numbers and a file name. ParseVersionText does the work for both
 * sources: Tokens splits the text, LeadingNumber converts the first three tokens and the fourth is
 * taken as it stands. ReadLocalVersionFile and ParseAsLocalVersionFile cut their input to the same
 * limit first, so they agree on a text too long to be read back whole.
 */
#include "version_file.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr const char* kDelimiters = " \t\r\n";
constexpr std::size_t kTokenCount = 4;

std::vector<std::string> Tokens(const std::string& text, std::size_t wanted)
{
    std::vector<std::string> tokens;
    std::size_t at = text.find_first_not_of(kDelimiters);
    while (at != std::string::npos && tokens.size() < wanted) {
        const std::size_t end = text.find_first_of(kDelimiters, at);
        tokens.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // After a last token that runs to the end of the text, `end` is npos; the search then
        // finds nothing and the loop stops.
        at = text.find_first_not_of(kDelimiters, end);
    }
    return tokens;
}

int LeadingNumber(const std::string& token)
{
    std::size_t at = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '-' || token[0] == '+'))
        at = 1;
    long long value = 0;
    for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at) {
        value = value * 10 + (token[at] - '0');
        // Stopping here keeps `value` far inside long long however many digits follow. One past
        // INT_MAX is let through because it is the magnitude of INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        return value > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

std::optional<FirmwareVersionInfo> ParseVersionText(const std::string& text)
{
    const std::vector<std::string> tokens = Tokens(text, kTokenCount);
    if (tokens.size() < kTokenCount)
        return std::nullopt;
    return FirmwareVersionInfo{LeadingNumber(tokens[0]), LeadingNumber(tokens[1]),
                               LeadingNumber(tokens[2]), tokens[3]};
}

bool ReadLocalVersionFile(const std::string& path, FirmwareVersionInfo& info)
{
    info = FirmwareVersionInfo{};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text(kVersionFileReadLimit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // NUL is no delimiter, so without this cut the 11-byte file "1 2 3 a.hex" would give a name
    // with 89 NULs behind it.
    text.resize(static_cast<std::size_t>(in.gcount()));
    const std::optional<FirmwareVersionInfo> parsed = ParseVersionText(text);
    if (!parsed)
        return false;
    info = *parsed;
    return true;
}

std::optional<FirmwareVersionInfo> ParseAsLocalVersionFile(const std::string& text)
{
    return ParseVersionText(text.substr(0, kVersionFileReadLimit));
}

std::string FirmwareVersionText(int major, int minor)
{
    char text[32];
    // Two digits are a minimum, not a limit: 2 and 5 give "2.05", 2 and 123 give "2.123".
    std::snprintf(text, sizeof text, "%d.%02d", major, minor);
    return text;
}
