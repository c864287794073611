/*
 * Checks the arithmetic behind the bar gauge by building models directly, with no control on
 * screen. Pointer positions become a place along the bar, counted from its maximum end, and a
 * click there picks and moves one of two values. The model remembers which one was picked, and
 * later relative moves act on it. The remaining tests cover limits, drag distances and the grey of
 * an inactive gauge.
 */
#include "wxkd_gauge_model.h"

#include <gtest/gtest.h>

namespace {

using Marker = wxkdGaugeModel::Marker;

// Builds a two-value gauge over 0 to 127, where first is the upper value and second the lower. The
// last flag is false, so neither call adjusts its value to the other.
wxkdGaugeModel Band(int first, int second)
{
    wxkdGaugeModel gauge(0, 127, 63);
    gauge.SetTwoValues(true);
    gauge.SetValue(first, false, false);
    gauge.SetSecondValue(second, false, false);
    return gauge;
}

TEST(GaugeModel, BarRowOfAValueStaysInsideTheBar)
{
    struct Case { int value; int expected; };
    // The rows fit 100 * (256 - value) / 256, rounded down: 30 gives 88.28, so 88. Value 0 would
    // give 100, one past the last row, and has to stop at 99.
    const Case cases[] = {{255, 0}, {0, 99}, {30, 88}, {128, 50}};
    const wxkdGaugeModel gauge(0, 255, 0);
    for (const Case& c : cases)
        EXPECT_EQ(gauge.BarY(c.value, 100), c.expected) << c.value;
}

TEST(GaugeModel, ClickMovesTheNearerValueAndTiesGoToTheSecond)
{
    // On a bar of length 128 the value under `along` is 128 - along.
    struct Case { int first; int second; int clicked; Marker moved; int expectedFirst; int expectedSecond; };
    // In the first case 60 is 47 from 107 but 40 from 20, so the second moves. In the third it is
    // 40 from both, which is the tie.
    const Case cases[] = {
        {107, 20, 60, Marker::Second, 107, 60},
        {107, 20, 120, Marker::First, 120, 20},
        {100, 20, 60, Marker::Second, 100, 60},
        {100, 20, 5, Marker::Second, 100, 5},
    };
    for (const Case& c : cases) {
        wxkdGaugeModel gauge = Band(c.first, c.second);
        EXPECT_EQ(gauge.ClickAt(128 - c.clicked, 128), c.moved) << c.clicked;
        EXPECT_EQ(gauge.GetValue(), c.expectedFirst) << c.clicked;
        EXPECT_EQ(gauge.GetSecondValue(), c.expectedSecond) << c.clicked;
        EXPECT_EQ(gauge.IsFirstSelected(), c.moved == Marker::First);
    }
}

TEST(GaugeModel, OneValueClickAlwaysMovesTheFirstAndClamps)
{
    wxkdGaugeModel gauge(0, 255, 30);
    // 256 values over 100 pixels put position 0 at 256, which is clamped to 255; position 50 gives
    // 128.
    EXPECT_EQ(gauge.ClickAt(0, 100), Marker::First);
    EXPECT_EQ(gauge.GetValue(), 255) << "the very top reads one past the maximum";
    gauge.ClickAt(100, 100);
    EXPECT_EQ(gauge.GetValue(), 0);
    gauge.ClickAt(50, 100);
    EXPECT_EQ(gauge.GetValue(), 128);
}

TEST(GaugeModel, MovesKeepTheBandOrdered)
{
    struct Case { bool moveFirst; int d; int expectedFirst; int expectedSecond; };
    const Case cases[] = {
        {true, -100, 20, 20},
        {false, +100, 107, 107},
        {true, +100, 127, 20},
        {false, -100, 107, 0},
    };
    for (const Case& c : cases) {
        wxkdGaugeModel gauge = Band(107, 20);
        // The click is there to select a marker: 110 is nearer to 107, and 15 nearer to 20. It
        // also moves that value, so both are set back below, which leaves the selection alone.
        gauge.ClickAt(128 - (c.moveFirst ? 110 : 15), 128);
        gauge.SetValue(107, false, false);
        gauge.SetSecondValue(20, false, false);
        // A move stops at the other value or at the end of the range: 107 - 100 would be 7 but
        // stops at 20.
        EXPECT_EQ(gauge.MoveSelected(c.d), c.moveFirst ? Marker::First : Marker::Second);
        EXPECT_EQ(gauge.GetValue(), c.expectedFirst);
        EXPECT_EQ(gauge.GetSecondValue(), c.expectedSecond);
        EXPECT_LE(gauge.GetSecondValue(), gauge.GetValue());
    }
}

TEST(GaugeModel, SetFromCodeKeepsOrderOnlyWhenAsked)
{
    wxkdGaugeModel gauge = Band(50, 40);
    gauge.SetValue(10, false, false);
    EXPECT_EQ(gauge.GetValue(), 10);
    // With the last flag set, the first value cannot go below the second, so 10 becomes 40.
    gauge.SetValue(10, false, true);
    EXPECT_EQ(gauge.GetValue(), 40);
    gauge.SetSecondValue(90, false, true);
    EXPECT_EQ(gauge.GetSecondValue(), 40);
    // The range still holds when the order is not enforced.
    gauge.SetValue(500, true, false);
    EXPECT_EQ(gauge.GetValue(), 127);
}

TEST(GaugeModel, DragCoversTheRangeOverTheLengthOrOneStepPerPixelWithAlt)
{
    struct Case { int min; int max; int dAlong; int length; bool alt; int expected; };
    // Moving towards the maximum end is negative and raises the value. Seven pixels over 0 to 255
    // give 17.92, cut to 17, so the product comes before the division. A range of one value still
    // gives one step per pixel.
    const Case cases[] = {
        {0, 1000, -1, 100, false, 10},
        {0, 1000, -1, 100, true, 1},
        {0, 1000, 3, 100, false, -30},
        {0, 1000, 3, 100, true, -3},
        {0, 127, -1, 119, false, 1},
        {0, 255, -7, 100, false, 17},
        {5, 5, -4, 100, false, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxkdGaugeModel(c.min, c.max, c.min).DragSteps(0, c.dAlong, c.length, c.alt), c.expected)
            << c.max << " over " << c.length << (c.alt ? " alt" : "");
}

TEST(GaugeModel, HorizontalBarRunsFromTheRightEnd)
{
    const wxkdGaugeModel::BarPoint vertical = wxkdGaugeModel::ToBar(3, 40, 20, 100, false);
    EXPECT_EQ(vertical.across, 3);
    EXPECT_EQ(vertical.along, 40);
    EXPECT_EQ(vertical.length, 100);
    // The horizontal bar is measured from the right, 100 - 30 = 70, and across from the bottom, 10
    // - 4 = 6.
    const wxkdGaugeModel::BarPoint horizontal = wxkdGaugeModel::ToBar(30, 4, 100, 10, true);
    EXPECT_EQ(horizontal.across, 6);
    EXPECT_EQ(horizontal.along, 70);
    EXPECT_EQ(horizontal.length, 100);
}

TEST(GaugeModel, InactiveGreyIsTheMeanOfTheChannels)
{
    EXPECT_EQ(wxkdGaugeModel::GreyLevel(51, 253, 155), 153);
    EXPECT_EQ(wxkdGaugeModel::GreyLevel(141, 176, 136), 151);
    // The sum is 253, and a third of it, 84.33, is rounded down.
    EXPECT_EQ(wxkdGaugeModel::GreyLevel(55, 176, 22), 84);
}

}
