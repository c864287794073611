#include "output_file.h"

#include "tool_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Folder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string SystemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void WriteFileWhole(const std::string& path, const std::string& bytes)
{
    std::string temporary = Folder(path) + "/.gyusb-tool-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw ToolError(SystemError("cannot write in the folder of " + path));
    const auto fail = [&temporary](const std::string& message) {
        ::unlink(temporary.c_str());
        throw ToolError(message);
    };
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        const std::string message = SystemError("cannot write " + path);
        ::close(fd);
        fail(message);
    }
    if (::close(fd) != 0)
        fail(SystemError("cannot write " + path));
    // mkstemp makes the file private to its owner; the output gets the usual
    // permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(temporary.c_str(), 0666 & ~mask) != 0
        || std::rename(temporary.c_str(), path.c_str()) != 0)
        fail(SystemError("cannot write " + path));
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
