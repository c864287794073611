#include "panel_painter.h"
#include "widget_test_support.h"

#include <wx/filename.h>

namespace {

const wxColour kGrey(127, 127, 127);
const wxColour kRed(255, 0, 0);

TEST(PanelPainter, DefaultsWithoutATileShowBackgroundAndShadowOnly)
{
    PanelPainter painter;
    painter.SetSize(20, 20);
    const wxImage image = painter.GetImage();
    ASSERT_EQ(image.GetSize(), wxSize(20, 20));
    EXPECT_TRUE(PixelIs(image, 0, 0, kGrey));
    EXPECT_TRUE(PixelIs(image, 3, 3, kGrey)) << "inside the box, outside the shadow: no tile";
    EXPECT_TRUE(PixelIs(image, 12, 12, *wxBLACK)) << "shadow box";
    EXPECT_TRUE(PixelIs(image, 19, 19, kGrey));
    EXPECT_EQ(painter.GetBitmap().GetSize(), wxSize(20, 20));
}

TEST(PanelPainter, FailedTileResetsSoTheNextSizeBuildsWithoutTiles)
{
    PanelPainter painter;
    ASSERT_TRUE(painter.SetTileColour(kRed, 4, 4));
    painter.SetBackgroundColour(wxColour(0, 0, 255));
    EXPECT_FALSE(painter.SetTileFile("/nonexistent/default_tile.png"));
    EXPECT_FALSE(painter.GetBitmap().IsOk()) << "size 0 after the reset: nothing built";

    painter.SetSize(265, 150);
    const wxImage image = painter.GetImage();
    ASSERT_EQ(image.GetSize(), wxSize(265, 150));
    EXPECT_TRUE(PixelIs(image, 0, 0, kGrey)) << "colours back to the defaults";
    EXPECT_TRUE(PixelIs(image, 130, 75, *wxBLACK)) << "shadow, no tile";
}

TEST(PanelPainter, BuildsOnceUntilASettingChanges)
{
    PanelPainter painter;
    painter.SetSize(40, 30);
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
    painter.SetSize(0, 30);
    EXPECT_TRUE(painter.GetBitmap().IsSameAs(built));
}

TEST(PanelPainter, SquareShapeGivesAPlainBoxInsideAOnePixelMargin)
{
    PanelPainter painter;
    ASSERT_TRUE(painter.SetTileColour(kRed, 8, 8));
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
    const wxString tempFile = wxFileName::CreateTempFileName("tile");
    const wxString file = tempFile + ".png";
    ASSERT_TRUE(tile.SaveFile(file, wxBITMAP_TYPE_PNG));

    PanelPainter painter;
    ASSERT_TRUE(painter.SetTileFile(file));
    painter.SetBorderColour(wxColour(255, 255, 0));
    painter.SetSize(60, 40);
    const wxImage image = painter.GetImage();
    EXPECT_TRUE(PixelIs(image, 20, 20, kRed));
    EXPECT_TRUE(PixelIs(image, 21, 20, wxColour(0, 0, 255)));
    EXPECT_TRUE(PixelIs(image, 30, 1, wxColour(255, 255, 0))) << "border on the box edge";
    wxRemoveFile(file);
    wxRemoveFile(tempFile);
}

}
