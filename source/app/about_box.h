// What the Help menu shows about the editor: its version texts and About box.
#pragma once

#include <wx/aboutdlg.h>
#include <wx/string.h>

// The editor's version as the About box shows it: "1.0.47".
wxString AboutVersionText();

// The label of the software update item, naming the current version.
wxString SoftwareUpdateLabel();

// The logo of the About box: the program's icon at the size of its file.
constexpr int kAboutIconSize = 64;

// Name, version, web site and notice, with the program's icon taken from
// "kd_icon.png" in `resourcesFolder` (ending in "/"). Without a readable icon
// file the box has no icon of its own.
wxAboutDialogInfo MakeAboutInfo(const wxString& resourcesFolder);
