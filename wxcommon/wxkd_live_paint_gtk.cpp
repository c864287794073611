#include "wxkd_live_paint.h"

#include "wxkd_shaped_text.h"

#include <wx/graphics.h>

#include <cairo.h>
#include <gtk/gtk.h>

namespace {

// Draws with a pen and brush on a device context and gives it back the ones
// it had.
class PenAndBrush
{
public:
    PenAndBrush(wxDC& dc, const wxPen& pen, const wxBrush& brush)
        : m_dc(dc), m_pen(dc.GetPen()), m_brush(dc.GetBrush())
    {
        dc.SetPen(pen);
        dc.SetBrush(brush);
    }
    ~PenAndBrush()
    {
        if (m_pen.IsOk())
            m_dc.SetPen(m_pen);
        if (m_brush.IsOk())
            m_dc.SetBrush(m_brush);
    }
    PenAndBrush(const PenAndBrush&) = delete;
    PenAndBrush& operator=(const PenAndBrush&) = delete;

private:
    wxDC& m_dc;
    const wxPen m_pen;
    const wxBrush m_brush;
};

void SetSource(cairo_t* cairo, const wxColour& colour)
{
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
}

void* CairoBehind(wxDC& dc)
{
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    return graphics && graphics->GetRenderer() == wxGraphicsRenderer::GetCairoRenderer()
               ? graphics->GetNativeContext()
               : nullptr;
}

} // namespace

// GTK hands the paint handler the cairo context of the frame being drawn,
// already clipped to the area to repaint.
wxkdLivePaint::wxkdLivePaint(wxWindow& window) : m_surface(window.GTKPaintContext()), m_dc(nullptr)
{
}

// A device context's graphics context keeps its transformation in the cairo
// context, so what is drawn straight on it lands where the device context's
// own drawing would put it.
wxkdLivePaint::wxkdLivePaint(wxDC& dc) : m_surface(CairoBehind(dc)), m_dc(&dc)
{
}

wxkdLivePaint::~wxkdLivePaint() = default;

void wxkdLivePaint::FillRectangle(const wxRect& area, const wxColour& colour)
{
    auto* cairo = static_cast<cairo_t*>(m_surface);
    if (!cairo) {
        const PenAndBrush tools(*m_dc, *wxTRANSPARENT_PEN, wxBrush(colour));
        m_dc->DrawRectangle(area);
        return;
    }
    SetSource(cairo, colour);
    cairo_rectangle(cairo, area.x, area.y, area.width, area.height);
    cairo_fill(cairo);
}

// The path is a graphics context's ellipse: the unit circle from its rightmost
// point, scaled to the box. The outline has a wxPen's round caps and joins.
void wxkdLivePaint::DrawEllipse(const wxRect2DDouble& box, const wxColour& colour, bool filled)
{
    auto* cairo = static_cast<cairo_t*>(m_surface);
    if (!cairo) {
        const PenAndBrush tools(*m_dc, wxPen(colour, 1), filled ? wxBrush(colour) : *wxTRANSPARENT_BRUSH);
        m_dc->DrawEllipse(wxRound(box.m_x), wxRound(box.m_y), wxRound(box.m_width), wxRound(box.m_height));
        return;
    }
    if (box.m_width <= 0 || box.m_height <= 0)
        return;
    cairo_new_path(cairo);
    cairo_move_to(cairo, box.GetRight(), box.m_y + box.m_height / 2);
    cairo_save(cairo);
    cairo_translate(cairo, box.m_x + box.m_width / 2, box.m_y + box.m_height / 2);
    cairo_scale(cairo, box.m_width / 2, box.m_height / 2);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cairo);
    cairo_close_path(cairo);
    cairo_save(cairo);
    SetSource(cairo, colour);
    if (filled)
        cairo_fill_preserve(cairo);
    cairo_set_line_width(cairo, 1);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

// Through a graphics context made from a cairo context, the bitmap would be
// copied into a new cairo surface at every paint.
void wxkdLivePaint::DrawBitmap(const wxBitmap& bitmap, int x, int y, bool useMask)
{
    auto* cairo = static_cast<cairo_t*>(m_surface);
    if (!cairo) {
        m_dc->DrawBitmap(bitmap, x, y, useMask);
        return;
    }
    cairo_save(cairo);
    bitmap.Draw(cairo, x, y, useMask);
    cairo_restore(cairo);
}

bool wxkdLivePaint::DrawShapedText(wxKDShapedText& shaped, const wxFont& font, const wxColour& colour,
                                   const wxString& text, double x, double y)
{
    return m_surface && shaped.Draw(m_surface, font, colour, text, x, y);
}

wxDC& wxkdLivePaint::DC()
{
    if (!m_dc) {
        m_ownDC = std::make_unique<wxGCDC>(wxGraphicsContext::CreateFromNative(m_surface));
        m_dc = m_ownDC.get();
    }
    return *m_dc;
}

void wxkdPaintAlone(wxWindow& window)
{
    // Asking whether the window is on screen walks all its parents: it comes
    // after the cheap test that holds with every value but the first.
    GdkWindow* drawing = window.GTKGetDrawingWindow();
    if (!drawing || gdk_window_has_native(drawing) || !window.IsShownOnScreen())
        return;
    gdk_window_ensure_native(drawing);
}
