/*
 * Builds panel pictures from a tile, a shape, colours and a size, and probes single pixels where
 * background, shadow, box and border can be told apart by colour. Painters are configured through
 * setters and build when GetImage or GetBitmap is asked for. Sharing is checked with IsSameAs,
 * which compares the reference-counted data and not the pixels, so an equal-looking copy does not
 * pass. The same check covers pieces cut from a picture and bitmaps loaded by theme key. Tests
 * that need a tile on disk write a PNG, and some rewrite or delete it to see that kept results
 * follow the file.
 */
#include "panel_painter.h"
#include "panel_skin.h"
#include "widget_test_support.h"

#include <wx/filename.h>

namespace {

// The background expected of a painter whose colours were not set; the default shadow is black.
const wxColour kGrey(127, 127, 127);
const wxColour kRed(255, 0, 0);

TEST(PanelPainter, DefaultsWithoutATileShowBackgroundAndShadowOnly)
{
    PanelPainter painter;
    painter.SetSize(20, 20);
    const wxImage image = painter.GetImage();
    ASSERT_EQ(image.GetSize(), wxSize(20, 20));
    // With the margins of the 265 x 150 case below, the box covers (1,1) to (13,14) and the shadow
    // (6,5) to (18,18), so (3,3) lies in the box alone and (12,12) in both.
    EXPECT_TRUE(PixelIs(image, 0, 0, kGrey));
    EXPECT_TRUE(PixelIs(image, 3, 3, kGrey)) << "inside the box, outside the shadow: no tile";
    EXPECT_TRUE(PixelIs(image, 12, 12, *wxBLACK)) << "shadow box";
    EXPECT_TRUE(PixelIs(image, 19, 19, kGrey));
    EXPECT_EQ(painter.GetBitmap().GetSize(), wxSize(20, 20));
}

TEST(PanelPainter, FailedTileResetsSoTheNextSizeBuildsWithoutTiles)
{
    PanelPainter painter;
    // A working tile and a changed colour come first, so that the failing call has something to
    // undo.
    ASSERT_TRUE(painter.SetTileColour(kRed, 4, 4));
    painter.SetBackgroundColour(wxColour(0, 0, 255));
    EXPECT_FALSE(painter.SetTileFile("/nonexistent/default_tile.png"));
    EXPECT_FALSE(painter.GetBitmap().IsOk()) << "size 0 after the reset: nothing built";

    painter.SetSize(265, 150);
    const wxImage image = painter.GetImage();
    ASSERT_EQ(image.GetSize(), wxSize(265, 150));
    EXPECT_TRUE(PixelIs(image, 0, 0, kGrey)) << "colours back to the defaults";
    // This point lies in both the box and the shadow: red here would mean that the earlier tile
    // survived the failure.
    EXPECT_TRUE(PixelIs(image, 130, 75, *wxBLACK)) << "shadow, no tile";
}

TEST(PanelPainter, BuildsOnceUntilASettingChanges)
{
    PanelPainter painter;
    painter.SetSize(40, 30);
    // These copies share the painter's bitmap data and keep it alive, so the picture built after
    // the change cannot reuse the same data and pass for the old one.
    const wxBitmap first = painter.GetBitmap();
    const wxBitmap second = painter.GetBitmap();
    EXPECT_TRUE(first.IsSameAs(second));
    EXPECT_TRUE(painter.GetImage().IsSameAs(painter.GetImage()));

    painter.SetBorderColour(wxColour(255, 255, 255));
    EXPECT_FALSE(painter.GetBitmap().IsSameAs(first));
}

TEST(PanelPainter, ZeroSizeKeepsThePreviousResult)
{
    PanelPainter painter;
    EXPECT_FALSE(painter.GetBitmap().IsOk());
    painter.SetSize(30, 30);
    const wxBitmap built = painter.GetBitmap();
    // One zero side is enough to prevent a build, and the 30 x 30 picture stays available.
    painter.SetSize(0, 30);
    EXPECT_TRUE(painter.GetBitmap().IsSameAs(built));
}

TEST(PanelPainter, SquareShapeGivesAPlainBoxInsideAOnePixelMargin)
{
    PanelPainter painter;
    ASSERT_TRUE(painter.SetTileColour(kRed, 8, 8));
    // No radius and no shadow offset: the box covers 1 to 18 in both directions and hides the
    // shadow under its opaque tile.
    painter.SetShape(0, 0, 0);
    painter.SetSize(20, 20);
    const wxImage image = painter.GetImage();
    for (const wxPoint& corner : {wxPoint(1, 1), wxPoint(18, 1), wxPoint(1, 18), wxPoint(18, 18)})
        EXPECT_TRUE(PixelIs(image, corner.x, corner.y, kRed)) << "square corner";
    for (const wxPoint& edge : {wxPoint(0, 0), wxPoint(0, 10), wxPoint(10, 19), wxPoint(19, 19)})
        EXPECT_TRUE(PixelIs(image, edge.x, edge.y, kGrey)) << "margin";
}

TEST(PanelPainter, RoundedBoxSitsAboveItsOffsetShadow)
{
    // With the defaults a 265 x 150 painter draws the box at (1,1), 258 x 144,
    // and its shadow at (6,5).
    PanelPainter painter;
    ASSERT_TRUE(painter.SetTileColour(kRed, 16, 16));
    painter.SetSize(265, 150);
    const wxImage image = painter.GetImage();
    // The box starts at 1 and is 258 wide, so it ends at 258; the shadow starts at 6 and ends at
    // 263. Downwards the same sum gives 1 + 144 - 1 = 144 and 5 + 144 - 1 = 148.
    EXPECT_TRUE(PixelIs(image, 258, 75, kRed)) << "last column of the box";
    EXPECT_TRUE(PixelIs(image, 259, 75, *wxBLACK)) << "shadow beyond the box";
    EXPECT_TRUE(PixelIs(image, 263, 75, *wxBLACK)) << "last column of the shadow";
    EXPECT_TRUE(PixelIs(image, 264, 75, kGrey));
    EXPECT_TRUE(PixelIs(image, 130, 144, kRed)) << "last row of the box";
    EXPECT_TRUE(PixelIs(image, 130, 148, *wxBLACK)) << "last row of the shadow";
    EXPECT_TRUE(PixelIs(image, 1, 1, kGrey)) << "the rounded corner leaves the background";
    EXPECT_TRUE(PixelIs(image, 2, 75, kRed));
}

TEST(PanelPainter, TileFileIsRepeatedAndBorderDrawnOverIt)
{
    wxImage tile(2, 1);
    tile.SetRGB(0, 0, 255, 0, 0);
    tile.SetRGB(1, 0, 0, 0, 255);
    // CreateTempFileName creates the file it names, so the name with the extension is a second
    // file and both are removed at the end.
    const wxString tempFile = wxFileName::CreateTempFileName("tile");
    const wxString file = tempFile + ".png";
    ASSERT_TRUE(tile.SaveFile(file, wxBITMAP_TYPE_PNG));

    PanelPainter painter;
    ASSERT_TRUE(painter.SetTileFile(file));
    painter.SetBorderColour(wxColour(255, 255, 0));
    painter.SetSize(60, 40);
    const wxImage image = painter.GetImage();
    // Even columns show the tile's red pixel and odd ones its blue. Counted from the box's left
    // edge at 1, the repeat would swap the two.
    EXPECT_TRUE(PixelIs(image, 20, 20, kRed));
    EXPECT_TRUE(PixelIs(image, 21, 20, wxColour(0, 0, 255)));
    EXPECT_TRUE(PixelIs(image, 30, 1, wxColour(255, 255, 0))) << "border on the box edge";
    wxRemoveFile(file);
    wxRemoveFile(tempFile);
}

// A one-colour tile of `width` x 1 pixels in a PNG file.
void WriteTile(const wxString& file, int width, const wxColour& colour)
{
    wxImage tile(width, 1);
    tile.SetRGB(wxRect(0, 0, width, 1), colour.Red(), colour.Green(), colour.Blue());
    // A failed ASSERT returns only from this helper, which therefore has to be void; the calling
    // test goes on to its own checks.
    ASSERT_TRUE(tile.SaveFile(file, wxBITMAP_TYPE_PNG));
}

TEST(PanelPainter, PaintersOfOneLookShareOnePictureAndAnyDifferingSettingParts)
{
    PanelPainter first;
    PanelPainter second;
    for (PanelPainter* painter : {&first, &second}) {
        painter->SetTileColour(kRed, 3, 3);
        painter->SetSize(50, 30);
    }
    // Each painter was set up separately, so the shared data must come from outside the single
    // instance.
    EXPECT_TRUE(first.GetBitmap().IsSameAs(second.GetBitmap()));
    EXPECT_TRUE(first.GetImage().IsSameAs(second.GetImage()));

    struct Change {
        const char* what;
        void (*apply)(PanelPainter&);
    };
    // Each entry changes one setting of the look above. The shape entries vary one argument at a
    // time around 8, 5, 4, so a setting left out of the comparison shows up under its own name.
    const Change changes[] = {
        {"tile colour", [](PanelPainter& p) { p.SetTileColour(wxColour(0, 0, 255), 3, 3); }},
        {"tile size", [](PanelPainter& p) { p.SetTileColour(kRed, 4, 3); }},
        {"size", [](PanelPainter& p) { p.SetSize(50, 31); }},
        {"background", [](PanelPainter& p) { p.SetBackgroundColour(wxColour(1, 2, 3)); }},
        {"shadow", [](PanelPainter& p) { p.SetShadowColour(wxColour(1, 2, 3)); }},
        {"border", [](PanelPainter& p) { p.SetBorderColour(wxColour(1, 2, 3)); }},
        {"radius", [](PanelPainter& p) { p.SetShape(7, 5, 4); }},
        {"shadow x", [](PanelPainter& p) { p.SetShape(8, 4, 4); }},
        {"shadow y", [](PanelPainter& p) { p.SetShape(8, 5, 3); }},
    };
    for (const Change& change : changes) {
        PanelPainter other;
        other.SetTileColour(kRed, 3, 3);
        other.SetSize(50, 30);
        change.apply(other);
        EXPECT_FALSE(other.GetBitmap().IsSameAs(first.GetBitmap())) << change.what;
    }
}

TEST(PanelPainter, ATileFileThatChangedIsReadAgain)
{
    const wxString tempFile = wxFileName::CreateTempFileName("tile");
    const wxString file = tempFile + ".png";
    WriteTile(file, 2, kRed);
    PanelPainter before;
    ASSERT_TRUE(before.SetTileFile(file));
    before.SetSize(40, 30);
    EXPECT_TRUE(PixelIs(before.GetImage(), 20, 15, kRed));

    // The path stays the same while width and colour change: a tile remembered by path alone would
    // still come out red.
    WriteTile(file, 3, wxColour(0, 0, 255));
    PanelPainter after;
    ASSERT_TRUE(after.SetTileFile(file));
    after.SetSize(40, 30);
    EXPECT_TRUE(PixelIs(after.GetImage(), 20, 15, wxColour(0, 0, 255)));

    ASSERT_TRUE(wxRemoveFile(file));
    PanelPainter gone;
    EXPECT_FALSE(gone.SetTileFile(file)) << "a file read before but deleted since fails";
    wxRemoveFile(tempFile);
}

TEST(PanelPainter, ATranslucentTileKeepsItsOpacityInsideTheBox)
{
    wxImage tile(1, 1);
    tile.SetRGB(0, 0, 0, 0, 255);
    tile.InitAlpha();
    // The tile is blue but fully transparent, so blue in the result would mean that its alpha was
    // lost on the way.
    tile.SetAlpha(0, 0, 0);
    const wxString tempFile = wxFileName::CreateTempFileName("tile");
    const wxString file = tempFile + ".png";
    ASSERT_TRUE(tile.SaveFile(file, wxBITMAP_TYPE_PNG));
    PanelPainter painter;
    ASSERT_TRUE(painter.SetTileFile(file));
    painter.SetShape(0, 0, 0);
    painter.SetBackgroundColour(kRed);
    // Shadow and background get the same red, so the expected pixel does not depend on which of
    // them lies under the tile here.
    painter.SetShadowColour(kRed);
    painter.SetSize(20, 20);
    EXPECT_TRUE(PixelIs(painter.GetImage(), 10, 10, kRed)) << "a clear tile shows what lies under it";
    wxRemoveFile(file);
    wxRemoveFile(tempFile);
}

TEST(PieceUnder, TheSamePieceOfTheSamePictureIsCutOnce)
{
    PanelPainter painter;
    painter.SetSize(60, 40);
    const wxBitmap& picture = painter.GetBitmap();
    const wxBitmap piece = PieceUnder(picture, wxRect(5, 6, 20, 10));
    EXPECT_TRUE(piece.IsSameAs(PieceUnder(picture, wxRect(5, 6, 20, 10))));
    EXPECT_FALSE(piece.IsSameAs(PieceUnder(picture, wxRect(5, 7, 20, 10))));
    // Only 60 - 50 = 10 columns and 40 - 30 = 10 rows are left from (50,30), so the piece shrinks
    // to them; at x = 70 nothing is left and the bitmap is invalid.
    EXPECT_EQ(PieceUnder(picture, wxRect(50, 30, 20, 20)).GetSize(), wxSize(10, 10)) << "cut to the picture";
    EXPECT_FALSE(PieceUnder(picture, wxRect(70, 0, 5, 5)).IsOk());

    const wxImage image = piece.ConvertToImage();
    const wxImage whole = picture.ConvertToImage();
    // Pixel (3,2) of the piece is pixel (5 + 3, 6 + 2) = (8,8) of the picture.
    EXPECT_TRUE(PixelIs(image, 3, 2, wxColour(whole.GetRed(8, 8), whole.GetGreen(8, 8), whole.GetBlue(8, 8))));
}

}

