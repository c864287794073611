#include "wxkd_static_text.h"

#include "wxkd_label.h"

#include <wx/dcbuffer.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxKDStaticText, wxGenericStaticText);

wxBEGIN_EVENT_TABLE(wxKDStaticText, wxGenericStaticText)
    EVT_ERASE_BACKGROUND(wxKDStaticText::OnEraseBackground)
wxEND_EVENT_TABLE()

wxKDStaticText::wxKDStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                               const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
{
    Create(parent, id, label, pos, size, style, name);
}

bool wxKDStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                            const wxPoint& pos, const wxSize& size, long style,
                            const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxGenericStaticText::Create(parent, id, label, pos, size, style, name))
        return false;
    // The generic label binds its own paint handler when created; a handler
    // bound later runs first, so ours paints and the generic one never runs.
    Bind(wxEVT_PAINT, &wxKDStaticText::OnPaint, this);
    return true;
}

void wxKDStaticText::Draw(wxDC& dc)
{
    const wxRect area(GetClientAreaOrigin(), GetSize());
    if (!DrawBackgroundBitmap(dc)) {
        dc.SetBrush(wxBrush(GetBackgroundColour()));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(area);
        dc.SetBrush(wxNullBrush);
        dc.SetPen(wxNullPen);
    }
    wxKDDrawLabel(dc, *this, GetLabel(), area);
}

void wxKDStaticText::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void wxKDStaticText::OnEraseBackground(wxEraseEvent&)
{
}
