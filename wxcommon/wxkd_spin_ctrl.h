// The system's spin control, made compact enough for the skinned panels: at 23
// pixels high and 60 wide it still shows its number and both step buttons.
// GTK 3's own style pads the entry and the buttons so that a spin control wants
// 116 x 34 pixels, and at the panels' sizes only its number would show; this
// one trims that padding. Where the system's control is small already it is the
// plain spin control.
#pragma once

#include <wx/spinctrl.h>

class wxKDSpinCtrl : public wxSpinCtrl
{
public:
    wxKDSpinCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style, int min, int max, int initial);

private:
    void ApplyCompactStyle();
};
