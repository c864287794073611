/*
 * Exercises wxkdGauge from the outside, through the pixels of a snapshot, the values it returns
 * and the change events it sends. Tests build a gauge on m_frame with one value or, by way of
 * MakeBand, with two, then feed it mouse, wheel and key input or call its setters. The fixture
 * gathers the events in m_events, and ExpectEvents compares that list and empties it, so a second
 * call in one test sees just what came in between.
 */
#include "widget_test_support.h"
#include "wxkd_gauge.h"

namespace {

// No test passes these three to a gauge, so they must equal the colours it starts with. The first
// lies above the value, the second below it; with two values the second fills the band between
// them and the third lies below the band.
const wxColour kFirst(51, 253, 155);
const wxColour kSecond(141, 176, 136);
const wxColour kThird(55, 176, 22);

class GaugeTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Moves of the first and of the second value arrive as different event types, so both are
        // recorded; the tests tell by the type which value moved.
        Record(wxEVT_GAUGE_VALUE);
        Record(wxEVT_GAUGE_SECOND_VALUE);
    }

    wxkdGauge* MakeGauge(int min, int max, int value, wxSize size)
    {
        return new wxkdGauge(m_frame, 1249, min, max, value, wxPoint(10, 10), size);
    }

    // The range gauge of a continuous MIDI module, 128 pixels high so that a
    // click at row y asks for the value 128 - y.
    wxkdGauge* MakeBand(int first, int second)
    {
        // Two-value mode comes first, then the first value before the second, because the second
        // is held at or below the first. Callers therefore pass a first value that is not less
        // than the second.
        wxkdGauge* gauge = MakeGauge(0, 127, 63, wxSize(20, 128));
        gauge->SetTwoValues(true);
        gauge->SetValue(first);
        gauge->SetSecondValue(second);
        return gauge;
    }

    void ExpectEvents(std::initializer_list<std::pair<wxEventType, int>> expected)
    {
        // On a wrong count this returns from the helper at once, which keeps the indexing below
        // within m_events. The calling test still runs on, with the list not cleared.
        ASSERT_EQ(m_events.size(), expected.size());
        size_t i = 0;
        for (const auto& [type, value] : expected) {
            EXPECT_EQ(m_events[i].type, type) << i;
            EXPECT_EQ(m_events[i].value, value) << i;
            EXPECT_EQ(m_events[i].id, 1249);
            ++i;
        }
        m_events.clear();
    }
};

TEST_F(GaugeTest, FilledPartEndsAtTheRowOfTheValue)
{
    // Vertical, 0 to 255, 100 pixels high: rows above y1 in the first colour,
    // the outline on both sides of y1, the second colour below.
    struct Case { int value; int y1; };
    // Value 30 gives y1 = 88: row 86 has the first colour, 87 and 88 are black, 89 has the second.
    // The guards below drop rows that do not exist or belong to the outer outline: at 255 nothing
    // is above row 0, and at 0 nothing is below row 99.
    const Case cases[] = {{255, 0}, {0, 99}, {30, 88}};
    for (const Case& c : cases) {
        wxkdGauge* gauge = MakeGauge(0, 255, c.value, wxSize(20, 100));
        const wxImage image = Snapshot(*gauge);
        if (c.y1 >= 3) {
            EXPECT_TRUE(PixelIs(image, 10, c.y1 - 2, kFirst)) << c.value;
        }
        if (c.y1 >= 1) {
            EXPECT_TRUE(PixelIs(image, 10, c.y1 - 1, *wxBLACK)) << c.value;
        }
        EXPECT_TRUE(PixelIs(image, 10, c.y1, *wxBLACK)) << c.value;
        if (c.y1 + 1 < 99) {
            EXPECT_TRUE(PixelIs(image, 10, c.y1 + 1, kSecond)) << c.value;
        }
        EXPECT_TRUE(PixelIs(image, 0, 50, *wxBLACK)) << "outline down the side";
        gauge->Destroy();
    }
}

TEST_F(GaugeTest, HorizontalBarIsTheVerticalOneTurnedClockwise)
{
    wxkdGauge* gauge = MakeGauge(0, 255, 30, wxSize(100, 10));
    gauge->SetHorizontal(true);
    const wxImage image = Snapshot(*gauge);
    EXPECT_TRUE(PixelIs(image, 5, 5, kSecond)) << "filled from the left";
    EXPECT_TRUE(PixelIs(image, 50, 5, kFirst)) << "empty towards the maximum on the right";
    // The same value and length as the vertical case with y1 = 88; turned clockwise, the bottom
    // becomes the left side, so that row becomes column 99 - 88 = 11.
    EXPECT_TRUE(PixelIs(image, 11, 5, *wxBLACK)) << "edge of the filled part";
}

