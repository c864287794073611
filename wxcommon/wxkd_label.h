// Drawing of a control's label text, shared by the skinned label and the
// skinned picture button.
#pragma once

#include "wxkd_shaped_text.h"

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/window.h>

// Draws `label` into `area` in the window's font and colours, aligned by the
// wxALIGN_ bits of its style, with no accelerator underline.
void wxKDDrawLabel(wxDC& dc, const wxWindow& window, const wxString& label, const wxRect& area);

// The graphics font of a label that repaints often, made again only when the
// window's font or text colour changed: making one costs more than drawing a
// short text with it.
class wxKDLabelFontCache {
public:
    const wxGraphicsFont& For(wxGraphicsContext& graphics, const wxFont& font, const wxColour& colour);

private:
    wxGraphicsRenderer* m_renderer = nullptr;
    wxFont m_font;
    wxColour m_colour;
    wxGraphicsFont m_graphicsFont;
};

// The same for one line of text whose size `extent` (wxKDLabelExtent) is known:
// a label that repaints often measures each of its texts once, and may keep
// each shaped (`shaped`, which is then only ever used for this line and font).
void wxKDDrawLabelLine(wxDC& dc, const wxWindow& window, const wxString& line, const wxSize& extent,
                       const wxRect& area, wxKDLabelFontCache& fonts, wxKDShapedText* shaped = nullptr);
// Where a line of `extent` starts in `area`: its top left, aligned as
// wxKDDrawLabelLine aligns it.
wxPoint wxKDLabelLineOrigin(const wxWindow& window, const wxSize& extent, const wxRect& area);
wxSize wxKDLabelExtent(wxDC& dc, const wxWindow& window, const wxString& line, wxKDLabelFontCache& fonts);
