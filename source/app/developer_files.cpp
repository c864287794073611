/*
 * Checks and reads a picked HEX file, and names and writes the performance dump.
 */
#include "developer_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

FirmwareImage ReadPickedHexFile(const std::string& path)
{
    FirmwareImage image;
    std::error_code error;
    // The type is tested before the size is asked for. If the size cannot be read, the error code
    // also leads to the empty image.
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > kMaxPickedHexFileBytes || error)
        return image;
    ReadHexImage(path, image);
    return image;
}

wxString PerformanceDumpFileName(const wxDateTime& localTime)
{
    return "gyusb_performance_" + localTime.Format("%Y_%m_%d_%H_%M_%S") + ".txt";
}

void WritePerformanceDump(const wxString& fileName)
{
    std::ofstream file(fileName.mb_str(wxConvLibc), std::ios::binary);
    if (file)
        file << "\n\n";
}
