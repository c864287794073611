/*
 * Exercises wxkdKnob through its value, its wxEVT_KNOB_VALUE events and the pixels it draws, plus
 * the filmstrip bitmap that one of its draw modes uses. MakeKnob builds the same knob for the
 * tests, apart from start value and wrapping. Input goes in as made-up events or, in one test,
 * through the real pointer; ExpectOneEvent then checks the single event and empties the list for
 * the next step. Drawing tests take a snapshot and probe pixels that OnRay finds from an angle and
 * a radius.
 */
#include "widget_test_support.h"
#include "wxkd_knob.h"
#include "wxkd_knob_filmstrip.h"

#include <cmath>
#include <wx/uiaction.h>
#include <cstdint>

namespace {

const wxColour kPlate(255, 255, 255);
// This colour and the track colour are never passed to the knob, so they must match what it uses
// by itself; the plate colour is handed over in MakeKnob.
const wxColour kValueColour(255, 153, 0);
const wxColour kTrackColour(0, 108, 255);

class KnobTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        Record(wxEVT_KNOB_VALUE);
    }

    // The knob as the editor's panels set it up: 0 to 127, start 240, span 300,
    // drawn mode, indicator off, 54 x 54.
    wxkdKnob* MakeKnob(int value = 0, bool wrap = false)
    {
        auto* knob = new wxkdKnob(m_frame, 311, 0, 127, static_cast<std::uint32_t>(-1), 240.0, 300.0,
                                  value, wxColour(255, 0, 0, 150), wrap, false, 0, 0,
                                  wxColour(255, 0, 0, 150), kPlate, wxPoint(10, 10), wxSize(54, 54));
        // The arc, needle and pointer tests probe this drawn mode. The filmstrip test switches the
        // mode after MakeKnob returns.
        knob->SetDrawMode(wxkdKnob::DRAW_VECTOR);
        knob->SetShowIndicator(false);
        return knob;
    }

    void ExpectOneEvent(wxkdKnob* knob, int value)
    {
        // Returns before m_events[0] is read when the list is empty. Clearing at the end lets a
        // loop call this once per step, as the click test does.
        ASSERT_EQ(m_events.size(), 1u);
        EXPECT_EQ(m_events[0].value, value);
        EXPECT_EQ(m_events[0].id, 311);
        EXPECT_EQ(m_events[0].source, knob);
        m_events.clear();
    }
};

// A pixel at `radius` from the centre of a 54 x 54 knob along `degrees`.
wxPoint OnRay(double degrees, double radius)
{
    const double a = degrees * 3.14159265 / 180.0;
    // Angles run counter-clockwise from the right while rows count downwards, hence the minus for
    // the sine: 90 degrees at radius 18 is (27, 9), straight above the centre.
    return wxPoint(static_cast<int>(std::lround(27 + radius * std::cos(a))),
                   static_cast<int>(std::lround(27 - radius * std::sin(a))));
}

TEST_F(KnobTest, ClickSetsTheValueUnderTheAngleAndSendsIt)
{
    struct Case { int x; int y; int expected; };
    // The angle swept clockwise from 240 is scaled by 127 / 300 and truncated: the top is 150
    // degrees on, 63.5, so 63; the left is 60 degrees on, 25.4, so 25; the right is 240 degrees
    // on, 101.6, so 101. The last two points lie in the 60 degree gap at the bottom, where each
    // takes the nearer end, 0 or 127.
    const Case cases[] = {{27, 5, 63}, {5, 27, 25}, {50, 27, 101}, {17, 50, 0}, {37, 50, 127}};
    wxkdKnob* knob = MakeKnob(40);
    for (const Case& c : cases) {
        SendMouse(knob, wxEVT_LEFT_DOWN, c.x, c.y, kLeftHeld);
        EXPECT_EQ(knob->GetValue(), c.expected) << c.x << "," << c.y;
        ExpectOneEvent(knob, c.expected);
        SendMouse(knob, wxEVT_LEFT_UP, c.x, c.y);
        EXPECT_FALSE(knob->HasCapture());
    }
}

TEST_F(KnobTest, PointerIsDrawnAtTheAngleOfTheValue)
{
    struct Case { int value; double degrees; };
    // Drawing divides the span by 128 values, not 127, so 127 stops at about -57.7 degrees, a
    // little short of the full 300 degree sweep.
    const Case cases[] = {{0, 240.0}, {127, 240.0 - 300.0 * 127 / 128}};
    for (const Case& c : cases) {
        wxkdKnob* knob = MakeKnob(c.value);
        const wxImage image = Snapshot(*knob);
        const wxPoint pointer = OnRay(c.degrees, 7);
        EXPECT_TRUE(PixelIs(image, pointer.x, pointer.y, kValueColour, 8)) << c.value;
        const wxPoint opposite = OnRay(c.degrees + 180.0, 7);
        EXPECT_TRUE(PixelIs(image, opposite.x, opposite.y, kPlate, 8)) << c.value;
        knob->Destroy();
    }
}

