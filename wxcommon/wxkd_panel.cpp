/*
 * Draws the panel's background picture while handling a paint event, and leaves the event to the
 * default handling when there is none.
 */
#include "wxkd_panel.h"

#include "wxkd_live_paint.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxKDPanel, wxPanel);

wxBEGIN_EVENT_TABLE(wxKDPanel, wxPanel)
    EVT_PAINT(wxKDPanel::OnPaint)
wxEND_EVENT_TABLE()

wxKDPanel::wxKDPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name)
{
    Create(parent, id, pos, size, style, name);
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
}

void wxKDPanel::OnPaint(wxPaintEvent& event)
{
    // Without a picture the system background shows, as for any panel.
    if (!m_hasBackgroundBitmap) {
        event.Skip();
        return;
    }
    // This takes the window's GTK paint context, which exists only during a paint event.
    wxkdLivePaint paint(*this);
    DrawBackgroundBitmap(paint);
}
