/*
 * Checks the arithmetic behind the rotary knob and the pointer helpers, without any control. A
 * value becomes an angle, and the angle becomes a needle end, an arc start or a filmstrip frame; a
 * click goes the other way, from a point to a value. Angles are in degrees, with 0 to the right
 * and 90 straight up, and they fall as the value rises. The other tests change the value through
 * SetValue, whose flags choose a relative move and snapping.
 */
#include "wxkd_knob_model.h"
#include "wxkd_pointer_math.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

// The knob every panel of the editor uses: 0 to 127, start 240, span 300, step 1.
wxkdKnobModel EditorKnob(int value = 0, bool wrap = false)
{
    // The step count is unsigned, so -1 turns into the largest 32-bit number, which the model
    // treats as a step of 1.
    return wxkdKnobModel(0, 127, static_cast<std::uint32_t>(-1), 240.0, 300.0, value, wrap);
}

TEST(KnobModel, ClickOnA54PixelKnobPicksTheValueUnderTheAngle)
{
    struct Case { int x; int y; int expected; const char* where; };
    // Straight above is 150 of the 300 degrees, and 127 * 150 / 300 = 63.5 is cut to 63. The 60
    // degrees at the bottom belong to no value: (17, 50) lies about 6.5 degrees past the start, so
    // it gives the minimum.
    const Case cases[] = {
        {27, 5, 63, "straight above"},
        {5, 27, 25, "straight left"},
        {50, 27, 101, "straight right"},
        {17, 50, 0, "dead zone, nearer the start"},
        {37, 50, 127, "dead zone, nearer the end"},
    };
    const wxkdKnobModel knob = EditorKnob(40);
    for (const Case& c : cases)
        EXPECT_EQ(knob.ValueAtPoint(c.x, c.y, 54, 54), c.expected) << c.where;
}

