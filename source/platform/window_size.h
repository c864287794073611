// Sizing a top-level window past the toolkit's own bookkeeping.
#pragma once

#include <wx/toplevel.h>

// Gives `window` the client width `width` at once, keeping its height. The
// toolkit leaves out a size request equal to the last one it made; after
// someone else (a window manager, a tool) changed only the window's width,
// asking for the old width again is such a request, and the window would stay
// as it was.
void ForceWindowClientWidth(wxTopLevelWindow& window, int width);