// The needle shows in the track colour between the pointer's round end and
// the value arc, 13 to 15 pixels from the centre. At value 63 (92.34 degrees)
// it ends at (26, 11), the truncated whole coordinate, so it leans into
// column 26; a truncated offset would draw it straight up column 27.
TEST_F(KnobTest, NeedleIsDrawnInTheTrackColourToItsEnd)
{
    // Anti-aliasing blends a leaning one-pixel line with the plate a little.
    const int tolerance = 56;
    struct Case { int value; int needleColumn; int plainColumn; };
    // Value 64 is exactly half of 128, so its needle points straight up at 90 degrees and stays in
    // column 27. The neighbouring column is probed too, to show that the line does not spread or
    // lean the wrong way.
    const Case cases[] = {{64, 27, 26}, {63, 26, 27}};
    for (const Case& c : cases) {
        wxkdKnob* knob = MakeKnob(c.value);
        const wxImage image = Snapshot(*knob);
        for (int y = 12; y <= 14; ++y) {
            EXPECT_TRUE(PixelIs(image, c.needleColumn, y, kTrackColour, tolerance)) << c.value << " row " << y;
            EXPECT_FALSE(PixelIs(image, c.plainColumn, y, kTrackColour, tolerance)) << c.value << " row " << y;
        }
        knob->Destroy();
    }
}

TEST_F(KnobTest, ValueArcCoversTheSweepUpToTheValueAndNeverVanishes)
{
    // The top lies halfway along the sweep, so it has the track colour at value 0 and the value
    // colour at 127.
    const wxPoint top = OnRay(90.0, 18);
    const wxPoint start = OnRay(240.0, 18);

    wxkdKnob* knob = MakeKnob(0);
    wxImage image = Snapshot(*knob);
    EXPECT_TRUE(PixelIs(image, top.x, top.y, kTrackColour, 8)) << "track only at the top";
    EXPECT_TRUE(PixelIs(image, start.x, start.y, kValueColour, 8)) << "a dot of value at the start";

    knob->SetValue(127);
    image = Snapshot(*knob);
    EXPECT_TRUE(PixelIs(image, top.x, top.y, kValueColour, 8));
    const wxPoint deadZone = OnRay(270.0, 18);
    EXPECT_TRUE(PixelIs(image, deadZone.x, deadZone.y, kPlate, 8)) << "nothing drawn below the knob";
}

// The wheel turns a knob only once it has the focus (the editor's scrolled
// area takes the wheel otherwise, see the wheel tests).
TEST_F(KnobTest, WheelMovesAFocusedKnobByWholeNotchesOnly)
{
    struct Case { int rotation; int delta; int expected; bool sent; };
    // Two notches back in one event take 40 to 38 and send one event. A new knob for each case
    // keeps the half notch from having any bearing on the next one.
    const Case cases[] = {{120, 120, 41, true}, {60, 120, 40, false}, {-240, 120, 38, true}};
    for (const Case& c : cases) {
        wxkdKnob* knob = MakeKnob(40);
        knob->SetFocus();
        ASSERT_TRUE(knob->HasFocus());
        SendWheel(knob, c.rotation, c.delta);
        EXPECT_EQ(knob->GetValue(), c.expected) << c.rotation;
        EXPECT_EQ(m_events.size(), c.sent ? 1u : 0u) << c.rotation;
        m_events.clear();
        knob->Destroy();
    }
}

TEST_F(KnobTest, DragFollowsTheDominantDirection)
{
    struct Case { int dx; int dy; int change; };
    // One pixel is one step, and the longer of the two distances decides: right and up raise, down
    // lowers. For (3, 3) the distances are equal and the vertical one wins, hence -3.
    const Case cases[] = {{5, -2, +5}, {2, -5, +5}, {3, 3, -3}};
    for (const Case& c : cases) {
        wxkdKnob* knob = MakeKnob();
        SendMouse(knob, wxEVT_LEFT_DOWN, 27, 5, kLeftHeld);
        ASSERT_EQ(knob->GetValue(), 63);
        // The press has already moved the knob from 0 to 63 and sent that; dropping the event
        // leaves just the one from the drag for ExpectOneEvent.
        m_events.clear();
        SendMouse(knob, wxEVT_MOTION, 27 + c.dx, 5 + c.dy, kLeftHeld);
        EXPECT_EQ(knob->GetValue(), 63 + c.change) << c.dx << "," << c.dy;
        ExpectOneEvent(knob, 63 + c.change);
        SendMouse(knob, wxEVT_LEFT_UP, 27 + c.dx, 5 + c.dy);
        knob->Destroy();
    }
}

