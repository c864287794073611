// One receiver as the receiver list knows it: what enumeration found, the path
// it is opened with, its friendly name and its last alive answer, or that it
// sits in its boot loader.
#pragma once

#include <array>
#include <string>

#include "hid_device.h"

struct ReceiverEntry
{
    // Bytes 1 to 7 of the receiver's alive answer.
    static constexpr int kAliveLength = 7;

    HidDeviceInfo info;
    std::string key;
    std::string friendlyName;
    unsigned char current = 0;
    unsigned char valid = 1;
    // It answered the checksum request but not the ping: its firmware is
    // missing (an update did not finish) and only its boot loader runs.
    unsigned char bootLoader = 0;
    std::array<unsigned char, kAliveLength> alive{};

    void Reset() { *this = ReceiverEntry(); }

    // The firmware version the receiver reported in its alive answer.
    int FirmwareMajor() const { return alive[4]; }
    int FirmwareMinor() const { return alive[5]; }
    // Until its next alive answer, as a receiver that has not reported one.
    void ClearFirmware() { alive[4] = 0; alive[5] = 0; }
};
