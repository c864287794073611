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
    GdkWindow* drawing = window.GTKGetDrawingWindow();
    if (drawing && window.IsShownOnScreen() && !gdk_window_has_native(drawing))
        gdk_window_ensure_native(drawing);
}
