// One line of text shaped once and drawn again at every repaint. Shaping (the
// choice and placing of the glyphs) costs a short text more than drawing it,
// and a live value label shows the same few hundred numbers over and over.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/string.h>

#include <memory>

class wxKDShapedText
{
public:
    wxKDShapedText();
    ~wxKDShapedText();
    wxKDShapedText(const wxKDShapedText&) = delete;
    wxKDShapedText& operator=(const wxKDShapedText&) = delete;

    // Draws `text` in `font` and `colour` with its top left at (x, y), as the
    // graphics context's DrawText would. The text is shaped at the first
    // draw, and again only when the drawing surface's font settings differ.
    // False, with nothing drawn, where this cannot draw: the caller then
    // draws the text itself.
    bool Draw(wxGraphicsContext& graphics, const wxFont& font, const wxColour& colour, const wxString& text,
              double x, double y);
    // The same on the toolkit's own drawing context (a cairo context), as a
    // graphics context's GetNativeContext gives it.
    bool Draw(void* nativeContext, const wxFont& font, const wxColour& colour, const wxString& text, double x,
              double y);

private:
    struct Surface;

    void* m_layout = nullptr;
    std::unique_ptr<Surface> m_surface;
};