TEST(KnobModel, PointerAngleRunsClockwiseAndStopsShortOfTheEnd)
{
    struct Case { int value; double degrees; };
    // The pointer divides the span by 128 values, not 127, so 64 stands exactly at 90 and 127
    // stops 2.34 degrees before the end at -60. A click straight up therefore gives 63, although
    // the pointer stands there at 64.
    const Case cases[] = {{0, 240.0}, {127, 240.0 - 300.0 * 127 / 128}, {64, 90.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(EditorKnob(c.value).PointerAngle(), c.degrees, 1e-9) << c.value;
    EXPECT_NEAR(EditorKnob(127).PointerAngle(), -57.66, 0.01);
}

// Needle (16 pixels) and pointer (10 pixels) ends on a 54 x 54 knob, centre
// (27, 27). Left of and above the centre the whole coordinate rounds down, so
// the ends come out one pixel further than a truncated offset would give.
TEST(KnobModel, NeedleAndPointerEndsTruncateTheWholeCoordinate)
{
    struct Case { int value; int length; int x; int y; };
    // For value 40 and length 16 the x offset is -13.30. Cutting the offset first would give 27 -
    // 13 = 14 instead of 13.
    const Case cases[] = {
        {40, 16, 13, 18}, {40, 10, 18, 21},   // 146.25 degrees: x 13.70, y 18.11
        {63, 16, 26, 11}, {63, 10, 26, 17},   // 92.34 degrees, just left of straight up
        {100, 16, 42, 25}, {100, 10, 36, 26}, // 5.63 degrees: y 25.43
        {127, 16, 35, 40}, {127, 10, 32, 35}, // -57.66 degrees, lower right
    };
    for (const Case& c : cases) {
        const wxkdPixel end = EditorKnob(c.value).PointerEnd(27, 27, c.length);
        EXPECT_EQ(end.x, c.x) << c.value << " length " << c.length;
        EXPECT_EQ(end.y, c.y) << c.value << " length " << c.length;
    }
}

TEST(KnobModel, ValueArcNeverVanishesAtTheMinimum)
{
    // The arc starts slightly below 240 even at the minimum, so some of it remains to be drawn.
    const double atMinimum = EditorKnob(0).ValueArcStart();
    EXPECT_LT(atMinimum, 240.0);
    EXPECT_GT(atMinimum, 239.7);
    EXPECT_NEAR(EditorKnob(64).ValueArcStart(), 90.0, 1e-9);
}

TEST(KnobModel, FilmstripFrameIsThePointerAngleInWholeDegrees)
{
    struct Case { int value; int frame; };
    // Negative angles gain 360 before the fraction is cut: 105 stands at -6.09, which becomes
    // 353.91 and frame 353. Cutting first would give 354.
    const Case cases[] = {{0, 240}, {64, 90}, {127, 302}, {96, 15}, {105, 353}};
    for (const Case& c : cases)
        EXPECT_EQ(EditorKnob(c.value).FilmstripFrame(), c.frame) << c.value;
}

TEST(KnobModel, LeavingTheRangeStopsOrWraps)
{
    struct Case { int start; int move; bool wrap; int expected; };
    // Only a move past the end wraps; 126 + 1 lands on 127 and stays there.
    const Case cases[] = {
        {127, +1, false, 127},
        {127, +1, true, 0},
        {0, -1, false, 0},
        {0, -1, true, 127},
        {126, +1, true, 127},
    };
    for (const Case& c : cases) {
        wxkdKnobModel knob = EditorKnob(c.start, c.wrap);
        knob.SetValue(c.move, true, true);
        EXPECT_EQ(knob.GetValue(), c.expected) << c.start << (c.wrap ? " wrap" : " stop");
    }
}

TEST(KnobModel, StepsSnapToTheNearestPosition)
{
    struct Case { std::uint32_t steps; int expectedStep; };
    // The step is the 128 values divided by the count, so 32 gives 4. A count of 0, or one above
    // 128, falls back to 1.
    const Case cases[] = {{static_cast<std::uint32_t>(-1), 1}, {0, 1}, {32, 4}, {8, 16}, {1000, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(wxkdKnobModel(0, 127, c.steps, 240, 300, 0, false).GetStep(), c.expectedStep)
            << c.steps;

    wxkdKnobModel knob(0, 127, 32, 240, 300, 0, false);
    knob.SetValue(9, false, true);
    EXPECT_EQ(knob.GetValue(), 8);
    // 10 lies halfway between 8 and 12, and the tie goes up.
    knob.SetValue(10, false, true);
    EXPECT_EQ(knob.GetValue(), 12);
    // Two steps of 4 are added to 12.
    knob.SetValue(2, true, true);
    EXPECT_EQ(knob.GetValue(), 20) << "a relative snap counts steps";
    knob.SetValue(2, true, false);
    EXPECT_EQ(knob.GetValue(), 22) << "without snap the move is in values";
}

TEST(KnobModel, ConstructionRaisesAnInvertedRangeAndSetsTheValueUnsnapped)
{
    // The maximum is raised to the minimum, which leaves 10 as the only possible value.
    const wxkdKnobModel inverted(10, 3, 0, 240, 300, 50, false);
    EXPECT_EQ(inverted.GetMax(), 10);
    EXPECT_EQ(inverted.GetValue(), 10);
    // The step here is 16, yet the starting value 9 is kept as given.
    EXPECT_EQ(wxkdKnobModel(0, 127, 8, 240, 300, 9, false).GetValue(), 9);
}

TEST(KnobModel, HugeRelativeMovesDoNotOverflow)
{
    wxkdKnobModel knob = EditorKnob(100);
    // 100 plus this number does not fit an int, so the sum must not be formed in one before
    // clamping.
    knob.SetValue(2147483647, true, false);
    EXPECT_EQ(knob.GetValue(), 127);
    knob.SetValue(-2147483647 - 1, true, true);
    EXPECT_EQ(knob.GetValue(), 0);
}

TEST(PointerMath, DragsTakeTheDominantAxisWithUpAsPositive)
{
    struct Case { int dx; int dy; int expected; };
    // Screen y grows downwards, so dy counts with its sign reversed. On a tie the vertical axis
    // wins: (3, 3) gives -3.
    const Case cases[] = {{5, -2, 5}, {2, -5, 5}, {3, 3, -3}, {-4, 1, -4}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(wxkdDragDelta(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
}

TEST(PointerMath, WheelCountsWholeNotchesOnly)
{
    struct Case { int rotation; int delta; int expected; };
    // Half a notch is dropped, and a delta of 0 must give 0 rather than a division by zero.
    const Case cases[] = {{120, 120, 1}, {60, 120, 0}, {-240, 120, -2}, {120, 0, 0}, {0, 120, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(wxkdWheelNotches(c.rotation, c.delta), c.expected) << c.rotation << "/" << c.delta;
}

}
