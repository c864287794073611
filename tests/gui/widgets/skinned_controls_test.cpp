/*
 * Draws the skinned controls and checks their pixels, both on a bitmap through Snapshot and as
 * painted on screen through ScreenPixels. Solid supplies flat pictures in easily separated
 * colours, and InkColumns reduces an image to the span of columns holding dark text, so that
 * alignment and size can be checked without knowing the glyphs. Two tests draw into an SVG file
 * instead, to reach the drawing route that has no graphics context, and read the result as text.
 * Others compare kept fonts, measures and shaped texts with what the toolkit gives when asked
 * directly. The widgets are children of the fixture's frame.
 */
#include "widget_test_support.h"
#include "wxkd_bitmap_button.h"
#include "wxkd_button.h"
#include "wxkd_gauge.h"
#include "wxkd_knob.h"
#include "wxkd_live_paint.h"
#include "wxkd_panel.h"
#include "wxkd_shaped_text.h"
#include "wxkd_static_text.h"

#include <wx/dcsvg.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/graphics.h>

#include <cstring>
#include <functional>
#include <tuple>

namespace {

// Its green of 200 is above the limit of 80 in InkColumns, so this background does not count as
// text.
const wxColour kBackground(0, 200, 0);

wxBitmap Solid(const wxColour& colour, int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// Columns of the snapshot that hold any dark (text) pixel.
std::pair<int, int> InkColumns(const wxImage& image)
{
    // The start values lie beyond both ends, so an image without ink gives first > last: {200, -1}
    // for a width of 200. Callers test for that before they use the span.
    int first = image.GetWidth();
    int last = -1;
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (image.GetRed(x, y) < 80 && image.GetGreen(x, y) < 80) {
                // Blue is not looked at: black and (0,0,200) count as ink, while (200,0,0),
                // (0,200,0) and white do not.
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

using SkinnedControlsTest = WidgetTest;

TEST_F(SkinnedControlsTest, BackgroundBitmapSwitchesToOwnPainting)
{
    auto* panel = new wxKDPanel(m_frame, 301, wxPoint(0, 0), wxSize(50, 20));
    auto* button = new wxKDButton(m_frame, 891, "Scan", wxPoint(0, 30), wxSize(60, 20));
    EXPECT_FALSE(panel->HasBackgroundBitmap());
    // Under the system style the toolkit provides the background. Once a picture is set the style
    // becomes wxBG_STYLE_PAINT, where nothing is erased beforehand and the widget's own painting
    // has to cover its whole area.
    EXPECT_EQ(panel->GetBackgroundStyle(), wxBG_STYLE_SYSTEM);
    EXPECT_EQ(button->GetBackgroundStyle(), wxBG_STYLE_SYSTEM);

    panel->SetBackgroundBitmap(Solid(kBackground, 50, 20));
    button->SetBackgroundBitmap(Solid(kBackground, 60, 20));
    EXPECT_TRUE(panel->HasBackgroundBitmap());
    EXPECT_EQ(panel->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(button->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(panel->GetBackgroundBitmap().GetSize(), wxSize(50, 20));
    EXPECT_EQ(panel->GetBackgroundBitmap().GetSubBitmap(wxRect(5, 5, 10, 10)).GetSize(), wxSize(10, 10));
}

TEST_F(SkinnedControlsTest, ControlsCanBeCreatedByClassName)
{
    for (const char* name : {"wxKDPanel", "wxKDStaticText", "wxKDBitmapButton", "wxKDButton"}) {
        // This runs the default constructor only. Create was not called, so there is no native
        // window yet and a plain delete is enough.
        wxObject* object = wxCreateDynamicObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxWindow))) << name;
        delete object;
    }
}

TEST_F(SkinnedControlsTest, StaticTextFillsItsBackgroundColourWithoutABitmap)
{
    auto* text = new wxKDStaticText(m_frame, wxID_ANY, "Smooth", wxPoint(0, 0), wxSize(80, 16),
                                    wxST_NO_AUTORESIZE);
    text->SetBackgroundColour(wxColour(0, 0, 200));
    text->SetForegroundColour(*wxWHITE);
    // The top right corner is probed because the left-aligned text does not reach it;
    // wxST_NO_AUTORESIZE keeps the width at 80 whatever the label needs.
    EXPECT_TRUE(PixelIs(Snapshot(*text), 79, 0, wxColour(0, 0, 200)));

    text->SetBackgroundBitmap(wxBitmap());
    EXPECT_TRUE(PixelIs(Snapshot(*text), 79, 0, wxColour(0, 0, 200))) << "an empty bitmap falls back";

    text->SetBackgroundBitmap(Solid(kBackground, 80, 16));
    EXPECT_TRUE(PixelIs(Snapshot(*text), 79, 0, kBackground));
}

TEST_F(SkinnedControlsTest, PaintedOnScreenStaticTextShowsItsBackgroundColourOrBitmap)
{
    // The empty label leaves the probed centre pixel free of glyphs.
    auto* plain = new wxKDStaticText(m_frame, wxID_ANY, "", wxPoint(0, 0), wxSize(60, 16),
                                     wxST_NO_AUTORESIZE);
    plain->SetBackgroundColour(wxColour(0, 0, 200));
    auto* skinned = new wxKDStaticText(m_frame, wxID_ANY, "", wxPoint(0, 20), wxSize(60, 16),
                                       wxST_NO_AUTORESIZE);
    skinned->SetBackgroundBitmap(Solid(kBackground, 60, 16));
    const wxImage plainPixels = ScreenPixels(plain);
    ASSERT_TRUE(plainPixels.IsOk());
    EXPECT_TRUE(PixelIs(plainPixels, 30, 8, wxColour(0, 0, 200)));
    EXPECT_TRUE(PixelIs(ScreenPixels(skinned), 30, 8, kBackground));
}

TEST_F(SkinnedControlsTest, StaticTextCreatedByNamePaintsLikeOneBuiltDirectly)
{
    auto* text = wxDynamicCast(wxCreateDynamicObject("wxKDStaticText"), wxKDStaticText);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->Create(m_frame, wxID_ANY, "", wxPoint(0, 0), wxSize(60, 16), wxST_NO_AUTORESIZE));
    // A static text paints itself from its creation on, before it has a picture, unlike the panel
    // and the button, which switch when they get one. Two-step creation has to set this style as
    // the direct constructor does.
    EXPECT_EQ(text->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    text->SetBackgroundBitmap(Solid(kBackground, 60, 16));
    const wxImage pixels = ScreenPixels(text);
    ASSERT_TRUE(pixels.IsOk());
    EXPECT_TRUE(PixelIs(pixels, 30, 8, kBackground));
}

TEST_F(SkinnedControlsTest, PaintedOnScreenEachWidgetShowsItsOwnDrawing)
{
    auto* bare = new wxKDPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(40, 40));
    bare->SetBackgroundColour(wxColour(10, 20, 30));
    auto* panel = new wxKDPanel(m_frame, wxID_ANY, wxPoint(50, 0), wxSize(40, 40));
    panel->SetBackgroundBitmap(Solid(kBackground, 40, 40));
    // Without a picture of its own the button shows nothing but its background.
    auto* button = new wxKDBitmapButton(m_frame, wxID_ANY, wxNullBitmap, wxPoint(100, 0), wxSize(15, 15));
    button->SetBackgroundBitmap(Solid(kBackground, 15, 15));
    auto* knob = new wxkdKnob(m_frame, wxID_ANY, 0, 127, static_cast<std::uint32_t>(-1), 240.0, 300.0, 127,
                              *wxRED, false, false, 0, 0, *wxRED, *wxWHITE, wxPoint(0, 50), wxSize(54, 54));
    knob->SetDrawMode(wxkdKnob::DRAW_VECTOR);
    auto* gauge = new wxkdGauge(m_frame, wxID_ANY, 0, 255, 0, wxPoint(60, 50), wxSize(20, 100));

    EXPECT_TRUE(PixelIs(ScreenPixels(bare), 20, 20, wxColour(10, 20, 30)))
        << "a panel without a picture shows the system background in its colour";
    EXPECT_TRUE(PixelIs(ScreenPixels(panel), 20, 20, kBackground));
    EXPECT_TRUE(PixelIs(ScreenPixels(button), 7, 7, kBackground));
    // Column 27 is the middle of the 54 pixel wide knob, and row 9 lies near its top edge.
    EXPECT_TRUE(PixelIs(ScreenPixels(knob), 27, 9, wxColour(255, 153, 0), 8)) << "value arc at the top";
    // (51,253,155) is 0x33, 0xFD, 0x9B, the colour that a later test sets as the first one; here
    // the gauge shows it without any colour having been set.
    EXPECT_TRUE(PixelIs(ScreenPixels(gauge), 10, 50, wxColour(51, 253, 155)));
}

// On screen a label draws straight on the toolkit's surface, on a bitmap
// through the device context's: the text lands in the same columns, for the
// first text and for one taken later as a live value.
TEST_F(SkinnedControlsTest, PaintedOnScreenALabelsTextLiesWhereItDrawsItOnABitmap)
{
    auto* text = new wxKDStaticText(m_frame, wxID_ANY, "", wxPoint(0, 0), wxSize(60, 16),
                                    wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL);
    text->SetBackgroundBitmap(Solid(*wxWHITE, 60, 16));
    text->SetForegroundColour(*wxBLACK);
    // The two texts differ in width, so the centred start moves between them: a position kept from
    // "1" would put "255" in the wrong columns.
    for (const char* value : {"1", "255"}) {
        text->SetLabelUnpainted(value);
        const wxImage screen = ScreenPixels(text);
        ASSERT_TRUE(screen.IsOk());
        const auto drawn = InkColumns(Snapshot(*text));
        // Two empty images would both give {60, -1} and compare equal, so the ink has to be
        // established first.
        ASSERT_LE(drawn.first, drawn.second) << value << ": some text drawn";
        EXPECT_EQ(InkColumns(screen), drawn) << value;
    }
}

// A device context with no cairo context behind it, as an SVG file's, gets
// the gauge's bands and the label's background and text through its own
// drawing calls.
TEST_F(SkinnedControlsTest, WithoutACairoContextGaugeAndLabelDrawThroughTheDeviceContext)
{
    // A value of 128 out of 255 splits the gauge near its middle, so that both band colours appear
    // in the file.
    auto* gauge = new wxkdGauge(m_frame, wxID_ANY, 0, 255, 128, wxPoint(0, 0), wxSize(20, 100));
    gauge->SetFirstColour(wxColour(0x33, 0xFD, 0x9B));
    gauge->SetSecondColour(wxColour(0x8D, 0xB0, 0x88));
    auto* text = new wxKDStaticText(m_frame, wxID_ANY, "Depth", wxPoint(30, 0), wxSize(60, 16),
                                    wxST_NO_AUTORESIZE);
    text->SetBackgroundColour(wxColour(0x12, 0x34, 0xC8));
    const wxString file = wxFileName::CreateTempFileName("widgets");
    {
        // The file is complete only when the device context is destroyed, so the block must end
        // before the file is read.
        wxSVGFileDC dc(file, 100, 100);
        // With a graphics context present the widgets could take their other route, and the test
        // would say nothing about this one.
        ASSERT_EQ(dc.GetGraphicsContext(), nullptr);
        gauge->Draw(dc);
        text->Draw(dc);
    }
    wxString svg;
    ASSERT_TRUE(wxFFile(file).ReadAll(&svg));
    wxRemoveFile(file);
    // Upper case makes the search independent of how the hex digits are written; the label "Depth"
    // is therefore looked for as DEPTH.
    svg.MakeUpper();
    for (const char* expected : {"#000000", "#33FD9B", "#8DB088", "#1234C8", ">DEPTH<"})
        EXPECT_TRUE(svg.Contains(expected)) << expected;
}

// So does a smoothed ellipse, outlined and filled in its colour or outlined only.
TEST_F(SkinnedControlsTest, WithoutACairoContextAnEllipseIsDrawnThroughTheDeviceContext)
{
    const wxString file = wxFileName::CreateTempFileName("widgets");
    {
        wxSVGFileDC dc(file, 100, 100);
        wxkdLivePaint paint(dc);
        // The rectangle starts at 10 and is 20 wide, which gives the centre 10 + 20 / 2 = 20 and
        // the radius 10 searched for below; the second one starts at 40 and has its centre at 50.
        paint.DrawEllipse(wxRect2DDouble(10, 10, 20, 20), wxColour(0x12, 0xAB, 0x34), true);
        paint.DrawEllipse(wxRect2DDouble(40, 10, 20, 20), wxColour(0x56, 0x78, 0xCD), false);
    }
    wxString svg;
    ASSERT_TRUE(wxFFile(file).ReadAll(&svg));
    wxRemoveFile(file);
    svg.MakeUpper();
    // Each ellipse follows the style group it is drawn with.
    const int filled = svg.Find("CX=\"20.00\" CY=\"20.00\" RX=\"10.00\"");
    const int outlined = svg.Find("CX=\"50.00\" CY=\"20.00\" RX=\"10.00\"");
    // Both positions must be valid before they are used to cut the text in front of them.
    ASSERT_NE(filled, wxNOT_FOUND) << svg;
    ASSERT_NE(outlined, wxNOT_FOUND) << svg;
    // Takes the text before the ellipse and searches backwards, so it finds the nearest group
    // opened ahead of it and not that of an earlier shape.
    const auto styleBefore = [&svg](int at) {
        const std::string before = svg.Left(at).ToStdString();
        return wxString(before.substr(before.rfind("<G STYLE")));
    };
    const wxString filledStyle = styleBefore(filled);
    const wxString outlinedStyle = styleBefore(outlined);
    EXPECT_TRUE(filledStyle.Contains("FILL:#12AB34; FILL-OPACITY:1.00")) << filledStyle;
    EXPECT_TRUE(filledStyle.Contains("STROKE:#12AB34")) << filledStyle;
    // An outline alone is still written with a fill, but with an opacity of zero.
    EXPECT_TRUE(outlinedStyle.Contains("FILL-OPACITY:0.0;")) << outlinedStyle;
    EXPECT_TRUE(outlinedStyle.Contains("STROKE:#5678CD")) << outlinedStyle;
}

TEST_F(SkinnedControlsTest, BitmapButtonCreatedByNamePaintsLikeOneBuiltDirectly)
{
    auto* button = wxDynamicCast(wxCreateDynamicObject("wxKDBitmapButton"), wxKDBitmapButton);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Create(m_frame, wxID_ANY, Solid(wxColour(200, 0, 0), 5, 5), wxPoint(0, 0),
                               wxSize(15, 15)));
    // The size given to Create wins over the 5 x 5 picture.
    EXPECT_EQ(button->GetSize(), wxSize(15, 15));
    button->SetBackgroundBitmap(Solid(kBackground, 15, 15));
    const wxImage pixels = ScreenPixels(button);
    ASSERT_TRUE(pixels.IsOk());
    // The picture sits in the top left corner: centred in 15 x 15 it would cover 5 to 9 and (7,7)
    // would be red instead of background.
    EXPECT_TRUE(PixelIs(pixels, 2, 2, wxColour(200, 0, 0)));
    for (const wxPoint& at : {wxPoint(0, 14), wxPoint(14, 0), wxPoint(14, 14), wxPoint(7, 7)})
        EXPECT_TRUE(PixelIs(pixels, at.x, at.y, kBackground)) << "no border around the picture";
}

TEST_F(SkinnedControlsTest, StaticTextAlignsItsLabelByStyle)
{
    // The flags tell whether ink starts in columns 0 to 99 and whether it reaches column 100 or
    // beyond. Centred text crosses the middle of the 200 pixel label, so both are set for it.
    struct Case { long align; bool inLeftHalf; bool inRightHalf; };
    const Case cases[] = {{wxALIGN_LEFT, true, false}, {wxALIGN_RIGHT, false, true},
                          {wxALIGN_CENTRE_HORIZONTAL, true, true}};
    for (const Case& c : cases) {
        auto* text = new wxKDStaticText(m_frame, wxID_ANY, "Depth", wxPoint(0, 0), wxSize(200, 16),
                                        wxST_NO_AUTORESIZE | c.align);
        text->SetBackgroundBitmap(Solid(*wxWHITE, 200, 16));
        text->SetForegroundColour(*wxBLACK);
        const auto [first, last] = InkColumns(Snapshot(*text));
        ASSERT_LE(first, last) << "some text drawn";
        EXPECT_EQ(first < 100, c.inLeftHalf) << c.align;
        EXPECT_EQ(last >= 100, c.inRightHalf) << c.align;
        if (c.align == wxALIGN_RIGHT) {
            // The flags would accept text just right of the middle as well; this asks for ink
            // within the last ten columns.
            EXPECT_GE(last, 190);
        }
        // The next case puts its label at the same place, so this one goes first.
        text->Destroy();
    }
}

// A label keeps the graphics font it draws with until its font or colour
// changes: each change shows at the next paint.
TEST_F(SkinnedControlsTest, StaticTextDrawsInItsNewColourAndFont)
{
    auto* text = new wxKDStaticText(m_frame, wxID_ANY, "88", wxPoint(0, 0), wxSize(200, 30),
                                    wxST_NO_AUTORESIZE | wxALIGN_LEFT);
    text->SetBackgroundBitmap(Solid(*wxWHITE, 200, 30));
    text->SetForegroundColour(*wxBLACK);
    const auto [first, last] = InkColumns(Snapshot(*text));
    ASSERT_LT(first, last);

    wxFont larger = text->GetFont();
    larger.SetPointSize(larger.GetPointSize() * 2);
    text->SetFont(larger);
    const auto [largerFirst, largerLast] = InkColumns(Snapshot(*text));
    // Doubling the size does not double the span exactly, as glyph widths are rounded, so growth
    // by more than half is asked for: a span of 12 has to exceed 18.
    EXPECT_GT(largerLast - largerFirst, (last - first) * 3 / 2);

    text->SetForegroundColour(wxColour(220, 0, 0));
    const wxImage red = Snapshot(*text);
    // The new red of 220 is above the ink limit, so any column found here would be left over from
    // the black text.
    EXPECT_EQ(InkColumns(red).second, -1) << "no black ink is left";
    // A label that drew nothing would also pass the check above, so the red pixels are counted.
    // The limits leave out white and the paler smoothed edges.
    int redPixels = 0;
    for (int x = 0; x < red.GetWidth(); ++x)
        for (int y = 0; y < red.GetHeight(); ++y)
            redPixels += red.GetRed(x, y) > 150 && red.GetGreen(x, y) < 80;
    EXPECT_GT(redPixels, 10);
    text->Destroy();
}

// A centred value label measures each text once; a new font measures again.
TEST_F(SkinnedControlsTest, StaticTextCentresEachTextAgainAfterAFontChange)
{
    auto* text = new wxKDStaticText(m_frame, wxID_ANY, "88", wxPoint(0, 0), wxSize(200, 30),
                                    wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL);
    text->SetBackgroundBitmap(Solid(*wxWHITE, 200, 30));
    text->SetForegroundColour(*wxBLACK);
    const auto centreOf = [text] {
        const auto [first, last] = InkColumns(Snapshot(*text));
        return (first + last) / 2;
    };
    const int narrow = centreOf();
    // A width kept from "88" would shift the longer text: if the two measured 14 and 42 pixels, it
    // would start at 93 and have its centre at 114 instead of 100.
    text->SetLabel("888888");
    EXPECT_NEAR(centreOf(), narrow, 2) << "a longer text stays centred";
    // The label returns to a text that was measured before, so only the font differs; a measure
    // looked up by text alone would now be stale.
    text->SetLabel("88");
    wxFont larger = text->GetFont();
    larger.SetPointSize(larger.GetPointSize() * 2);
    text->SetFont(larger);
    EXPECT_NEAR(centreOf(), narrow, 2) << "the larger text is measured anew";
    text->Destroy();
}

// A value label measures with its kept graphics font; the size must be the one
// the device context gives, or aligned texts would move by a pixel.
TEST_F(SkinnedControlsTest, LabelExtentIsTheDeviceContextsMeasure)
{
    auto* text = new wxKDStaticText(m_frame, wxID_ANY, "", wxPoint(0, 0), wxSize(200, 30));
    wxBitmap target(200, 30);
    wxMemoryDC dc(target);
    ASSERT_NE(dc.GetGraphicsContext(), nullptr);
    // One cache serves all sizes and weights below, so it has to notice each change of font.
    wxKDLabelFontCache fonts;
    for (const double points : {7.0, 8.5, 9.0, 11.25, 15.0}) {
        for (const wxFontWeight weight : {wxFONTWEIGHT_NORMAL, wxFONTWEIGHT_BOLD}) {
            wxFont font = text->GetFont();
            font.SetFractionalPointSize(points);
            font.SetWeight(weight);
            text->SetFont(font);
            for (const char* line : {"0", "127", "-8192", "Depth", "Wg|"}) {
                dc.SetFont(font);
                const wxSize expected = dc.GetTextExtent(line);
                // Takes the font off the device context again, so the label's measure cannot lean
                // on the one just selected for the expected size.
                dc.SetFont(wxNullFont);
                EXPECT_EQ(wxKDLabelExtent(dc, *text, line, fonts), expected) << points << " " << line;
            }
        }
    }
    text->Destroy();
}

// A text shaped once is drawn again, at other places, in other colours and on
// other surfaces, moved or not, with the very pixels of the graphics context's
// own DrawText; a surface drawn at another scale has it shaped anew.
TEST_F(SkinnedControlsTest, AShapedTextDrawsThePixelsOfDrawText)
{
    // Both the expected and the tested drawing go through this function, so surface, background
    // and transformation are identical and only the text call differs.
    const auto render = [](double shift, double scale, const std::function<void(wxGraphicsContext&)>& draw) {
        wxBitmap target(120, 40);
        {
            wxMemoryDC dc(target);
            // A new bitmap has undefined contents; without the clearing the comparison of all
            // bytes would also compare leftovers.
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            wxGraphicsContext& graphics = *dc.GetGraphicsContext();
            // The shift is applied unscaled, so x lands at shift + scale * x: 9 + 3 = 12 in the
            // third case and 2 * 5 = 10 in the fourth. Downwards half the shift is used, which for
            // 9 is 4.5, a place between two pixels.
            graphics.Translate(shift, shift / 2);
            graphics.Scale(scale, scale);
            draw(graphics);
        }
        // The inner block has ended, so the memory context has let go of the bitmap before it is
        // converted.
        return target.ConvertToImage();
    };
    wxFont font = m_frame->GetFont();
    for (const double points : {8.0, 11.5}) {
        font.SetFractionalPointSize(points);
        for (const char* line : {"127", "-8192", "Wg|"}) {
            // Kept across the cases below, so the later ones meet a text that is already shaped.
            // Scale 2 comes next to last, so the last case also checks the way back to scale 1.
            wxKDShapedText shaped;
            for (const auto& [colour, x, shift, scale] :
                 {std::tuple{*wxBLACK, 3.0, 0.0, 1.0}, {wxColour(200, 30, 90), 17.0, 0.0, 1.0},
                  {*wxBLACK, 3.0, 9.0, 1.0}, {*wxBLUE, 5.0, 0.0, 2.0}, {*wxBLACK, 3.0, 4.0, 1.0}}) {
                const wxImage expected = render(shift, scale, [&](wxGraphicsContext& graphics) {
                    graphics.SetFont(font, colour);
                    graphics.DrawText(line, x, 4);
                });
                const wxImage drawn = render(shift, scale, [&](wxGraphicsContext& graphics) {
                    EXPECT_TRUE(shaped.Draw(graphics, font, colour, line, x, 4));
                });
                ASSERT_TRUE(expected.IsOk() && drawn.IsOk());
                // The whole RGB buffer of 120 * 40 pixels at three bytes each, 14400 bytes, is
                // compared without any tolerance.
                EXPECT_EQ(0, std::memcmp(expected.GetData(), drawn.GetData(), 120 * 40 * 3))
                    << points << " pt " << line << " at " << x << " shift " << shift << " scale " << scale;
            }
        }
    }
}

TEST_F(SkinnedControlsTest, BitmapButtonDrawsBackgroundThenPictureWithItsMask)
{
    wxBitmap picture = Solid(wxColour(200, 0, 0), 15, 15);
    wxImage masked = picture.ConvertToImage();
    // The left five columns get the mask colour and so become transparent: column 2 shows the
    // background and column 10 the picture.
    masked.SetRGB(wxRect(0, 0, 5, 15), 1, 2, 3);
    masked.SetMaskColour(1, 2, 3);
    auto* button = new wxKDBitmapButton(m_frame, 304, wxBitmap(masked), wxPoint(0, 0), wxSize(15, 15));
    button->SetBackgroundBitmap(Solid(kBackground, 15, 15));
    EXPECT_TRUE(button->GetLabel().empty());
    // Drawn on a bitmap and painted on screen.
    for (const wxImage& drawn : {Snapshot(*button), ScreenPixels(button)}) {
        ASSERT_TRUE(drawn.IsOk());
        EXPECT_TRUE(PixelIs(drawn, 2, 7, kBackground)) << "masked part shows the background";
        EXPECT_TRUE(PixelIs(drawn, 10, 7, wxColour(200, 0, 0)));
    }

    button->SetBitmapLabel(wxBitmap());
    const wxImage image = Snapshot(*button);
    EXPECT_TRUE(PixelIs(image, 10, 7, kBackground)) << "an invalid picture draws only the background";
}

TEST_F(SkinnedControlsTest, BitmapButtonDrawsItsLabelOverThePictureAlignedByStyle)
{
    auto* button = new wxKDBitmapButton(m_frame, wxID_ANY, Solid(wxColour(200, 0, 0), 10, 16),
                                        wxPoint(0, 0), wxSize(120, 16), wxALIGN_RIGHT);
    button->SetBackgroundBitmap(Solid(*wxWHITE, 120, 16));
    button->SetForegroundColour(*wxBLACK);
    // Neither the red picture nor the white background counts as ink, so any column found would
    // come from text.
    EXPECT_EQ(InkColumns(Snapshot(*button)).second, -1) << "no label, no text";

    button->SetLabel("Solo");
    const wxImage image = Snapshot(*button);
    const auto [first, last] = InkColumns(image);
    ASSERT_LE(first, last) << "the label is drawn";
    // The button is 120 wide: the text has to start in its right half and, by the next check, to
    // reach its last ten columns.
    EXPECT_GE(first, 60) << "right-aligned";
    EXPECT_GE(last, 110);
    EXPECT_TRUE(PixelIs(image, 5, 8, wxColour(200, 0, 0))) << "the picture stays under the label";
    EXPECT_EQ(InkColumns(ScreenPixels(button)), InkColumns(image)) << "painted on screen as drawn on a bitmap";
}

TEST_F(SkinnedControlsTest, BitmapButtonClickSendsButtonEventAndKeepsItsPicture)
{
    // Recording has to start before the first click, as the counts below include each button event
    // from here on.
    Record(wxEVT_BUTTON);
    auto* button = new wxKDBitmapButton(m_frame, 306, Solid(wxColour(200, 0, 0), 15, 15),
                                        wxPoint(0, 0), wxSize(15, 15));
    button->SetBitmapPressed(Solid(wxColour(0, 0, 200), 15, 15));
    // A pressed picture is set in blue, and the snapshot is taken while the button is held: the
    // normal red one must still be drawn.
    SendMouse(button, wxEVT_LEFT_DOWN, 7, 7, kLeftHeld);
    EXPECT_TRUE(PixelIs(Snapshot(*button), 7, 7, wxColour(200, 0, 0))) << "pressed looks the same";
    SendMouse(button, wxEVT_LEFT_UP, 7, 7);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].id, 306);
    EXPECT_EQ(m_events[0].source, button);

    SendMouse(button, wxEVT_LEFT_DOWN, 7, 7, kLeftHeld);
    // Column 40 is beyond the 15 pixel wide button, so this release completes no click and the
    // count stays at 1.
    SendMouse(button, wxEVT_LEFT_UP, 40, 7);
    EXPECT_EQ(m_events.size(), 1u) << "released outside: no click";
    // The keyboard takes the same way to a button event, which raises the count to 2.
    SendKey(button, WXK_SPACE);
    EXPECT_EQ(m_events.size(), 2u);
}

}
