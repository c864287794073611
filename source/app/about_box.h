// What the Help menu shows about the editor: its version texts and About box.
#pragma once

#include <wx/aboutdlg.h>
#include <wx/string.h>

// The editor's version as the About box shows it: "1.0.47".
wxString AboutVersionText();

// The label of the software update item, naming the current version.
wxString SoftwareUpdateLabel();

wxAboutDialogInfo MakeAboutInfo();
