// The settings file "gyusb.ini": a wxFileConfig at the place the start-up
// chose (user_folders.h). Every user opens it, reads or writes, and deletes it
// at once, so the file is written to disk as soon as the returned object goes
// out of scope.
#pragma once

#include <wx/fileconf.h>

#include <memory>

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& fileName);

// Creates the folder that is to hold `fileName`, with the folders above it,
// when it is missing. False when it could not be made.
bool MakeSettingsFolder(const wxString& fileName);
