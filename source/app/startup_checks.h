// The checks the main window makes before it builds itself: the theme pictures
// it cannot start without, and the library folders it creates when missing.
#pragma once

#include <wx/string.h>

#include <vector>

// The application's standard resources folder followed by "/".
wxString StandardResourcesFolder();

// The full path of the first of the required theme pictures missing from
// `resourcesFolder` (which ends in "/"), or the empty text when all are there.
wxString FirstMissingResource(const wxString& resourcesFolder);

// The folders made at start-up, one path and "\n" each, and those that could
// not be made, each with the system's reason.
struct FolderCreation {
    wxString created;
    wxString failed;
};

// Creates each folder that does not exist, in order, with the folders above it
// that are missing too.
FolderCreation CreateMissingFolders(const std::vector<wxString>& folders);

// The box shown at the end of start-up: the folders made, those that could not
// be made and a settings file that could not be written. Empty text when there
// is nothing to tell.
struct StartupNotice {
    wxString text;
    wxString caption;
    long style = 0;
};

StartupNotice MakeStartupNotice(const FolderCreation& folders, const wxString& unwrittenSettingsFile);
