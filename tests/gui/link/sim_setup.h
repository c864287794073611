// Starts each test from a bus holding one simulated receiver on a manual clock,
// whose monitor streams send one report every 10 ms.
#pragma once

#include <gtest/gtest.h>

#include "gysim.h"

inline void UseOneSimulatedReceiver(const char* path)
{
    gysim::Reset();
    gysim::UseManualClock();
    gysim::ReceiverConfig config;
    config.path = path;
    config.monitorRate = 100;
    ASSERT_TRUE(gysim::AddReceiver(config));
}
