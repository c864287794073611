#include "wxkd_live_paint.h"

#include "wxkd_shaped_text.h"

#include <wx/graphics.h>

#include <cairo.h>
#include <gtk/gtk.h>

namespace {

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
        const wxPen pen = m_dc->GetPen();
        const wxBrush brush = m_dc->GetBrush();
        m_dc->SetPen(*wxTRANSPARENT_PEN);
        m_dc->SetBrush(wxBrush(colour));
        m_dc->DrawRectangle(area);
        if (pen.IsOk())
            m_dc->SetPen(pen);
        if (brush.IsOk())
            m_dc->SetBrush(brush);
        return;
    }
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_rectangle(cairo, area.x, area.y, area.width, area.height);
    cairo_fill(cairo);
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
