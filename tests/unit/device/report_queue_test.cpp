/*
 * Checks a queue of fixed-length report slots: order, refusal when full, zero filling and
 * wrapping. Resize(slot length, slot count) comes first in each test, and ReportOf gives reports
 * of counting bytes, so that a shifted or mixed-up slot shows in a plain comparison.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "report_queue.h"

namespace {

using Report = std::array<unsigned char, 39>;

Report ReportOf(unsigned char first)
{
    Report report{};
    std::iota(report.begin(), report.end(), first);
    return report;
}

TEST(ReportQueue, RefusesAndCountsTheReportBeyondItsSlotsKeepingTheEarlierOnes)
{
    ReportQueue queue;
    queue.Resize(39, 100);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(queue.Push(ReportOf(static_cast<unsigned char>(k)).data(), 39), 39);

    // A refused Push returns 0 instead of the length and overwrites nothing, as the loop below
    // proves by reading all 100 reports back.
    EXPECT_EQ(queue.Push(ReportOf(200).data(), 39), 0);
    EXPECT_EQ(queue.Count(), 100);
    EXPECT_EQ(queue.OverflowCount(), 1);

    Report out{};
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(queue.Pop(out.data(), 39), 39);
        ASSERT_EQ(out, ReportOf(static_cast<unsigned char>(k))) << "report " << k;
    }
    EXPECT_EQ(queue.Count(), 0);
}

TEST(ReportQueue, PopOnEmptyGivesZeroAndLeavesTheDestinationAlone)
{
    ReportQueue queue;
    queue.Resize(39, 3);
    Report out = ReportOf(7);
    EXPECT_EQ(queue.Pop(out.data(), 39), 0);
    EXPECT_EQ(out, ReportOf(7));

    queue.Push(ReportOf(1).data(), 39);
    queue.Pop(out.data(), 39);
    EXPECT_EQ(queue.Pop(out.data(), 39), 0);
    EXPECT_EQ(out, ReportOf(1));
}

TEST(ReportQueue, ShortReportIsZeroFilledEvenInASlotThatHeldALongOne)
{
    ReportQueue queue;
    queue.Resize(39, 1);
    Report out{};
    // With a single slot the short report must reuse the one that held 1 to 39; without zero
    // filling, 4 to 39 would follow its three bytes.
    queue.Push(ReportOf(1).data(), 39);
    queue.Pop(out.data(), 39);

    const unsigned char shortReport[] = {0xB1, 0x03, 0x10};
    EXPECT_EQ(queue.Push(shortReport, 3), 3);
    Report expected{};
    std::copy(std::begin(shortReport), std::end(shortReport), expected.begin());
    out = ReportOf(9);
    // Pop gives the slot length, not the 3 bytes that were pushed.
    EXPECT_EQ(queue.Pop(out.data(), 39), 39);
    EXPECT_EQ(out, expected);
}

TEST(ReportQueue, WrapsAroundAndClearKeepsTheOverflowCount)
{
    ReportQueue queue;
    queue.Resize(4, 2);
    const unsigned char a[] = {1, 2, 3, 4}, b[] = {5, 6, 7, 8}, c[] = {9, 10, 11, 12};
    unsigned char out[6];
    queue.Push(a, 4);
    queue.Push(b, 4);
    // Both slots are taken, so this push is refused and counted. Popping `a` frees a slot, and the
    // second push of `c` wraps into it behind `b`.
    queue.Push(c, 4);
    queue.Pop(out, 4);
    queue.Push(c, 4);
    EXPECT_EQ(queue.Pop(out, 6), 4) << "a longer destination gets zeros after the slot";
    EXPECT_EQ(std::vector<unsigned char>(out, out + 6), (std::vector<unsigned char>{5, 6, 7, 8, 0, 0}));
    queue.Pop(out, 4);
    EXPECT_EQ(out[0], 9);

    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.OverflowCount(), 1);
    // Only Resize starts the overflow count again.
    queue.Resize(4, 2);
    EXPECT_EQ(queue.OverflowCount(), 0);
}

} // namespace
