// The files the developer commands read and write, decided without a window.
#pragma once

#include "hex_image.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <string>

// A firmware HEX file for the receiver is well under a megabyte; a larger pick
// is not one and would only fill memory.
constexpr std::uintmax_t kMaxPickedHexFileBytes = 16 * 1024 * 1024;

// The image of the HEX file a developer picked. Only a regular file of at most
// kMaxPickedHexFileBytes is read: anything else (a folder, a device, a pipe
// that would never end or block the editor, a huge file) gives the empty
// image, as an unreadable file does.
FirmwareImage ReadPickedHexFile(const std::string& path);

// "gyusb_performance_" + `localTime` as "%Y_%m_%d_%H_%M_%S" + ".txt".
wxString PerformanceDumpFileName(const wxDateTime& localTime);

// Writes the performance dump, two line ends, to a new file `fileName` in the
// working directory. A file that cannot be created is not reported.
void WritePerformanceDump(const wxString& fileName);
