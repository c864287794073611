// A link connected to one simulated receiver on a manual clock, reached through
// the ordinary hidapi calls of the device library.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gysim.h"
#include "usb_link.h"

class SimReceiverTest : public ::testing::Test
{
protected:
    static constexpr const char* kPath = "sim-receiver-1";

    void SetUp() override
    {
        gysim::Reset();
        gysim::UseManualClock();
        gysim::ReceiverConfig config;
        config.path = kPath;
        ASSERT_TRUE(gysim::AddReceiver(config));
        ASSERT_TRUE(link.Connect(kPath));
    }

    void TearDown() override { gysim::Reset(); }

    // The reports the receiver got, each without hidapi's report id byte.
    std::vector<gysim::Report> ReceivedByReceiver() const
    {
        std::vector<gysim::Report> reports = gysim::SentReports(kPath);
        for (gysim::Report& report : reports) {
            if (!report.empty())
                report.erase(report.begin());
        }
        return reports;
    }

    gysim::ReceiverState ReceiverState() const { return gysim::State(kPath).value(); }

    UsbLink link;
};
