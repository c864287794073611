// Saves what the screen shows of a window as a PNG test artefact.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

// Copies the window's area of the screen into `name` in the folder named by
// GY_TEST_ARTIFACTS (which ctest sets); does nothing when it is not set.
// Returns false when the picture could not be written.
bool SaveScreenshot(wxWindow* window, const wxString& name);

// The same for an area of the screen, such as a toolkit box that is no wx window.
bool SaveScreenArea(const wxRect& area, const wxString& name);