// Every panel asks for the same theme pictures: a file is decoded once and its
// picture shared, until the file changes.
TEST(LoadThemeBitmap, AFileIsReadOnceUntilItChanges)
{
    const wxString tempFile = wxFileName::CreateTempFileName("button");
    const wxString file = tempFile + ".png";
    WriteTile(file, 2, kRed);
    ThemeRegistry theme;
    theme.SetBitmapFile(file, "button_enabled");

    const wxBitmap first = LoadThemeBitmap(&theme, "button_enabled");
    ASSERT_EQ(first.GetSize(), wxSize(2, 1));
    EXPECT_TRUE(first.IsSameAs(LoadThemeBitmap(&theme, "button_enabled")));

    WriteTile(file, 3, wxColour(0, 0, 255));
    const wxBitmap changed = LoadThemeBitmap(&theme, "button_enabled");
    EXPECT_EQ(changed.GetSize(), wxSize(3, 1));
    // Column 2 exists only in the rewritten, wider picture.
    EXPECT_TRUE(PixelIs(changed.ConvertToImage(), 2, 0, wxColour(0, 0, 255)));

    ASSERT_TRUE(wxRemoveFile(file));
    EXPECT_FALSE(LoadThemeBitmap(&theme, "button_enabled").IsOk()) << "a file read before but deleted since";
    EXPECT_FALSE(LoadThemeBitmap(&theme, "button_disabled").IsOk()) << "a key the theme does not hold";
    // Without a theme the result is an invalid bitmap, as for a missing key or a deleted file.
    EXPECT_FALSE(LoadThemeBitmap(nullptr, "button_enabled").IsOk());
    wxRemoveFile(tempFile);
}
