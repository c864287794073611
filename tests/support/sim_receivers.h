// Simulated receivers for tests that flash firmware.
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
