// Arrivals and departures put together from two sources: what the system
// announces and what a look at the bus saw for itself. The announcement is
// the better news (the system sends it once it has applied its rules to the
// device, so the device can be opened), so a change seen on the bus waits a
// moment for its announcement; where none comes (a container, a system
// without a device daemon) it passes on its own after that moment.
//
// Error contract: nothing throws and nothing blocks.
#pragma once

#include "device_watch.h"

#include <chrono>
#include <set>
#include <string>
#include <vector>

// How long a change seen on the bus waits for its announcement: longer than
// a device daemon takes to apply its rules, short enough that a receiver
// found without one is connected within a second.
constexpr std::chrono::milliseconds kAnnouncementGrace{300};

class DeviceChangeMerger
{
public:
    using Clock = std::chrono::steady_clock;

    explicit DeviceChangeMerger(Clock::duration grace) : m_grace(grace) {}

    // The changes to act on now: every announced one at once, and the seen
    // ones that no announcement matched within the grace.
    std::vector<DeviceChange> Merge(const std::vector<DeviceChange>& announced, const std::vector<DeviceChange>& seen,
                                    Clock::time_point now);

private:
    struct Timed
    {
        DeviceChange change;
        Clock::time_point at;
    };

    bool WasAnnounced(const DeviceChange& change) const;

    Clock::duration m_grace;
    std::vector<Timed> m_announced;
    std::vector<Timed> m_pending;
};

// The devices that arrived and left between two looks at the bus, departures first.
std::vector<DeviceChange> PathSetChanges(const std::set<std::string>& before, const std::set<std::string>& now);
