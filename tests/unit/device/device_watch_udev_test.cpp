// The udev monitor, where this machine runs a udev daemon: it answers at once
// when nothing happened and hears a hidraw node the kernel announces again.
#include "device_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The first hidraw node of this machine, empty when it has none.
std::string FirstHidrawName()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/hidraw", error))
        return entry.path().filename().string();
    return {};
}

bool AnnounceAgain(const std::string& name)
{
    std::ofstream uevent("/sys/class/hidraw/" + name + "/uevent");
    uevent << "add";
    uevent.flush();
    return static_cast<bool>(uevent);
}

bool HeardArrival(DeviceWatch& watch, const std::string& node)
{
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < deadline) {
        for (const DeviceChange& change : watch.TakeChanges())
            if (change.kind == DeviceChange::Kind::Arrived && change.path == node)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(UdevDeviceWatch, AnswersAtOnceAndHearsAHidrawNodeAnnounced)
{
    std::unique_ptr<DeviceWatch> watch = OpenDeviceWatch();
    if (!watch)
        GTEST_SKIP() << "no udev daemon runs here (a container or chroot): the editor falls back to "
                        "its periodic look at the bus";
    const auto start = Clock::now();
    watch->TakeChanges();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100)) << "asking never waits for an event";

    const std::string name = FirstHidrawName();
    if (name.empty())
        GTEST_SKIP() << "the monitor opened, but this machine has no hidraw node to announce again";
    if (!AnnounceAgain(name))
        GTEST_SKIP() << "the monitor opened, but announcing /dev/" << name << " again needs root";
    EXPECT_TRUE(HeardArrival(*watch, "/dev/" + name));
}

} // namespace
