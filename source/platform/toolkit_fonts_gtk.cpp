#include "toolkit_fonts.h"

#include <pango/pangocairo.h>

// pango starts reading the font configuration on a thread of its own when it
// makes the default font map, which GTK shares on this thread.
void StartFontSetUp()
{
    pango_cairo_font_map_get_default();
}
