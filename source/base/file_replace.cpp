#include "file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ErrorText(int error)
{
    return std::strerror(error);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions a file made now gets from the process's mask.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes all of `bytes` at the start of `fd`; returns 0 or the error that
// stopped it.
int WriteFromStart(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// Writes all of `bytes` and gives them and the permissions to the disk;
// returns 0 or the error that stopped it.
int WriteAndSync(int fd, const std::string& bytes, mode_t mode)
{
    if (const int error = WriteFromStart(fd, bytes))
        return error;
    if (fchmod(fd, mode) != 0 || fsync(fd) != 0)
        return errno;
    return 0;
}

// The rename is on disk only once its folder is; a folder that cannot be
// synced still holds the new file, so that is not a failure.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// The file a path names once its symbolic links are followed. A link to
// nowhere names the file it would point to; a loop of links stays as it is.
std::string FollowLinks(std::string path)
{
    constexpr int kMaxLinks = 40;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX), '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

// Reads the whole file at `fd` from its start; false when it cannot.
bool ReadWhole(int fd, std::string& bytes)
{
    bytes.clear();
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

// Puts `bytes` at the start of `fd`, cuts the file to their length and gives
// them to the disk; returns 0 or the error that stopped it.
int OverwriteFromStart(int fd, const std::string& bytes)
{
    if (const int error = WriteFromStart(fd, bytes))
        return error;
    if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0)
        return errno;
    return 0;
}

// For a writable file in a folder that takes no new file: the file is
// written in place, and on failure the old contents are put back.
std::optional<std::string> OverwriteInPlace(const std::string& target, const std::string& bytes)
{
    const int fd = open(target.c_str(), O_RDWR);
    if (fd < 0)
        return ErrorText(errno);
    std::string old;
    int error = ReadWhole(fd, old) ? 0 : errno;
    if (error == 0)
        error = OverwriteFromStart(fd, bytes);
    // The reason to report is the first failure, whatever the putting back
    // meets.
    if (error != 0)
        OverwriteFromStart(fd, old);
    close(fd);
    if (error != 0)
        return ErrorText(error);
    return std::nullopt;
}

} // namespace

std::optional<std::string> ReplaceFileWhole(const std::string& path, const std::string& bytes)
{
    const std::string target = FollowLinks(path);

    mode_t mode = NewFileMode();
    bool writableFile = false;
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        if (access(target.c_str(), W_OK) != 0)
            return std::string("the file is write-protected");
        mode = existing.st_mode & 07777;
        writableFile = true;
    }

    const std::string folder = FolderOf(target);
    std::string temporary = folder + "/" + kReplaceTemporaryPrefix + "XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0 && (errno == EACCES || errno == EROFS) && writableFile)
        return OverwriteInPlace(target, bytes);
    if (fd < 0)
        return ErrorText(errno);
    int error = WriteAndSync(fd, bytes, mode);
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return ErrorText(error);
    }
    SyncFolder(folder);
    return std::nullopt;
}
