#include "wxkd_spin_ctrl.h"

// The control is created at its natural size and given the wanted size only
// once it is compact: GTK complains about, and misplaces the parts of, a spin
// control made smaller than its style allows.
wxKDSpinCtrl::wxKDSpinCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, int min, int max, int initial)
    : wxSpinCtrl(parent, id, wxString::Format("%d", initial), pos, wxDefaultSize, style, min, max,
                 initial)
{
    ApplyCompactStyle();
    SetInitialSize(size);
}
