// The device watch over the simulated receivers: their plug announcements.
#include "device_watch.h"

#include "gysim.h"

namespace {

class SimulatedDeviceWatch : public DeviceWatch
{
public:
    SimulatedDeviceWatch() : m_listener(gysim::StartListening()) {}
    ~SimulatedDeviceWatch() override { gysim::StopListening(m_listener); }
    bool IsListening() const { return m_listener != 0; }

    std::vector<DeviceChange> TakeChanges() override
    {
        std::vector<DeviceChange> changes;
        for (const gysim::PlugEvent& event : gysim::TakePlugEvents(m_listener))
            changes.push_back({event.arrived ? DeviceChange::Kind::Arrived : DeviceChange::Kind::Removed,
                               event.path});
        return changes;
    }

private:
    std::uint64_t m_listener;
};

} // namespace

// With the simulator's announcements off there is no watch, as on a system
// without a device monitor.
std::unique_ptr<DeviceWatch> OpenDeviceWatch()
{
    auto watch = std::make_unique<SimulatedDeviceWatch>();
    if (!watch->IsListening())
        return nullptr;
    return watch;
}
