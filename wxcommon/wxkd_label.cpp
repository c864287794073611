#include "wxkd_label.h"

#include <wx/graphics.h>

#include <cmath>

namespace {

constexpr long kAlignmentBits = 0x0F00;

void SelectLabelStyle(wxDC& dc, const wxWindow& window)
{
    dc.SetFont(window.GetFont());
    dc.SetTextBackground(window.GetBackgroundColour());
    dc.SetTextForeground(window.GetForegroundColour());
}

int AlignedStart(int start, int room, int extent, long alignment, long centre, long end)
{
    if (alignment & end)
        return start + room - extent;
    if (alignment & centre)
        return start + (room - extent) / 2;
    return start;
}

} // namespace

void wxKDDrawLabel(wxDC& dc, const wxWindow& window, const wxString& label, const wxRect& area)
{
    SelectLabelStyle(dc, window);
    dc.DrawLabel(label, wxNullBitmap, area,
                 static_cast<int>(window.GetWindowStyleFlag() & kAlignmentBits), -1);
    dc.SetFont(wxNullFont);
}

const wxGraphicsFont& wxKDLabelFontCache::For(wxGraphicsContext& graphics, const wxFont& font,
                                               const wxColour& colour)
{
    if (m_graphicsFont.IsNull() || graphics.GetRenderer() != m_renderer || font != m_font ||
        colour != m_colour) {
        m_graphicsFont = graphics.CreateFont(font, colour);
        m_renderer = graphics.GetRenderer();
        m_font = font;
        m_colour = colour;
    }
    return m_graphicsFont;
}

wxPoint wxKDLabelLineOrigin(const wxWindow& window, const wxSize& extent, const wxRect& area)
{
    const long alignment = window.GetWindowStyleFlag() & kAlignmentBits;
    return wxPoint(AlignedStart(area.x, area.width, extent.x, alignment, wxALIGN_CENTER_HORIZONTAL, wxALIGN_RIGHT),
                   AlignedStart(area.y, area.height, extent.y, alignment, wxALIGN_CENTER_VERTICAL, wxALIGN_BOTTOM));
}

// Places the line as the general drawing does, without measuring it again.
// On a graphics context the text goes straight to it: the device context's
// DrawText would measure the text once more only to note the area it drew.
void wxKDDrawLabelLine(wxDC& dc, const wxWindow& window, const wxString& line, const wxSize& extent,
                       const wxRect& area, wxKDLabelFontCache& fonts, wxKDShapedText* shaped)
{
    const wxPoint at = wxKDLabelLineOrigin(window, extent, area);
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    if (graphics && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT && !line.empty()) {
        if (shaped && shaped->Draw(*graphics, window.GetFont(), window.GetForegroundColour(), line, at.x, at.y))
            return;
        graphics->SetFont(fonts.For(*graphics, window.GetFont(), window.GetForegroundColour()));
        graphics->DrawText(line, at.x, at.y);
        return;
    }
    SelectLabelStyle(dc, window);
    dc.DrawText(line, at.x, at.y);
    dc.SetFont(wxNullFont);
}

// On a graphics context the line is measured with the kept graphics font, as
// the device context would measure it after making that font anew.
wxSize wxKDLabelExtent(wxDC& dc, const wxWindow& window, const wxString& line, wxKDLabelFontCache& fonts)
{
    if (wxGraphicsContext* graphics = dc.GetGraphicsContext()) {
        graphics->SetFont(fonts.For(*graphics, window.GetFont(), window.GetForegroundColour()));
        wxDouble width = 0;
        wxDouble height = 0;
        graphics->GetTextExtent(line, &width, &height);
        return wxSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    }
    dc.SetFont(window.GetFont());
    const wxSize extent = dc.GetTextExtent(line);
    dc.SetFont(wxNullFont);
    return extent;
}
