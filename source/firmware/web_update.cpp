/*
 * Decides by version numbers whether an update is due, and keeps file names from the network
 * harmless as a local name or URL part.
 */
#include "web_update.h"

#include <tuple>

bool IsNewerVersion(const FirmwareVersionInfo& server, const FirmwareVersionInfo& local)
{
    return std::tie(server.first, server.second, server.third) >
           std::tie(local.first, local.second, local.third);
}

bool IsPlainFileName(const std::string& name)
{
    // The explicit length 3 puts the NUL into the set; without it the string would end after the
    // backslash.
    const std::string forbidden("/\\\0", 3);
    return !name.empty() && name != "." && name.find_first_of(forbidden) == std::string::npos &&
           name.find("..") == std::string::npos;
}

std::string UrlPathPart(const std::string& fileName)
{
    static const char* const kDigits = "0123456789ABCDEF";
    std::string part;
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 0x7F: 0xC3 becomes "%C3".
    for (const unsigned char c : fileName) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            part += static_cast<char>(c);
        } else {
            part += '%';
            part += kDigits[c >> 4];
            part += kDigits[c & 0x0F];
        }
    }
    return part;
}
