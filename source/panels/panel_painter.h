// Draws the background of a skinned panel into one cached bitmap: a rounded
// box filled with a tiled image, with a drop shadow and a border, on a plain
// background colour. Panels draw the bitmap behind themselves and hand their
// children the piece that lies under each, so the children look transparent.
//
// The bitmap is built lazily by the getters, at most once per change of
// settings. Painters with the same settings share one built picture, and a
// tile file is read once per process while it keeps its size and time of
// change: the editor's nineteen panels show three looks. Set the tile first and
// the size after it: a tile file that cannot be loaded resets the whole
// painter, size included.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

class PanelPainter
{
public:
    PanelPainter();

    // Back to size 0 x 0, no tile, default colours and shape. Returns true.
    bool Reset();

    // Loads the tile from an image file of any type. On failure the painter
    // is reset and false is returned; nothing is shown to the user.
    bool SetTileFile(const wxString& fileName);

    // Makes the tile a width x height block of one colour. Returns false, and
    // keeps the old tile, when the size is not positive.
    bool SetTileColour(const wxColour& colour, int width, int height);

    void SetShape(int cornerRadius, int shadowX, int shadowY);
    void SetSize(unsigned int width, unsigned int height);
    void SetBackgroundColour(const wxColour& colour);
    void SetShadowColour(const wxColour& colour);
    void SetBorderColour(const wxColour& colour);

    // The cached result, built first when a setting changed. While the width
    // or height is 0 nothing is built and the previous (possibly empty) result
    // is returned. Copy the result to keep it.
    const wxBitmap& GetBitmap();
    const wxImage& GetImage();

private:
    bool Build();
    void BuildIfDirty();
    wxString SettingsKey() const;
    wxImage DrawMask(int boxWidth, int boxHeight) const;
    wxImage TileLayer(const wxImage& mask) const;
    void MarkDirty() { m_dirty = 1; }

    unsigned int m_width;
    unsigned int m_height;
    wxColour m_backgroundColour;
    wxColour m_shadowColour;
    wxColour m_borderColour;
    int m_cornerRadius;
    int m_shadowX;
    int m_shadowY;
    wxImage m_tileImage;
    wxString m_tileKey;
    wxImage m_resultImage;
    wxBitmap m_resultBitmap;
    int m_dirty;
};
