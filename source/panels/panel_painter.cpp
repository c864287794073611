#include "panel_painter.h"

#include "picture_files.h"

#include <algorithm>
#include <map>
#include <memory>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/pen.h>

namespace {

// A context that draws anti-aliased onto an image; the image receives the
// drawing when the context is destroyed.
std::unique_ptr<wxGraphicsContext> DrawingOn(wxImage& image)
{
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
    if (context)
        context->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    return context;
}

// Beyond this many entries a cache is emptied and starts again; the editor
// needs a handful.
constexpr std::size_t kMostCached = 64;

template <class Value>
std::map<wxString, Value>& BoundedCache(std::map<wxString, Value>& cache)
{
    if (cache.size() >= kMostCached)
        cache.clear();
    return cache;
}

// Tile pictures read from files.
PictureFileCache<wxImage>& TileImages()
{
    static PictureFileCache<wxImage> tiles;
    return tiles;
}

wxImage ReadImageFile(const wxString& fileName)
{
    wxImage image;
    image.LoadFile(fileName, wxBITMAP_TYPE_ANY);
    return image;
}

struct BuiltPicture {
    wxImage image;
    wxBitmap bitmap;
};

// Built pictures by every setting that decides them. wxImage and wxBitmap
// share their pixels between copies, so panels of one look hold them once.
std::map<wxString, BuiltPicture>& BuiltPictures()
{
    static std::map<wxString, BuiltPicture> pictures;
    return BoundedCache(pictures);
}

wxString ColourKey(const wxColour& colour)
{
    return colour.IsOk() ? wxString::Format("%08x", colour.GetRGBA()) : wxString("none");
}

void RoundedBox(wxGraphicsContext& context, double x, double y, double w, double h, int radius)
{
    if (w <= 0 || h <= 0)
        return;
    if (radius > 0)
        context.DrawRoundedRectangle(x, y, w, h, radius);
    else
        context.DrawRectangle(x, y, w, h);
}

}

PanelPainter::PanelPainter()
{
    Reset();
}

bool PanelPainter::Reset()
{
    m_width = 0;
    m_height = 0;
    m_backgroundColour = wxColour(127, 127, 127, 255);
    m_shadowColour = wxColour(0, 0, 0, 255);
    m_borderColour = wxColour(0, 0, 0, 0);
    m_cornerRadius = 8;
    m_shadowX = 5;
    m_shadowY = 4;
    m_tileImage = wxImage();
    m_tileKey.clear();
    m_resultImage = wxImage();
    m_dirty = 0;
    return true;
}

bool PanelPainter::SetTileFile(const wxString& fileName)
{
    // A missing tile is not the user's business: the panel simply shows no tile.
    const wxLogNull quiet;
    const wxString key = PictureFileKey(fileName);
    const wxImage tile = TileImages().Get(key, fileName, ReadImageFile);
    if (!tile.IsOk()) {
        Reset();
        return false;
    }
    m_tileImage = tile;
    m_tileKey = key;
    MarkDirty();
    return true;
}

bool PanelPainter::SetTileColour(const wxColour& colour, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    wxImage tile(width, height, false);
    tile.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    m_tileImage = tile;
    m_tileKey = wxString::Format("colour %s %d %d", ColourKey(colour), width, height);
    MarkDirty();
    return true;
}

void PanelPainter::SetShape(int cornerRadius, int shadowX, int shadowY)
{
    m_cornerRadius = cornerRadius;
    m_shadowX = shadowX;
    m_shadowY = shadowY;
    MarkDirty();
}

void PanelPainter::SetSize(unsigned int width, unsigned int height)
{
    m_width = width;
    m_height = height;
    MarkDirty();
}

void PanelPainter::SetBackgroundColour(const wxColour& colour)
{
    m_backgroundColour = colour;
    MarkDirty();
}

void PanelPainter::SetShadowColour(const wxColour& colour)
{
    m_shadowColour = colour;
    MarkDirty();
}

void PanelPainter::SetBorderColour(const wxColour& colour)
{
    m_borderColour = colour;
    MarkDirty();
}

const wxBitmap& PanelPainter::GetBitmap()
{
    BuildIfDirty();
    return m_resultBitmap;
}

const wxImage& PanelPainter::GetImage()
{
    BuildIfDirty();
    return m_resultImage;
}

void PanelPainter::BuildIfDirty()
{
    if (m_dirty)
        Build();
}

