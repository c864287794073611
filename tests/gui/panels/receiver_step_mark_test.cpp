// The step mark in a module header is a smoothed ring while the receiver's copy
// of the module is unknown and a dot once it is in step. On screen it looks as
// a graphics context draws that ring and that dot, over the mark's background
// picture or, without one, over its parent's colour. The screen and a bitmap
// smooth edges a little differently: a few levels apart is alike.
#include "receiver_step_mark.h"
#include "widget_test_support.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/panel.h>


namespace {

const wxColour kInStep(0, 90, 200);
const wxColour kUnknown(200, 40, 0);
const wxColour kParentColour(235, 240, 225);

// A striped picture, so that a mark drawn without its background shows.
wxBitmap StripedPicture(const wxSize& size)
{
    wxImage image(size);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            image.SetRGB(x, y, (x + y) % 2 ? 250 : 120, 180, (x * 40) % 256);
    return wxBitmap(image, 24);
}

// The ring or dot as a graphics context draws it on `under`.
wxImage DrawnByGraphicsContext(const wxBitmap& under, const wxColour& colour, bool filled)
{
    wxBitmap bitmap(under.GetSize(), 24);
    {
        wxMemoryDC memory(bitmap);
        memory.DrawBitmap(under, 0, 0);
        wxGCDC dc(memory);
        wxGraphicsContext* gc = dc.GetGraphicsContext();
        gc->SetPen(wxPen(colour, 1));
        gc->SetBrush(filled ? wxBrush(colour) : *wxTRANSPARENT_BRUSH);
        gc->DrawEllipse(0.5, 0.5, under.GetWidth() - 1.0, under.GetHeight() - 1.0);
    }
    return bitmap.ConvertToImage();
}

wxBitmap PlainPicture(const wxSize& size, const wxColour& colour)
{
    wxImage image(size);
    image.SetRGB(wxRect(size), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image, 24);
}

constexpr int kSmoothingTolerance = 16;

int PixelsApart(const wxImage& shown, const wxImage& expected)
{
    if (!shown.IsOk() || shown.GetSize() != expected.GetSize())
        return -1;
    int apart = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x)
            if (!PixelIs(shown, x, y, wxColour(expected.GetRed(x, y), expected.GetGreen(x, y), expected.GetBlue(x, y)),
                         kSmoothingTolerance))
                ++apart;
    return apart;
}

class ReceiverStepMarkTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        m_parent = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 100));
        m_parent->SetBackgroundColour(kParentColour);
    }

    KDGYReceiverStepMark* NewMark(const wxRect& area)
    {
        return new KDGYReceiverStepMark(m_parent, wxID_ANY, area, kInStep, kUnknown);
    }

    wxPanel* m_parent = nullptr;
};

TEST_F(ReceiverStepMarkTest, ShowsARingWhileUnknownAndADotInStepAsAGraphicsContextDrawsThem)
{
    struct Case {
        const char* what;
        wxSize size;
        bool picture;
        bool inStep;
    };
    const Case cases[] = {
        {"header size, picture, unknown", wxSize(7, 7), true, false},
        {"header size, picture, in step", wxSize(7, 7), true, true},
        {"larger, parent colour, unknown", wxSize(14, 14), false, false},
        {"larger, parent colour, in step", wxSize(14, 14), false, true},
    };
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KDGYReceiverStepMark* mark = NewMark(wxRect(wxPoint(x, 10), c.size));
        x += 30;
        const wxBitmap under = c.picture ? StripedPicture(c.size) : PlainPicture(c.size, kParentColour);
        if (c.picture)
            mark->SetBackgroundBitmap(under);
        mark->vShowInStep(c.inStep);

        const wxColour& colour = c.inStep ? kInStep : kUnknown;
        const wxImage shown = ScreenPixels(mark);
        ASSERT_TRUE(shown.IsOk()) << "the screen could not be read";
        EXPECT_EQ(PixelsApart(shown, DrawnByGraphicsContext(under, colour, c.inStep)), 0);

        // The reference itself: the centre is filled only in step, the corner
        // shows what lies under the mark.
        const wxPoint centre(c.size.x / 2, c.size.y / 2);
        if (c.inStep)
            EXPECT_TRUE(PixelIs(shown, centre.x, centre.y, colour));
        else
            EXPECT_FALSE(PixelIs(shown, centre.x, centre.y, colour, 60));
        const wxImage underPixels = under.ConvertToImage();
        EXPECT_TRUE(PixelIs(shown, 0, 0, wxColour(underPixels.GetRed(0, 0), underPixels.GetGreen(0, 0),
                                                  underPixels.GetBlue(0, 0))));
    }
}

} // namespace
