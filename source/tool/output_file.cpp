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

// The permissions the output gets: a replaced file keeps its own, a new one
// gets the usual ones. A write-protected file is refused, since replacing it
// by rename would get round the protection a plain overwrite respects.
mode_t OutputMode(const std::string& path)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        if (::access(path.c_str(), W_OK) != 0)
            throw ToolError(path + ": the file is write-protected");
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The rename is on disk once its folder is; a folder that cannot be synced
// still holds the new file, so that is no failure.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void WriteFileWhole(const std::string& path, const std::string& bytes)
{
    const mode_t mode = OutputMode(path);
    std::string temporary = Folder(path) + "/.gyusb-tool-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw ToolError(SystemError("cannot write in the folder of " + path));
    const auto fail = [&temporary](const std::string& message) {
        ::unlink(temporary.c_str());
        throw ToolError(message);
    };
    if (!WriteAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        const std::string message = SystemError("cannot write " + path);
        ::close(fd);
        fail(message);
    }
    if (::close(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0)
        fail(SystemError("cannot write " + path));
    SyncFolder(Folder(path));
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

std::string ReadBounded(const std::string& path, std::istream& in, std::size_t maxBytes)
{
    std::string bytes(maxBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        throw ToolError("cannot read " + path);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxBytes)
        throw ToolError(path + ": more than " + std::to_string(maxBytes) + " bytes, larger than any preset");
    return bytes;
}

std::string ReadFileBounded(const std::string& path, std::size_t maxBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError(SystemError("cannot open " + path));
    return ReadBounded(path, in, maxBytes);
}
