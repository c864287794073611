// A device context for the paint handler of a widget that repaints with every
// live value. It draws on the same surface as wxPaintDC but takes none of the
// window's font and colours: wxPaintDC makes a graphics font from the window's
// font at every paint, which for a gauge or a value label costs more than its
// drawing. The widget sets the pen, brush and font it draws with itself.
#pragma once

#include <wx/defs.h>
#include <wx/dcgraph.h>
#include <wx/window.h>

class wxkdLivePaintDC : public wxGCDC
{
public:
    // Only inside the window's paint handler.
    explicit wxkdLivePaintDC(wxWindow& window);
};

// Draws `bitmap` unmasked with its top-left corner at (x, y), as wxPaintDC
// draws it: straight onto the cairo context behind `dc`. Through a graphics
// context made from a cairo context, as wxkdLivePaintDC's, the bitmap would be
// copied into a new cairo surface at every paint.
void wxkdDrawBitmap(wxDC& dc, const wxBitmap& bitmap, int x, int y);

// Lets a window that repaints with every live value repaint alone: it gets an
// X window of its own once it is on screen. GTK paints a window that has none
// by painting, under the area to repaint, every window it lies in (its panel,
// the panel's header, the editor area, the frame), each with its paint
// events; a window of its own is painted by itself. Only for a window that
// paints every pixel of itself: nothing of its parents shows beneath it. Does
// nothing before the window is on screen, so it may be called with every
// value.
void wxkdPaintAlone(wxWindow& window);
