// The link's busy flag as seen from inside hidapi. The two hidapi calls below
// stand in front of the simulated receiver's (the executable's definitions win
// over the shared library's) and note whether the watched link reads busy
// while it opens or closes a receiver.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <hidapi.h>

#include <string>
#include <vector>

#include "sim_receiver_fixture.h"

namespace {

const UsbLink* g_watchedLink = nullptr;
std::vector<std::string> g_notes;

void Note(const char* call)
{
    if (g_watchedLink)
        g_notes.push_back(std::string(call) + (g_watchedLink->IsBusy() ? " busy" : " idle"));
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" hid_device* hid_open_path(const char* path)
{
    static const auto next = Next<hid_device* (*)(const char*)>("hid_open_path");
    Note("open");
    return next(path);
}

extern "C" void hid_close(hid_device* device)
{
    static const auto next = Next<void (*)(hid_device*)>("hid_close");
    Note("close");
    next(device);
}

namespace {

class LinkBusyTest : public SimReceiverTest
{
protected:
    void SetUp() override
    {
        SimReceiverTest::SetUp();
        g_notes.clear();
        g_watchedLink = &link;
    }

    void TearDown() override
    {
        g_watchedLink = nullptr;
        SimReceiverTest::TearDown();
    }
};

TEST_F(LinkBusyTest, TheLinkIsBusyWhileItClosesAndOpensAReceiverAndIdleAfterwards)
{
    ASSERT_TRUE(link.Disconnect());
    EXPECT_FALSE(link.IsBusy());
    ASSERT_TRUE(link.Connect(kPath));
    EXPECT_FALSE(link.IsBusy());
    EXPECT_FALSE(link.Connect(kPath)) << "refused: nothing is opened";

    EXPECT_EQ(g_notes, (std::vector<std::string>{"close busy", "open busy"}));
}

TEST_F(LinkBusyTest, ADelayedDisconnectLeavesTheLinkIdle)
{
    link.RequestDelayedDisconnect();
    EXPECT_FALSE(link.IsBusy());
    EXPECT_EQ(link.GetStatusText(), "Requested Delayed Disconnect");
    ASSERT_TRUE(link.Process());
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(g_notes, std::vector<std::string>{"close idle"});
}

} // namespace
