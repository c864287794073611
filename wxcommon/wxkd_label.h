// Drawing of a control's label text, shared by the skinned label and the
// skinned picture button.
#pragma once

#include <wx/dc.h>
#include <wx/window.h>

// Draws `label` into `area` in the window's font and colours, aligned by the
// wxALIGN_ bits of its style, with no accelerator underline.
void wxKDDrawLabel(wxDC& dc, const wxWindow& window, const wxString& label, const wxRect& area);
