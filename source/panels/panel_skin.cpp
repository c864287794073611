/*
 * A panel's look passes through here in steps: colours are read from the theme over fallbacks, the
 * painter is set up with them, and the finished picture is drawn behind the panel and cut into
 * pieces for its children. Theme pictures and cut pieces are kept in static caches shared by all
 * panels. These caches have no locking, so the calls belong on the GUI thread.
 */
#include "panel_skin.h"

#include "picture_files.h"

#include "wxkd_gauge.h"
#include "wxkd_live_paint.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>

namespace {

void ReplaceIfValid(wxColour& colour, ThemeRegistry& theme, const wxString& key)
{
    const wxColour themed = theme.GetColour(key);
    if (themed.IsOk())
        colour = themed;
}

constexpr int kFitMargin = 16;

// A piece of a picture, known by the picture's shared pixels and the area.
using PieceKey = std::tuple<const void*, int, int, int, int>;

struct CutPiece {
    wxBitmap picture; // keeps the pixels, and so the key, alive
    wxBitmap piece;
};

// Panels of one look share their pictures (see PanelPainter), so the same
// controls in them sit on the same pieces: each piece is cut once and its
// pixels are shared. Beyond a bound the pieces are forgotten and cut again.
std::map<PieceKey, CutPiece>& CutPieces()
{
    constexpr std::size_t kMostPieces = 4096;
    static std::map<PieceKey, CutPiece> pieces;
    // Clearing happens on access, so an iterator from one call may be dead after the next.
    // PieceUnder copes: if its first call empties the map, the following ones find it nearly empty
    // and leave it alone.
    if (pieces.size() >= kMostPieces)
        pieces.clear();
    return pieces;
}

}

PanelColours FallbackPanelColours(const wxWindow& panel, const wxColour& border)
{
    return {panel.GetBackgroundColour(), wxColour(255, 0, 0, 200), wxColour(0, 100, 100, 200),
            border, *wxBLACK};
}

PanelColours ReadPanelColours(ThemeRegistry* theme, const PanelColours& fallbacks)
{
    PanelColours colours = fallbacks;
    if (!theme)
        return colours;
    ReplaceIfValid(colours.systemBackground, *theme, "system_background");
    ReplaceIfValid(colours.background, *theme, "default_background");
    ReplaceIfValid(colours.shadow, *theme, "default_shadow");
    ReplaceIfValid(colours.border, *theme, "kd_color_panel_border");
    ReplaceIfValid(colours.text, *theme, "kd_color_text");
    return colours;
}

wxFont ReadThemeFont(ThemeRegistry* theme, const wxString& key, const wxFont& fallback)
{
    if (!theme)
        return fallback;
    const wxFont themed = theme->GetFont(key);
    return themed.IsOk() ? themed : fallback;
}

wxFont PanelTextFont(ThemeRegistry* theme)
{
    wxFont font = ReadThemeFont(theme, "kd_font_normal", *wxNORMAL_FONT);
    // Only the size is overridden; face, weight and style still come from the theme's font.
    font.SetPointSize(kPanelTextPoints);
    return font;
}

wxString NameText(const std::string& name)
{
    // Passing the length keeps zero bytes inside the name from ending it. Latin-1 gives every byte
    // a character, so the conversion cannot fail: byte 0xE9 becomes "é".
    return wxString(name.data(), wxConvISO8859_1, name.size());
}

namespace {

wxBitmap ReadBitmapFile(const wxString& fileName)
{
    const wxImage image(fileName, wxBITMAP_TYPE_ANY);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

} // namespace

wxBitmap LoadThemeBitmap(ThemeRegistry* theme, const wxString& key)
{
    if (!theme)
        return wxBitmap();
    static PictureFileCache<wxBitmap> bitmaps;
    const wxString file = theme->GetBitmapFile(key);
    // Must stay in scope during Get, where the file may be read; otherwise wxWidgets would report
    // an unreadable picture to the user.
    const wxLogNull quiet;
    return bitmaps.Get(PictureFileKey(file), file, ReadBitmapFile);
}

void SetUpPainter(PanelPainter& painter, ThemeRegistry* theme, const wxSize& size,
                  const PanelColours& colours)
{
    // A failed load also resets colours, corner radius and shadow offsets, so the colours follow
    // it below, and a caller that wants its own SetShape must call it after this function.
    if (theme)
        painter.SetTileFile(theme->GetBitmapFile("default_tile"));
    painter.SetSize(static_cast<unsigned int>(size.x), static_cast<unsigned int>(size.y));
    painter.SetBackgroundColour(colours.background);
    painter.SetShadowColour(colours.shadow);
    painter.SetBorderColour(colours.border);
}

void SetGaugeColours(wxkdGauge& gauge, ThemeRegistry* theme)
{
    if (!theme)
        return;
    gauge.SetFirstColour(theme->GetColour("kd_gray"));
    gauge.SetSecondColour(theme->GetColour("kd_orange"));
    gauge.SetThirdColour(theme->GetColour("kd_blue"));
}

namespace {

bool HasPicture(const wxBitmap& picture)
{
    return picture.IsOk() && picture.GetWidth() > 0 && picture.GetHeight() > 0;
}

} // namespace

void DrawPanelPicture(wxWindow& panel, wxEraseEvent& event, const wxBitmap& picture)
{
    if (!HasPicture(picture))
        return;
    if (wxDC* dc = event.GetDC()) {
        dc->DrawBitmap(picture, 0, 0, false);
        return;
    }
    // An erase event may come without a device context, and the panel's own client area is then
    // drawn on directly.
    wxClientDC dc(&panel);
    dc.DrawBitmap(picture, 0, 0, false);
}

void PaintPanelPicture(wxWindow& panel, const wxBitmap& picture)
{
    if (!HasPicture(picture))
        return;
    wxkdLivePaint paint(panel);
    paint.DrawBitmap(picture, 0, 0);
}

wxBitmap PieceUnder(const wxBitmap& picture, const wxRect& area)
{
    if (!picture.IsOk())
        return wxBitmap();
    // GetSubBitmap needs an area inside the bitmap. For a 100 x 50 picture, the area at 90, 40
    // sized 20 x 20 is cut to 10 x 10. The key uses the cut area, so requests that differ only
    // outside the picture share one piece.
    const wxRect piece = area.Intersect(wxRect(picture.GetSize()));
    if (piece.IsEmpty())
        return wxBitmap();
    const PieceKey key(picture.GetRefData(), piece.x, piece.y, piece.width, piece.height);
    auto known = CutPieces().find(key);
    if (known == CutPieces().end())
        known = CutPieces().emplace(key, CutPiece{picture, picture.GetSubBitmap(piece)}).first;
    // Returned by value: the copy shares the pixels and outlives a later clearing of the cache.
    return known->second.piece;
}

wxSize FittedSizeOfShownChildren(wxWindow& window)
{
    int right = 0;
    int bottom = 0;
    for (wxWindow* child : window.GetChildren()) {
        // IsShown looks at the child's own flag, so children count even while the window itself is
        // hidden. Dialogs and other top-level children take no room in the panel.
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        child->Fit();
        const wxRect rect = child->GetRect();
        // A child at x 10 with width 245 has its right edge at 254, which gives a width of 270
        // with the margin. With no shown children the result is 16 x 16.
        right = std::max(right, rect.x + rect.width - 1);
        bottom = std::max(bottom, rect.y + rect.height - 1);
    }
    return wxSize(right + kFitMargin, bottom + kFitMargin);
}
