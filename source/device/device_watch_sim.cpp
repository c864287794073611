// The device watch over the simulated receivers: their plug announcements,
// and a look at the simulated bus at every call for what nobody announced.
#include "device_changes.h"
#include "device_watch.h"

#include "gysim.h"

#include <hidapi.h>

namespace {

constexpr unsigned short kVendorId = 0x04D8;
constexpr unsigned short kProductId = 0xF66F;

std::set<std::string> ReceiversOnTheBus()
{
    std::set<std::string> paths;
    hid_device_info* devices = hid_enumerate(kVendorId, kProductId);
    for (const hid_device_info* device = devices; device; device = device->next)
        paths.insert(device->path);
    hid_free_enumeration(devices);
    return paths;
}

class SimulatedDeviceWatch : public DeviceWatch
{
public:
    SimulatedDeviceWatch() : m_listener(gysim::StartListening()), m_onTheBus(ReceiversOnTheBus()) {}
    ~SimulatedDeviceWatch() override { gysim::StopListening(m_listener); }
    bool IsListening() const { return m_listener != 0; }

    std::vector<DeviceChange> TakeChanges() override
    {
        std::vector<DeviceChange> announced;
        for (const gysim::PlugEvent& event : gysim::TakePlugEvents(m_listener))
            announced.push_back({event.arrived ? DeviceChange::Kind::Arrived : DeviceChange::Kind::Removed,
                                 event.path});
        std::set<std::string> onTheBus = ReceiversOnTheBus();
        const std::vector<DeviceChange> seen = PathSetChanges(m_onTheBus, onTheBus);
        m_onTheBus = std::move(onTheBus);
        return m_merger.Merge(announced, seen, DeviceChangeMerger::Clock::now());
    }

private:
    std::uint64_t m_listener;
    std::set<std::string> m_onTheBus;
    DeviceChangeMerger m_merger{kAnnouncementGrace};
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
