#include "wxkd_static_text.h"

#include "wxkd_label.h"
#include "wxkd_live_paint.h"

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
    wxkdLivePaint paint(dc);
    Draw(paint);
}

void wxKDStaticText::Draw(wxkdLivePaint& paint)
{
    const wxRect area(GetClientAreaOrigin(), GetSize());
    if (!DrawBackgroundBitmap(paint))
        paint.FillRectangle(area, GetBackgroundColour());
    const wxString label = GetLabel();
    if (label.empty())
        return;
    if (label.Contains('\n')) {
        wxKDDrawLabel(paint.DC(), *this, label, area);
        return;
    }
    KnownLine& line = Known(paint, label);
    const wxPoint at = wxKDLabelLineOrigin(*this, line.extent, area);
    if (!paint.DrawShapedText(line.shaped, GetFont(), GetForegroundColour(), label, at.x, at.y))
        wxKDDrawLabelLine(paint.DC(), *this, label, line.extent, area, m_fonts);
}

namespace {

// Every label in one font shares one table of texts: the value labels of all
// panels show the same few hundred numbers. A table is emptied when it holds
// too many texts.
template <class Line>
std::map<wxString, Line>& SharedTable(const wxFont& font)
{
    static std::map<wxString, std::map<wxString, Line>> tables;
    return tables[font.GetNativeFontInfoDesc()];
}

} // namespace

wxKDStaticText::KnownLine& wxKDStaticText::Known(wxkdLivePaint& paint, const wxString& line)
{
    constexpr std::size_t kMostRemembered = 2048;
    if (!m_knownLines)
        m_knownLines = &SharedTable<KnownLine>(GetFont());
    const auto known = m_knownLines->find(line);
    if (known != m_knownLines->end())
        return known->second;
    if (m_knownLines->size() >= kMostRemembered)
        m_knownLines->clear();
    KnownLine& added = (*m_knownLines)[line];
    added.extent = wxKDLabelExtent(paint.DC(), *this, line, m_fonts);
    return added;
}

bool wxKDStaticText::SetFont(const wxFont& font)
{
    m_knownLines = nullptr;
    return wxKDBackgroundBitmap<wxGenericStaticText>::SetFont(font);
}

void wxKDStaticText::OnPaint(wxPaintEvent&)
{
    wxkdLivePaint paint(*this);
    Draw(paint);
}

void wxKDStaticText::OnEraseBackground(wxEraseEvent&)
{
}
