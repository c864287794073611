// The system's spin control, made compact enough for the skinned panels: at 23
// pixels high and 60 wide it still shows its number and both step buttons.
// GTK 3's own style pads the entry and the buttons so that a spin control wants
// 116 x 34 pixels, and at the panels' sizes only its number would show; this
// one trims that padding.
//
// GTK brings a widget's style up to date only while it is shown. Build these
// controls before their top-level window is first shown (the editor builds all
// its panels so): one created hidden inside a window already on screen keeps
// being measured with GTK's stock style, which GTK reports as critical errors.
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
