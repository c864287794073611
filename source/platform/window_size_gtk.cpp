#include "window_size.h"

#include <gtk/gtk.h>

// The request goes straight to the window system, past GTK's comparison with
// its last request. The GDK window is the client area without the frame a
// window manager draws around it.
void ForceWindowClientWidth(wxTopLevelWindow& window, int width)
{
    GtkWidget* widget = window.GetHandle();
    GdkWindow* surface = widget ? gtk_widget_get_window(widget) : nullptr;
    if (surface)
        gdk_window_resize(surface, width, gdk_window_get_height(surface));
}
