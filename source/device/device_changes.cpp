/*
 * Merges announced and seen changes by holding the seen ones back in a pending list until an
 * announcement cancels them or the grace runs out. Time moves on only through the `now` of each
 * Merge call, so Merge has to be called regularly, even with two empty lists, for waiting changes
 * to come out.
 */
#include "device_changes.h"

#include <algorithm>

bool DeviceChangeMerger::WasAnnounced(const DeviceChange& change) const
{
    // Kind and path must both match, so an announced arrival does not hold back a removal of the
    // same path.
    return std::any_of(m_announced.begin(), m_announced.end(),
                       [&](const Timed& announced) { return announced.change == change; });
}

// An announcement is remembered for the grace, so that the same change seen
// on the bus a little later is not passed on twice.
std::vector<DeviceChange> DeviceChangeMerger::Merge(const std::vector<DeviceChange>& announced,
                                                    const std::vector<DeviceChange>& seen, Clock::time_point now)
{
    const auto expired = [&](const Timed& timed) { return now - timed.at >= m_grace; };
    m_announced.erase(std::remove_if(m_announced.begin(), m_announced.end(), expired), m_announced.end());

    std::vector<DeviceChange> changes = announced;
    for (const DeviceChange& change : announced) {
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                       [&](const Timed& pending) { return pending.change == change; }),
                        m_pending.end());
        m_announced.push_back({change, now});
    }
    // This runs after the announcements were remembered, so a change both announced and seen in
    // the same call is passed on once.
    for (const DeviceChange& change : seen)
        if (!WasAnnounced(change))
            m_pending.push_back({change, now});
    // With a grace of 300 ms, a change seen at 1000 ms comes out at the first call at 1300 ms or
    // later.
    for (auto pending = m_pending.begin(); pending != m_pending.end();) {
        if (!expired(*pending)) {
            ++pending;
            continue;
        }
        changes.push_back(pending->change);
        pending = m_pending.erase(pending);
    }
    return changes;
}

std::vector<DeviceChange> PathSetChanges(const std::set<std::string>& before, const std::set<std::string>& now)
{
    std::vector<DeviceChange> changes;
    // Before {a, b} and now {b, c} give Removed a, then Arrived c.
    for (const std::string& path : before)
        if (now.count(path) == 0)
            changes.push_back({DeviceChange::Kind::Removed, path});
    for (const std::string& path : now)
        if (before.count(path) == 0)
            changes.push_back({DeviceChange::Kind::Arrived, path});
    return changes;
}
