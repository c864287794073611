// A plain container that paints its background picture, if it has one; the
// base of the rotary knob.
#pragma once

#include "wxkd_background_bitmap.h"

#include <wx/panel.h>

class wxKDPanel : public wxKDBackgroundBitmap<wxPanel>
{
public:
    wxKDPanel() = default;
    wxKDPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
              const wxString& name = wxPanelNameStr);
    ~wxKDPanel() override = default;

private:
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_DYNAMIC_CLASS(wxKDPanel);
    wxDECLARE_EVENT_TABLE();
};
