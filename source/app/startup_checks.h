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

// Creates each folder that does not exist, in order, and returns the list of
// those it tried to create, one path and "\n" each. A failed creation is still
// listed: the user learns which folders the editor expects.
wxString CreateMissingFolders(const std::vector<wxString>& folders);
