// The settings file "gyusb.ini": a wxFileConfig kept in the working directory.
// Every user opens it, reads or writes, and deletes it at once, so the file is
// written to disk as soon as the returned object goes out of scope.
#pragma once

#include <wx/fileconf.h>

#include <memory>

inline constexpr const char* kSettingsFileName = "gyusb.ini";

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& fileName);
