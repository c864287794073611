/*
 * Checks the bookkeeping that keeps message boxes of one kind from piling up. Raise tells whether
 * a kind was newly queued, BeginShow lets its box open only if it is queued and no box is open,
 * and Shown ends the open box and returns the kinds that waited meanwhile.
 */
#include "receiver_notices.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRenameRefused = 0x10;
constexpr int kBurnDone = 0x48;

TEST(ReceiverNotices, AKindIsQueuedOnceUntilItsBoxHasClosed)
{
    ReceiverNotices notices;
    EXPECT_TRUE(notices.Raise(kRenameRefused));
    EXPECT_FALSE(notices.Raise(kRenameRefused)) << "already waiting";
    ASSERT_TRUE(notices.BeginShow(kRenameRefused));
    EXPECT_FALSE(notices.Raise(kRenameRefused)) << "on screen";
    EXPECT_FALSE(notices.BeginShow(kRenameRefused)) << "never a second box of the kind";
    EXPECT_TRUE(notices.Shown().empty());
    EXPECT_FALSE(notices.BeginShow(kRenameRefused)) << "a stale event shows nothing";
    EXPECT_TRUE(notices.Raise(kRenameRefused)) << "a new report after the box closed";
}

TEST(ReceiverNotices, AnotherKindWaitsForTheOpenBoxAndIsHandedBackAfterIt)
{
    ReceiverNotices notices;
    ASSERT_TRUE(notices.Raise(kRenameRefused));
    ASSERT_TRUE(notices.Raise(kBurnDone));
    ASSERT_TRUE(notices.BeginShow(kRenameRefused));
    EXPECT_TRUE(notices.IsShowing());
    EXPECT_FALSE(notices.BeginShow(kBurnDone)) << "not inside the other box";
    EXPECT_FALSE(notices.Raise(kBurnDone));
    // The kind handed back is still queued, so BeginShow accepts it below without another Raise.
    EXPECT_EQ(notices.Shown(), std::vector<int>{kBurnDone});
    EXPECT_FALSE(notices.IsShowing());
    ASSERT_TRUE(notices.BeginShow(kBurnDone));
    EXPECT_TRUE(notices.Shown().empty());
}

} // namespace
