// Painting of a widget that repaints with every live value (a gauge, a value
// label) or that lies under such widgets (a panel's picture).
#pragma once

#include <wx/defs.h>
#include <wx/dcgraph.h>
#include <wx/geometry.h>
#include <wx/window.h>

#include <memory>

class wxKDShapedText;

// Draws straight on the surface GTK hands the window's paint handler. A device
// context costs more to make than a gauge or a short text costs to draw: it
// makes a graphics context, a pen, a brush and a font, and a live widget is
// repainted some thirty times a second. So the painter fills, draws bitmaps
// and draws shaped text itself, and makes a device context on the same
// surface only when the widget asks for one (for a text measured for the
// first time, or one the shaped text cannot draw).
class wxkdLivePaint
{
public:
    // Only inside the window's paint handler.
    explicit wxkdLivePaint(wxWindow& window);
    // Draws on `dc`: straight on the cairo context behind it when it has one,
    // as every wxGTK 3 device context for a window or a bitmap has; through
    // its own drawing calls otherwise (a printer's, an SVG file's).
    explicit wxkdLivePaint(wxDC& dc);
    ~wxkdLivePaint();
    wxkdLivePaint(const wxkdLivePaint&) = delete;
    wxkdLivePaint& operator=(const wxkdLivePaint&) = delete;

    // Fills `area` with `colour`, with no outline.
    void FillRectangle(const wxRect& area, const wxColour& colour);
    // Draws the ellipse that fills `box`, smoothed, on the path a graphics
    // context makes for it: its outline one pixel wide in `colour`, and its
    // inside in `colour` too when `filled`. Unlike a graphics context, it does
    // not move a one-pixel outline half a pixel down and right.
    void DrawEllipse(const wxRect2DDouble& box, const wxColour& colour, bool filled);
    // Draws `bitmap` with its top-left corner at (x, y), through its mask
    // when `useMask` is set, as wxDC::DrawBitmap does.
    void DrawBitmap(const wxBitmap& bitmap, int x, int y, bool useMask = false);
    // Draws `text` kept shaped in `shaped`, as wxKDShapedText::Draw; false,
    // with nothing drawn, where the shaped text cannot draw it.
    bool DrawShapedText(wxKDShapedText& shaped, const wxFont& font, const wxColour& colour, const wxString& text,
                        double x, double y);

    // A device context that draws on the same surface: the one given, or one
    // made at the first call. A device context made here takes none of the
    // window's font and colours: the caller sets what it draws with.
    wxDC& DC();

private:
    void* m_surface;
    wxDC* m_dc;
    std::unique_ptr<wxGCDC> m_ownDC;
};

// Lets a window that repaints with every live value repaint alone: it gets an
// X window of its own once it is on screen. GTK paints a window that has none
// by painting, under the area to repaint, every window it lies in (its panel,
// the panel's header, the editor area, the frame), each with its paint
// events; a window of its own is painted by itself. Only for a window that
// paints every pixel of itself: nothing of its parents shows beneath it. Does
// nothing before the window is on screen, so it may be called with every
// value.
void wxkdPaintAlone(wxWindow& window);
