// Arrivals and departures of devices on the bus, as the system announces them.
//
// The executable links one source: the system's device monitor (libudev) for
// the real editor, the simulated receivers' own announcements for tests and
// gyusb-editor-sim. Callers ask for the changes on their tick; where no watch
// can be opened they fall back to looking at the bus from time to time.
//
// Error contract: nothing throws and nothing blocks. OpenDeviceWatch returns
// null when the system offers no monitor (no udev, no netlink in a container);
// TakeChanges returns nothing once the monitor failed.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct DeviceChange
{
    enum class Kind { Arrived, Removed };
    Kind kind = Kind::Arrived;
    // The path hidapi opens the device by.
    std::string path;

    bool operator==(const DeviceChange& other) const { return kind == other.kind && path == other.path; }
};

class DeviceWatch
{
public:
    virtual ~DeviceWatch() = default;
    // The changes announced since the last call, oldest first.
    virtual std::vector<DeviceChange> TakeChanges() = 0;
};

std::unique_ptr<DeviceWatch> OpenDeviceWatch();
