// Putting the system's announcements and what a look at the bus saw together,
// and the folder of device nodes watched with inotify.
#include "device_changes.h"
#include "node_folder_watch.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

// Named in failure messages as "+path" for an arrival and "-path" for a departure.
void PrintTo(const DeviceChange& change, std::ostream* out)
{
    *out << (change.kind == DeviceChange::Kind::Arrived ? "+" : "-") << change.path;
}

namespace {

using Clock = DeviceChangeMerger::Clock;
using Kind = DeviceChange::Kind;
constexpr auto kGrace = std::chrono::milliseconds(300);

const DeviceChange kArrived{Kind::Arrived, "/dev/hidraw3"};
const DeviceChange kRemoved{Kind::Removed, "/dev/hidraw3"};


TEST(DeviceChangeMerger, AnnouncementsPassAtOnceAndTheSameChangeSeenOnTheBusIsNotPassedAgain)
{
    DeviceChangeMerger merger(kGrace);
    // Merge is handed the time, so the test moves through the grace by arithmetic and never
    // sleeps. Its first list holds announcements, its second what was seen on the bus.
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(merger.Merge({kArrived}, {}, start), std::vector<DeviceChange>{kArrived});
    EXPECT_TRUE(merger.Merge({}, {kArrived}, start + kGrace / 2).empty());
    // At 900 ms the sighting from 150 ms would be long due, so an empty answer shows it was
    // dropped and not merely held back.
    EXPECT_TRUE(merger.Merge({}, {}, start + kGrace * 3).empty());

    // Seen first, announced within the grace: once.
    EXPECT_TRUE(merger.Merge({}, {kRemoved}, start + kGrace * 4).empty());
    EXPECT_EQ(merger.Merge({kRemoved}, {}, start + kGrace * 4 + kGrace / 2), std::vector<DeviceChange>{kRemoved});
    // The sighting at 1200 ms would have been due at 1500 ms; at 1800 ms nothing comes, because
    // the announcement at 1350 ms used it up.
    EXPECT_TRUE(merger.Merge({}, {}, start + kGrace * 6).empty());
}

TEST(DeviceChangeMerger, AChangeNobodyAnnouncesPassesOnceItsGraceIsOver)
{
    DeviceChangeMerger merger(kGrace);
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(merger.Merge({}, {kRemoved, kArrived}, start).empty());
    EXPECT_TRUE(merger.Merge({}, {}, start + kGrace - std::chrono::milliseconds(1)).empty());
    // The grace ends inclusively: nothing passes at 299 ms, both changes pass at 300 ms, in the
    // order they were seen.
    EXPECT_EQ(merger.Merge({}, {}, start + kGrace), (std::vector<DeviceChange>{kRemoved, kArrived}));
    EXPECT_TRUE(merger.Merge({}, {}, start + kGrace * 2).empty());
}

TEST(PathSetChanges, NamesDeparturesThenArrivals)
{
    // "b" is in both sets and yields no change.
    EXPECT_EQ(PathSetChanges({"a", "b"}, {"b", "c"}),
              (std::vector<DeviceChange>{{Kind::Removed, "a"}, {Kind::Arrived, "c"}}));
    EXPECT_TRUE(PathSetChanges({"a"}, {"a"}).empty());
}

TEST(NodeFolderWatch, HearsNodesWithItsPrefixMadeAndRemoved)
{
    const TemporaryFolder folder("gy_nodes");
    std::unique_ptr<NodeFolderWatch> watch = NodeFolderWatch::Open(folder.Dir().string(), "hidraw");
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->Take().empty()) << "nothing happened, and asking does not wait";

    std::ofstream(folder.Path("hidraw7")).close();
    std::ofstream(folder.Path("ttyS0")).close();
    std::remove((folder.Path("hidraw7")).c_str());
    // The node is already gone when Take is called, so both changes must come from recorded events
    // and not from a look at the folder. ttyS0 lacks the prefix and is left out.
    EXPECT_EQ(watch->Take(), (std::vector<DeviceChange>{{Kind::Arrived, folder.Path("hidraw7")},
                                                        {Kind::Removed, folder.Path("hidraw7")}}));
    EXPECT_EQ(NodeFolderWatch::Open(folder.Path("missing"), "hidraw"), nullptr);
}

} // namespace
