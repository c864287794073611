// Drawing of a control's label text, shared by the skinned label and the
// skinned picture button.
#pragma once

#include <wx/dc.h>
#include <wx/window.h>

// Draws `label` into `area` in the window's font and colours, aligned by the
// wxALIGN_ bits of its style, with no accelerator underline.
void wxKDDrawLabel(wxDC& dc, const wxWindow& window, const wxString& label, const wxRect& area);

// The same for one line of text whose size `extent` (wxKDLabelExtent) is known:
// a label that repaints often measures each of its texts once.
void wxKDDrawLabelLine(wxDC& dc, const wxWindow& window, const wxString& line, const wxSize& extent,
                       const wxRect& area);
wxSize wxKDLabelExtent(wxDC& dc, const wxWindow& window, const wxString& line);