TEST_F(GaugeTest, InactiveGaugeIsDrawnInGreys)
{
    // Values 100 and 40 put the edges of the band near rows 28 and 88, so rows 10, 60 and 110 fall
    // well inside the three parts. Each expected grey is the mean of the channels of the active
    // colour, for example (51 + 253 + 155) / 3 = 153 for the first; the black outline turns to
    // 127.
    wxkdGauge* gauge = MakeBand(100, 40);
    gauge->SetActive(false);
    const wxImage image = Snapshot(*gauge);
    EXPECT_TRUE(PixelIs(image, 10, 10, wxColour(153, 153, 153))) << "above the band";
    EXPECT_TRUE(PixelIs(image, 10, 60, wxColour(151, 151, 151))) << "the band";
    EXPECT_TRUE(PixelIs(image, 10, 110, wxColour(84, 84, 84))) << "below the band";
    EXPECT_TRUE(PixelIs(image, 0, 60, wxColour(127, 127, 127))) << "outline";

    gauge->SetActive(true);
    const wxImage active = Snapshot(*gauge);
    EXPECT_TRUE(PixelIs(active, 10, 10, kFirst));
    EXPECT_TRUE(PixelIs(active, 10, 60, kSecond));
    EXPECT_TRUE(PixelIs(active, 10, 110, kThird));
}

TEST_F(GaugeTest, InvalidColourKeepsTheOldOne)
{
    // At value 0 nearly the whole bar shows the first colour, so row 50 would reveal a change made
    // by the invalid colour.
    wxkdGauge* gauge = MakeGauge(0, 255, 0, wxSize(20, 100));
    gauge->SetFirstColour(wxNullColour);
    gauge->SetSecondColour(wxColour(10, 20, 30));
    const wxImage image = Snapshot(*gauge);
    EXPECT_TRUE(PixelIs(image, 10, 50, kFirst));
    EXPECT_TRUE(PixelIs(image, 0, 99, *wxBLACK));
}

TEST_F(GaugeTest, ClickMovesTheNearerValueAndTiesGoToTheSecond)
{
    struct Case { int first; int second; int clicked; wxEventType sent; int expectedFirst; int expectedSecond; };
    // With 107 and 20, a click at 60 is 47 from the first and 40 from the second, so the second
    // moves; 120 is nearer the first. With 100 and 20, a click at 60 is 40 from both, and the
    // second takes it.
    const Case cases[] = {
        {107, 20, 60, wxEVT_GAUGE_SECOND_VALUE, 107, 60},
        {107, 20, 120, wxEVT_GAUGE_VALUE, 120, 20},
        {100, 20, 60, wxEVT_GAUGE_SECOND_VALUE, 100, 60},
    };
    for (const Case& c : cases) {
        wxkdGauge* gauge = MakeBand(c.first, c.second);
        SendMouse(gauge, wxEVT_LEFT_DOWN, 10, 128 - c.clicked, kLeftHeld);
        SendMouse(gauge, wxEVT_LEFT_UP, 10, 128 - c.clicked);
        EXPECT_EQ(gauge->GetValue(), c.expectedFirst) << c.clicked;
        EXPECT_EQ(gauge->GetSecondValue(), c.expectedSecond) << c.clicked;
        ExpectEvents({{c.sent, c.sent == wxEVT_GAUGE_VALUE ? c.expectedFirst : c.expectedSecond}});
        EXPECT_FALSE(gauge->HasCapture());
        gauge->Destroy();
    }
}

TEST_F(GaugeTest, DragsCannotCrossTheOtherValue)
{
    wxkdGauge* gauge = MakeBand(107, 20);
    SendMouse(gauge, wxEVT_LEFT_DOWN, 10, 128 - 20, kLeftHeld);
    SendMouse(gauge, wxEVT_MOTION, 10, 128 - 20 - 30, kLeftHeld);
    // Row 0 asks for 128, past the first value, so the second value is held at 107. That is also
    // the last event expected.
    SendMouse(gauge, wxEVT_MOTION, 10, 0, kLeftHeld);
    SendMouse(gauge, wxEVT_LEFT_UP, 10, 0);
    EXPECT_EQ(gauge->GetSecondValue(), 107) << "the second value stops at the first";
    EXPECT_EQ(gauge->GetValue(), 107);
    // The click on the value it had is no change; the drag stops at the first value.
    ExpectEvents({{wxEVT_GAUGE_SECOND_VALUE, 50}, {wxEVT_GAUGE_SECOND_VALUE, 107}});

    // Both values stand at 107 here. Setting the second back to 20 parts them, so that the press
    // at 110 picks the first; being a call from code, it adds no event to the list checked next.
    gauge->SetSecondValue(20);
    SendMouse(gauge, wxEVT_LEFT_DOWN, 10, 128 - 110, kLeftHeld);
    SendMouse(gauge, wxEVT_MOTION, 10, 127, kLeftHeld);
    SendMouse(gauge, wxEVT_LEFT_UP, 10, 127);
    EXPECT_EQ(gauge->GetValue(), 20) << "the first value stops at the second";
    ExpectEvents({{wxEVT_GAUGE_VALUE, 110}, {wxEVT_GAUGE_VALUE, 20}});
}

