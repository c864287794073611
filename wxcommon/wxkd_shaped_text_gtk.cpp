#include "wxkd_shaped_text.h"

#include <wx/fontutil.h>

#include <pango/pangocairo.h>

wxKDShapedText::~wxKDShapedText()
{
    if (m_layout)
        g_object_unref(static_cast<PangoLayout*>(m_layout));
}

// Cairo's graphics context draws a text through a pango layout made for the
// call; this keeps the layout, made the same way, and draws it the same way.
// Underlined or struck-through fonts take attributes it does not keep.
bool wxKDShapedText::Draw(wxGraphicsContext& graphics, const wxFont& font, const wxColour& colour,
                          const wxString& text, double x, double y)
{
    if (graphics.GetRenderer() != wxGraphicsRenderer::GetCairoRenderer() || !font.IsOk() ||
        font.GetUnderlined() || font.GetStrikethrough() || text.empty())
        return false;
    auto* cairo = static_cast<cairo_t*>(graphics.GetNativeContext());
    if (!cairo)
        return false;
    auto* layout = static_cast<PangoLayout*>(m_layout);
    if (!layout) {
        layout = pango_cairo_create_layout(cairo);
        pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
        const wxScopedCharBuffer utf8 = text.utf8_str();
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
        m_layout = layout;
    }
    else
        pango_cairo_update_layout(cairo, layout);
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, layout);
    return true;
}
