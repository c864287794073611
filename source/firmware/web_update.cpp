#include "web_update.h"

#include <tuple>

bool IsNewerVersion(const FirmwareVersionInfo& server, const FirmwareVersionInfo& local)
{
    return std::tie(server.first, server.second, server.third) >
           std::tie(local.first, local.second, local.third);
}

bool IsPlainFileName(const std::string& name)
{
    const std::string forbidden("/\\\0", 3);
    return !name.empty() && name != "." && name.find_first_of(forbidden) == std::string::npos &&
           name.find("..") == std::string::npos;
}
