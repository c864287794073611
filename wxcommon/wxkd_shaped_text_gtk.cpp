#include "wxkd_shaped_text.h"

#include <wx/fontutil.h>

#include <pango/pangocairo.h>

#include <cstring>

// What shaping depends on, besides the font and the text: the cairo context's
// scale and rotation (not its translation) and the font options of it and of
// the surface it draws on.
struct wxKDShapedText::Surface {
    Surface() : options(cairo_font_options_create()) {}
    explicit Surface(cairo_t* cairo) : Surface()
    {
        cairo_get_matrix(cairo, &matrix);
        matrix.x0 = 0;
        matrix.y0 = 0;
        cairo_surface_get_font_options(cairo_get_target(cairo), options);
        cairo_font_options_t* own = cairo_font_options_create();
        cairo_get_font_options(cairo, own);
        cairo_font_options_merge(options, own);
        cairo_font_options_destroy(own);
    }
    ~Surface() { cairo_font_options_destroy(options); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool operator==(const Surface& other) const
    {
        return std::memcmp(&matrix, &other.matrix, sizeof matrix) == 0 &&
               cairo_font_options_equal(options, other.options);
    }

    cairo_matrix_t matrix{};
    cairo_font_options_t* options;
};

wxKDShapedText::wxKDShapedText() = default;

wxKDShapedText::~wxKDShapedText()
{
    if (m_layout)
        g_object_unref(static_cast<PangoLayout*>(m_layout));
}

// Only cairo's graphics contexts have a cairo context behind them.
bool wxKDShapedText::Draw(wxGraphicsContext& graphics, const wxFont& font, const wxColour& colour,
                          const wxString& text, double x, double y)
{
    if (graphics.GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return false;
    return Draw(graphics.GetNativeContext(), font, colour, text, x, y);
}

// Cairo's graphics context draws a text through a pango layout made for the
// call; this keeps the layout, made the same way, and draws it the same way.
// Pango would take every new cairo context for a change and shape the text
// again, so the layout is brought up to date only when what shaping depends
// on did change. Underlined or struck-through fonts take attributes it does
// not keep.
bool wxKDShapedText::Draw(void* nativeContext, const wxFont& font, const wxColour& colour, const wxString& text,
                          double x, double y)
{
    auto* cairo = static_cast<cairo_t*>(nativeContext);
    if (!cairo || !font.IsOk() || font.GetUnderlined() || font.GetStrikethrough() || text.empty())
        return false;
    auto* layout = static_cast<PangoLayout*>(m_layout);
    if (!layout) {
        layout = pango_cairo_create_layout(cairo);
        pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
        const wxScopedCharBuffer utf8 = text.utf8_str();
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
        m_layout = layout;
        m_surface = std::make_unique<Surface>(cairo);
    }
    else if (!(Surface(cairo) == *m_surface)) {
        pango_cairo_update_layout(cairo, layout);
        m_surface = std::make_unique<Surface>(cairo);
    }
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, layout);
    return true;
}
