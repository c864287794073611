#include "wxkd_static_text.h"

#include "wxkd_label.h"
#include "wxkd_live_paint_dc.h"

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
    const wxString label = GetLabel();
    if (label.Contains('\n'))
        wxKDDrawLabel(dc, *this, label, area);
    else
        wxKDDrawLabelLine(dc, *this, label, LineExtent(dc, label), area, m_fonts);
}

namespace {

// Every label in one font shares one table of text sizes: the value labels of
// all panels show the same few hundred numbers. A table is emptied when it
// holds too many texts.
std::map<wxString, wxSize>& SharedLineExtents(const wxFont& font)
{
    static std::map<wxString, std::map<wxString, wxSize>> tables;
    return tables[font.GetNativeFontInfoDesc()];
}

} // namespace

wxSize wxKDStaticText::LineExtent(wxDC& dc, const wxString& line)
{
    constexpr std::size_t kMostRemembered = 2048;
    if (!m_lineExtents)
        m_lineExtents = &SharedLineExtents(GetFont());
    const auto known = m_lineExtents->find(line);
    if (known != m_lineExtents->end())
        return known->second;
    if (m_lineExtents->size() >= kMostRemembered)
        m_lineExtents->clear();
    const wxSize extent = wxKDLabelExtent(dc, *this, line, m_fonts);
    m_lineExtents->emplace(line, extent);
    return extent;
}

bool wxKDStaticText::SetFont(const wxFont& font)
{
    m_lineExtents = nullptr;
    return wxKDBackgroundBitmap<wxGenericStaticText>::SetFont(font);
}

void wxKDStaticText::OnPaint(wxPaintEvent&)
{
    wxkdLivePaintDC dc(*this);
    Draw(dc);
}

void wxKDStaticText::OnEraseBackground(wxEraseEvent&)
{
}
