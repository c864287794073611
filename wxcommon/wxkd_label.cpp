#include "wxkd_label.h"

void wxKDDrawLabel(wxDC& dc, const wxWindow& window, const wxString& label, const wxRect& area)
{
    constexpr long kAlignmentBits = 0x0F00;
    dc.SetFont(window.GetFont());
    dc.SetTextBackground(window.GetBackgroundColour());
    dc.SetTextForeground(window.GetForegroundColour());
    dc.DrawLabel(label, wxNullBitmap, area,
                 static_cast<int>(window.GetWindowStyleFlag() & kAlignmentBits), -1);
    dc.SetFont(wxNullFont);
}
