/*
 * Paints the background picture under a native button when it is erased, using the event's device
 * context if it has one and a client context otherwise.
 */
#include "wxkd_button.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxKDButton, wxButton);

wxBEGIN_EVENT_TABLE(wxKDButton, wxButton)
    EVT_ERASE_BACKGROUND(wxKDButton::OnEraseBackground)
wxEND_EVENT_TABLE()

wxKDButton::wxKDButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name)
{
    Create(parent, id, label, pos, size, style, validator, name);
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
}

void wxKDButton::OnEraseBackground(wxEraseEvent& event)
{
    if (wxDC* dc = event.GetDC()) {
        // The event is not skipped, so default erasing does not follow.
        DrawBackgroundBitmap(*dc);
        return;
    }
    wxClientDC dc(this);
    DrawBackgroundBitmap(dc);
}