TEST_F(KnobTest, RealMouseClickAndDragReachTheKnob)
{
    wxkdKnob* knob = MakeKnob(40);
    ScreenPixels(knob);
    wxUIActionSimulator mouse;
    const wxPoint top = knob->ClientToScreen(wxPoint(27, 5));
    mouse.MouseMove(top);
    mouse.MouseDown();
    // The simulator posts input to the system, so the events must be let through before the value
    // and the capture can be checked.
    wxYield();
    EXPECT_EQ(knob->GetValue(), 63);
    EXPECT_TRUE(knob->HasCapture());
    mouse.MouseMove(top + wxPoint(6, 0));
    mouse.MouseUp();
    wxYield();
    EXPECT_EQ(knob->GetValue(), 69);
    EXPECT_FALSE(knob->HasCapture());
    ASSERT_FALSE(m_events.empty());
    // The system may deliver the move in more than one piece, so the last event is checked and not
    // the number of them.
    EXPECT_EQ(m_events.back().value, 69);
}

TEST_F(KnobTest, MotionWithoutTheButtonDoesNothing)
{
    wxkdKnob* knob = MakeKnob(40);
    SendMouse(knob, wxEVT_MOTION, 40, 3);
    EXPECT_EQ(knob->GetValue(), 40);
    EXPECT_TRUE(m_events.empty());
}

// A step that stays at an end changes nothing and sends nothing: a knob held
// against its end must not send the same module again and again.
TEST_F(KnobTest, KeysStopOrWrapAtTheEndsAndSendOnlyAChange)
{
    struct Case { int start; int key; bool wrap; int expected; };
    // Up and Right step forward, Down and Left step back. Wrapping matters just at the ends, 127
    // to 0 and 0 to 127; the last row shows that from 10 it still steps plainly to 9.
    const Case cases[] = {
        {127, WXK_UP, false, 127},
        {127, WXK_UP, true, 0},
        {127, WXK_RIGHT, true, 0},
        {0, WXK_DOWN, false, 0},
        {0, WXK_LEFT, true, 127},
        {10, WXK_UP, false, 11},
        {10, WXK_DOWN, true, 9},
    };
    for (const Case& c : cases) {
        wxkdKnob* knob = MakeKnob(c.start, c.wrap);
        SendKey(knob, c.key);
        EXPECT_EQ(knob->GetValue(), c.expected) << c.start << (c.wrap ? " wrap" : "");
        if (c.expected == c.start) {
            EXPECT_TRUE(m_events.empty()) << c.start;
        } else {
            ExpectOneEvent(knob, c.expected);
        }
        knob->Destroy();
    }
}

TEST_F(KnobTest, ADragPastTheEndSendsTheEndOnce)
{
    wxkdKnob* knob = MakeKnob(120);
    // This point is in the gap near the end of the sweep, so the press itself jumps from 120 to
    // 127 and sends the one event. The moves upwards that follow ask for more and are held at 127.
    SendMouse(knob, wxEVT_LEFT_DOWN, 37, 50, kLeftHeld);
    ExpectOneEvent(knob, 127);
    for (int y = 45; y > 0; y -= 10)
        SendMouse(knob, wxEVT_MOTION, 37, y, kLeftHeld);
    SendMouse(knob, wxEVT_LEFT_UP, 37, 0);
    EXPECT_EQ(knob->GetValue(), 127);
    EXPECT_TRUE(m_events.empty()) << m_events.size() << " reports of an unchanged value";
}

