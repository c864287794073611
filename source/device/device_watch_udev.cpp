// The device watch over libudev's monitor of hidraw nodes and an inotify watch
// of /dev. The monitor listens to the udev daemon, not the kernel, so a node
// is announced once its rules (group, access lists) are applied and it can be
// opened; the node itself, which the kernel makes, stands in for an
// announcement that does not come (no daemon, or one whose events do not
// reach this process, as in a container).
#include "device_changes.h"
#include "device_watch.h"
#include "node_folder_watch.h"

#include <libudev.h>
#include <poll.h>

namespace {

class UdevMonitor
{
public:
    UdevMonitor(udev* context, udev_monitor* monitor) : m_udev(context), m_monitor(monitor) {}
    ~UdevMonitor()
    {
        udev_monitor_unref(m_monitor);
        udev_unref(m_udev);
    }
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    std::vector<DeviceChange> Take()
    {
        std::vector<DeviceChange> changes;
        while (HasEventWaiting()) {
            udev_device* device = udev_monitor_receive_device(m_monitor);
            if (!device)
                break;
            AddChange(device, changes);
            udev_device_unref(device);
        }
        return changes;
    }

private:
    bool HasEventWaiting() const
    {
        pollfd waiting{udev_monitor_get_fd(m_monitor), POLLIN, 0};
        return poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
    }

    static void AddChange(udev_device* device, std::vector<DeviceChange>& changes)
    {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        if (!action || !node)
            return;
        const std::string what = action;
        if (what == "add")
            changes.push_back({DeviceChange::Kind::Arrived, node});
        else if (what == "remove")
            changes.push_back({DeviceChange::Kind::Removed, node});
    }

    udev* m_udev;
    udev_monitor* m_monitor;
};

// Either source may be missing, not both.
class SystemDeviceWatch : public DeviceWatch
{
public:
    SystemDeviceWatch(std::unique_ptr<UdevMonitor> monitor, std::unique_ptr<NodeFolderWatch> nodes)
        : m_monitor(std::move(monitor)), m_nodes(std::move(nodes))
    {
    }

    std::vector<DeviceChange> TakeChanges() override
    {
        return m_merger.Merge(m_monitor ? m_monitor->Take() : std::vector<DeviceChange>(),
                              m_nodes ? m_nodes->Take() : std::vector<DeviceChange>(), DeviceChangeMerger::Clock::now());
    }

private:
    std::unique_ptr<UdevMonitor> m_monitor;
    std::unique_ptr<NodeFolderWatch> m_nodes;
    DeviceChangeMerger m_merger{kAnnouncementGrace};
};

udev_monitor* OpenHidrawMonitor(udev* context)
{
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor)
        return nullptr;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        return nullptr;
    }
    return monitor;
}

// Without the daemon running (a container, a chroot) the monitor opens but
// never hears anything; the nodes are all there is to watch then.
bool IsUdevRunning(udev* context)
{
    udev_queue* queue = udev_queue_new(context);
    if (!queue)
        return false;
    const bool active = udev_queue_get_udev_is_active(queue) != 0;
    udev_queue_unref(queue);
    return active;
}

std::unique_ptr<UdevMonitor> OpenUdevMonitor()
{
    udev* context = udev_new();
    if (!context)
        return nullptr;
    udev_monitor* monitor = IsUdevRunning(context) ? OpenHidrawMonitor(context) : nullptr;
    if (!monitor) {
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<UdevMonitor>(context, monitor);
}

} // namespace

std::unique_ptr<DeviceWatch> OpenDeviceWatch()
{
    std::unique_ptr<UdevMonitor> monitor = OpenUdevMonitor();
    std::unique_ptr<NodeFolderWatch> nodes = NodeFolderWatch::Open("/dev", "hidraw");
    if (!monitor && !nodes)
        return nullptr;
    return std::make_unique<SystemDeviceWatch>(std::move(monitor), std::move(nodes));
}
