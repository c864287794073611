// A main window stand-in with its own link window and the receiver list
// manager; the test delivers the timer events of the list and of its probe
// links itself. Fixtures built on it bind the list's events on `mainFrame`.
#pragma once

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "gysim.h"
#include "wxkdGYUSBList.h"

class ListManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gysim::Reset();
        gysim::UseManualClock();
        mainFrame = new wxFrame(nullptr, wxID_ANY, "receiver list test");
        mainWindow = new wxkdUSBConnection(mainFrame, 444);
        list = new wxkdGYUSBList(mainFrame, 443, &mainWindow->Link());
        listTicks = std::make_unique<wxTimer>(list, wxkdGYUSBList::ID_REFRESH_TIMER);
    }

    void TearDown() override
    {
        listTicks.reset();
        delete mainFrame;
        gysim::Reset();
    }

    static void AddReceiver(const std::string& path, const std::string& name, unsigned faults = gysim::kNoFault,
                            int firmwareMajor = 1)
    {
        gysim::ReceiverConfig config;
        config.path = path;
        config.name = name;
        config.faults = faults;
        config.firmwareMajor = firmwareMajor;
        ASSERT_TRUE(gysim::AddReceiver(config));
    }

    // One tick of the list's state machine, then one of each probe link,
    // which carries the receivers' answers back before the next list tick.
    void Tick()
    {
        wxTimerEvent listEvent(*listTicks);
        list->ProcessWindowEvent(listEvent);
        for (wxWindow* child : list->GetChildren()) {
            if (auto* probe = wxDynamicCast(child, wxkdUSBConnection)) {
                wxTimer probeTicks(probe, wxkdUSBConnection::ID_USB_TIMER);
                wxTimerEvent probeEvent(probeTicks);
                probe->ProcessWindowEvent(probeEvent);
            }
        }
    }

    wxFrame* mainFrame = nullptr;
    wxkdUSBConnection* mainWindow = nullptr;
    wxkdGYUSBList* list = nullptr;
    std::unique_ptr<wxTimer> listTicks;
};
