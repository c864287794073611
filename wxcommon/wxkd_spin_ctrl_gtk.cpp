#include "wxkd_spin_ctrl.h"

#include <gtk/gtk.h>

// The style is installed once for the whole screen, before the first control
// exists, so every control is measured with it from its first size request,
// also one built inside a window already on screen: a style given to the
// control itself would reach GTK's measuring only after the next frame, and
// until then GTK measures with its stock style and complains. It reaches every
// spin button of the program; the entry and the two buttons are parts of the
// one GTK widget.
void wxKDSpinCtrl::ApplyCompactStyle()
{
    static const bool installed = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            provider,
            "spinbutton { min-height: 0; padding: 0; }"
            "spinbutton entry { min-height: 0; min-width: 0; padding: 0 0 0 2px; }"
            "spinbutton button { min-height: 0; min-width: 0; padding: 0; border-width: 0; }",
            -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                                  GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(provider);
        return true;
    }();
    static_cast<void>(installed);
}
