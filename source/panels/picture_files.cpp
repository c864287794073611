#include "picture_files.h"

#include <sys/stat.h>

// One look at the file: its size and time of change to the nanosecond. The
// key is made for every panel that asks for a picture, so it is kept cheap.
wxString PictureFileKey(const wxString& fileName)
{
    struct stat file {};
    if (fileName.empty() || stat(fileName.fn_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return wxEmptyString;
    return wxString::Format("file %s %lld %lld.%09ld", fileName, static_cast<long long>(file.st_size),
                            static_cast<long long>(file.st_mtim.tv_sec), file.st_mtim.tv_nsec);
}