// Coverage of the box: white inside the rounded rectangle, black outside,
// with anti-aliased grey along the curve.
wxImage PanelPainter::DrawMask(int boxWidth, int boxHeight) const
{
    wxImage mask(static_cast<int>(m_width), static_cast<int>(m_height), true);
    if (std::unique_ptr<wxGraphicsContext> context = DrawingOn(mask)) {
        context->SetPen(*wxTRANSPARENT_PEN);
        context->SetBrush(*wxWHITE_BRUSH);
        RoundedBox(*context, 1, 1, boxWidth, boxHeight, m_cornerRadius);
    }
    return mask;
}

// The tile repeated over the whole size, opaque only where the mask covers it.
// Without a tile the layer is fully transparent.
wxImage PanelPainter::TileLayer(const wxImage& mask) const
{
    const int width = mask.GetWidth();
    const int height = mask.GetHeight();
    wxImage layer(width, height, true);
    layer.InitAlpha();
    unsigned char* alpha = layer.GetAlpha();
    const int tileWidth = m_tileImage.IsOk() ? m_tileImage.GetWidth() : 0;
    const int tileHeight = m_tileImage.IsOk() ? m_tileImage.GetHeight() : 0;
    if (tileWidth <= 0 || tileHeight <= 0) {
        std::fill(alpha, alpha + width * height, 0);
        return layer;
    }

    // Straight through the pixel arrays: the images are RGB, 3 bytes a pixel,
    // row by row, with one alpha byte a pixel beside them.
    const unsigned char* tileRgb = m_tileImage.GetData();
    const unsigned char* tileAlpha = m_tileImage.HasAlpha() ? m_tileImage.GetAlpha() : nullptr;
    const unsigned char* coverage = mask.GetData();
    unsigned char* rgb = layer.GetData();
    for (int y = 0; y < height; ++y) {
        const int tileRow = (y % tileHeight) * tileWidth;
        for (int x = 0; x < width; ++x) {
            const int tilePixel = tileRow + x % tileWidth;
            const int pixel = y * width + x;
            std::copy_n(tileRgb + 3 * tilePixel, 3, rgb + 3 * pixel);
            const int opacity = tileAlpha ? tileAlpha[tilePixel] : 255;
            alpha[pixel] = static_cast<unsigned char>(coverage[3 * pixel] * opacity / 255);
        }
    }
    return layer;
}

// Everything the built picture depends on.
wxString PanelPainter::SettingsKey() const
{
    return wxString::Format("%s|%u|%u|%s|%s|%s|%d|%d|%d", m_tileKey, m_width, m_height,
                            ColourKey(m_backgroundColour), ColourKey(m_shadowColour),
                            ColourKey(m_borderColour), m_cornerRadius, m_shadowX, m_shadowY);
}

bool PanelPainter::Build()
{
    if (m_width == 0 || m_height == 0)
        return false;
    const wxString key = SettingsKey();
    const auto known = BuiltPictures().find(key);
    if (known != BuiltPictures().end()) {
        m_resultImage = known->second.image;
        m_resultBitmap = known->second.bitmap;
        m_dirty = 0;
        return true;
    }

    const int width = static_cast<int>(m_width);
    const int height = static_cast<int>(m_height);
    const int boxWidth = width - m_shadowX - 2;
    const int boxHeight = height - m_shadowY - 2;
    const wxImage tiles = TileLayer(DrawMask(boxWidth, boxHeight));

    // The result is opaque: the background colour's own alpha only blends it
    // with the same colour, so every child cut from it matches its parent.
    wxImage result(width, height, false);
    result.SetRGB(wxRect(0, 0, width, height), m_backgroundColour.Red(),
                  m_backgroundColour.Green(), m_backgroundColour.Blue());
    if (std::unique_ptr<wxGraphicsContext> context = DrawingOn(result)) {
        context->SetPen(wxPen(m_backgroundColour, 1));
        context->SetBrush(wxBrush(m_backgroundColour));
        context->DrawRectangle(0, 0, width, height);

        context->SetPen(*wxTRANSPARENT_PEN);
        context->SetBrush(wxBrush(m_shadowColour));
        RoundedBox(*context, m_shadowX + 1, m_shadowY + 1, boxWidth, boxHeight, m_cornerRadius);

        context->DrawBitmap(wxBitmap(tiles), 0, 0, width, height);

        context->SetPen(wxPen(m_borderColour, 2));
        context->SetBrush(*wxTRANSPARENT_BRUSH);
        RoundedBox(*context, 1, 1, boxWidth, boxHeight, m_cornerRadius);
    }
    m_resultImage = result;
    m_resultBitmap = wxBitmap(m_resultImage);
    BuiltPictures()[key] = {m_resultImage, m_resultBitmap};
    m_dirty = 0;
    return true;
}
