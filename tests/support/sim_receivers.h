// Simulated receivers as tests describe them: by name and faults, or by
// the firmware they run.
#pragma once

#include "gysim.h"

#include <string>

// A receiver at `path` running firmware major.minor which, after a good
// update, comes back with updateMajor.updateMinor (0.0: unchanged).
inline gysim::ReceiverConfig ReceiverWithFirmware(const std::string& path, int major, int minor,
                                                  int updateMajor = 0, int updateMinor = 0)
{
    gysim::ReceiverConfig config;
    config.path = path;
    config.firmwareMajor = major;
    config.firmwareMinor = minor;
    config.updateMajor = updateMajor;
    config.updateMinor = updateMinor;
    return config;
}

// A receiver at `path` that answers to `name`, with `faults` set.
inline gysim::ReceiverConfig NamedReceiver(const std::string& path, const std::string& name,
                                           unsigned faults = gysim::kNoFault)
{
    gysim::ReceiverConfig config;
    config.path = path;
    config.name = name;
    config.faults = faults;
    return config;
}