TEST_F(KnobTest, TabStillMovesTheFocusOnWhileOtherKeysAreSwallowed)
{
    wxkdKnob* knob = MakeKnob(10);
    // The events are built by hand because GetSkipped has to be read from the same object after
    // handling. A skipped key goes on to the default handling, such as Tab navigation; one not
    // skipped ends at the knob.
    wxKeyEvent tab(wxEVT_KEY_DOWN);
    tab.m_keyCode = WXK_TAB;
    knob->GetEventHandler()->ProcessEvent(tab);
    EXPECT_TRUE(tab.GetSkipped());
    wxKeyEvent letter(wxEVT_KEY_DOWN);
    letter.m_keyCode = 'A';
    knob->GetEventHandler()->ProcessEvent(letter);
    EXPECT_FALSE(letter.GetSkipped());
    wxKeyEvent shortcut(wxEVT_KEY_DOWN);
    shortcut.m_keyCode = 'X';
    shortcut.SetAltDown(true);
    knob->GetEventHandler()->ProcessEvent(shortcut);
    EXPECT_TRUE(shortcut.GetSkipped()) << "Alt+X reaches the menu's Exit";
    EXPECT_EQ(knob->GetValue(), 10);
}

TEST_F(KnobTest, OtherKeysAndCodeChangesSendNothing)
{
    wxkdKnob* knob = MakeKnob(10);
    SendKey(knob, 'A');
    knob->SetValue(90);
    // Here 5 is an offset because the second argument is true, so 90 becomes 95, and still nothing
    // is sent.
    knob->SetValue(5, true, true);
    EXPECT_EQ(knob->GetValue(), 95);
    EXPECT_TRUE(m_events.empty());
}

TEST(KnobFilmstrip, HoldsThreeHundredSixtyFramesInThreeColumns)
{
    const wxBitmap& strip = wxkdKnobFilmstrip();
    ASSERT_TRUE(strip.IsOk());
    EXPECT_EQ(strip.GetSize(), wxSize(150, 6000));
    // Frames run down a column of 120 cells, 50 pixels square, before the next column starts:
    // frame 119 is at y = 119 * 50 = 5950, frame 120 is back at y = 0 with x = 50, and frame 359
    // is the last cell of the third column.
    EXPECT_EQ(wxkdFilmstripCell(0), wxRect(0, 0, 50, 50));
    EXPECT_EQ(wxkdFilmstripCell(119), wxRect(0, 5950, 50, 50));
    EXPECT_EQ(wxkdFilmstripCell(120), wxRect(50, 0, 50, 50));
    EXPECT_EQ(wxkdFilmstripCell(359), wxRect(100, 5950, 50, 50));
    EXPECT_TRUE(&strip == &wxkdKnobFilmstrip()) << "drawn once and shared";
}

TEST_F(KnobTest, FilmstripModeShowsTheFrameOfThePointerAngle)
{
    const wxColour groove(238, 240, 244);
    struct Case { int value; double degrees; };
    const Case cases[] = {{0, 240.0}, {64, 90.0}, {127, 240.0 - 300.0 * 127 / 128}};
    for (const Case& c : cases) {
        wxkdKnob* knob = MakeKnob(c.value);
        knob->SetDrawMode(wxkdKnob::DRAW_FILMSTRIP);
        const wxImage image = Snapshot(*knob);
        const wxPoint pointer = OnRay(c.degrees, 10);
        EXPECT_TRUE(PixelIs(image, pointer.x, pointer.y, groove, 40)) << c.value;
        // The point across the centre must lack the groove colour, or a cap with a mark on both
        // sides would pass as well.
        const wxPoint opposite = OnRay(c.degrees + 180.0, 10);
        EXPECT_FALSE(PixelIs(image, opposite.x, opposite.y, groove, 40)) << c.value;
        EXPECT_TRUE(PixelIs(image, 27, 52, kPlate)) << "the cap stays inside the plate";
        knob->Destroy();
    }
}

TEST_F(KnobTest, BackgroundBitmapShowsInTheCornersAroundThePlate)
{
    // A picture that differs at every pixel, so a shifted or scaled copy shows.
    wxkdKnob* knob = MakeKnob();
    wxImage picture(54, 54);
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 54; ++x)
            picture.SetRGB(x, y, 4 * x, 4 * y, 100);
    knob->SetBackgroundBitmap(wxBitmap(picture));
    const wxImage image = Snapshot(*knob);
    // The corners are about 38 pixels from the centre, outside the round plate, while (27, 50) is
    // 23 away and inside it. An unshifted picture has (212, 0, 100) at (53, 0), for example.
    for (const wxPoint& corner : {wxPoint(0, 0), wxPoint(53, 0), wxPoint(0, 53), wxPoint(53, 53)})
        EXPECT_TRUE(PixelIs(image, corner.x, corner.y, wxColour(4 * corner.x, 4 * corner.y, 100)));
    EXPECT_TRUE(PixelIs(image, 27, 50, kPlate));
    EXPECT_EQ(knob->GetBestSize(), wxSize(54, 54));
}

}
