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

// What start-up met in the settings: a file that could not be written, a
// damaged file and the copy kept of it (empty when none could be made), a
// library path that could not be used and the folder used instead.
struct SettingsTrouble {
    wxString unwrittenFile;
    wxString damagedFile;
    wxString damagedCopy;
    wxString unusableLibrary;
    wxString libraryUsed;
};

// The box shown at the end of start-up: the folders made, those that could not
// be made and the trouble met in the settings. Empty text when there is nothing
// to tell.
struct StartupNotice {
    wxString text;
    wxString caption;
    long style = 0;
};

StartupNotice MakeStartupNotice(const FolderCreation& folders, const SettingsTrouble& settings);
