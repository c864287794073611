#include "wxkd_live_paint_dc.h"

#include <wx/graphics.h>

#include <cairo.h>
#include <gtk/gtk.h>

// GTK hands the paint handler the cairo context of the frame being drawn,
// already clipped to the area to repaint.
wxkdLivePaintDC::wxkdLivePaintDC(wxWindow& window)
    : wxGCDC(wxGraphicsContext::CreateFromNative(window.GTKPaintContext()))
{
}

// The graphics context keeps its transformation in the cairo context, so the
// bitmap lands where the device context's own drawing would put it.
void wxkdDrawBitmap(wxDC& dc, const wxBitmap& bitmap, int x, int y)
{
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    auto* cairo = graphics ? static_cast<cairo_t*>(graphics->GetNativeContext()) : nullptr;
    if (!cairo) {
        dc.DrawBitmap(bitmap, x, y, false);
        return;
    }
    cairo_save(cairo);
    bitmap.Draw(cairo, x, y, false);
    cairo_restore(cairo);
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