TEST_F(GaugeTest, WheelAndKeysMoveTheSelectedValue)
{
    wxkdGauge* gauge = MakeBand(107, 20);
    // Pressing exactly on the second value selects it without changing it, so the wheel and keys
    // that follow act on it.
    SendMouse(gauge, wxEVT_LEFT_DOWN, 10, 128 - 20, kLeftHeld);
    SendMouse(gauge, wxEVT_LEFT_UP, 10, 128 - 20);
    m_events.clear();
    // Two notches at once add 2 and send one event, 20 to 22. The half notch after it does
    // nothing, then the keys give 21, 22 and 23.
    SendWheel(gauge, 240, 120);
    SendWheel(gauge, 60, 120);
    SendKey(gauge, WXK_DOWN);
    SendKey(gauge, WXK_RIGHT);
    SendKey(gauge, WXK_RIGHT);
    EXPECT_EQ(gauge->GetSecondValue(), 23);
    EXPECT_EQ(gauge->GetValue(), 107);
    ExpectEvents({{wxEVT_GAUGE_SECOND_VALUE, 22}, {wxEVT_GAUGE_SECOND_VALUE, 21},
                  {wxEVT_GAUGE_SECOND_VALUE, 22}, {wxEVT_GAUGE_SECOND_VALUE, 23}});
}

TEST_F(GaugeTest, ReadOnlyIgnoresTheMouseButNotTheKeys)
{
    wxkdGauge* gauge = MakeGauge(0, 255, 30, wxSize(100, 10));
    gauge->SetHorizontal(true);
    gauge->SetReadOnly(true);
    SendMouse(gauge, wxEVT_LEFT_DOWN, 80, 5, kLeftHeld);
    SendMouse(gauge, wxEVT_MOTION, 90, 5, kLeftHeld);
    SendMouse(gauge, wxEVT_LEFT_UP, 90, 5);
    SendWheel(gauge, 120, 120);
    EXPECT_EQ(gauge->GetValue(), 30);
    EXPECT_TRUE(m_events.empty());
    EXPECT_FALSE(gauge->HasCapture());

    SendKey(gauge, WXK_UP);
    SendKey(gauge, WXK_LEFT);
    SendKey(gauge, WXK_UP);
    EXPECT_EQ(gauge->GetValue(), 31);
    ExpectEvents({{wxEVT_GAUGE_VALUE, 31}, {wxEVT_GAUGE_VALUE, 30}, {wxEVT_GAUGE_VALUE, 31}});
}

TEST_F(GaugeTest, AltDragMovesOneStepPerPixel)
{
    struct Case { bool alt; int expected; };
    // With 1000 steps on 100 pixels, a plain drag of one pixel is worth 10, from 500 to 510; with
    // Alt held it is worth 1, giving 501.
    const Case cases[] = {{true, 501}, {false, 510}};
    for (const Case& c : cases) {
        wxkdGauge* gauge = MakeGauge(0, 1000, 0, wxSize(20, 100));
        SendMouse(gauge, wxEVT_LEFT_DOWN, 10, 50, kLeftHeld);
        ASSERT_EQ(gauge->GetValue(), 500);
        SendMouse(gauge, wxEVT_MOTION, 10, 49, kLeftHeld, c.alt);
        SendMouse(gauge, wxEVT_LEFT_UP, 10, 49);
        EXPECT_EQ(gauge->GetValue(), c.expected) << (c.alt ? "alt" : "plain");
        m_events.clear();
        gauge->Destroy();
    }
}

TEST_F(GaugeTest, HorizontalDragToTheRightRaisesTheValue)
{
    wxkdGauge* gauge = MakeGauge(0, 99, 0, wxSize(100, 10));
    gauge->SetHorizontal(true);
    SendMouse(gauge, wxEVT_LEFT_DOWN, 40, 5, kLeftHeld);
    EXPECT_EQ(gauge->GetValue(), 40);
    // The pointer also slips down one row, which would lower a vertical gauge; here the column
    // alone counts.
    SendMouse(gauge, wxEVT_MOTION, 45, 6, kLeftHeld);
    SendMouse(gauge, wxEVT_LEFT_UP, 45, 6);
    EXPECT_EQ(gauge->GetValue(), 45);
}

TEST_F(GaugeTest, ValuesSetFromCodeSendNothing)
{
    wxkdGauge* gauge = MakeBand(107, 20);
    // The second argument makes the number an offset, 107 + 5 = 112. The next call gives an
    // absolute 200, which is held at the first value, 112. Neither call sends an event, even with
    // the third argument true.
    gauge->SetValue(5, true, true);
    gauge->SetSecondValue(200, false, true);
    EXPECT_EQ(gauge->GetValue(), 112);
    EXPECT_EQ(gauge->GetSecondValue(), 112);
    EXPECT_TRUE(m_events.empty());
}

}
