// Reaching the main window's hidden children from a test and driving their
// timers by delivering the timer events, as the event loop would.
#pragma once

#include "kdgyusb_frame.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"

#include <gtest/gtest.h>

// FindWindow does not look into top-level children such as the list
// manager's hidden frame and the debug dialog, so look at the children.
inline wxWindow* FrameChild(wxWindow* frame, int id)
{
    for (wxWindow* child : frame->GetChildren())
        if (child->GetId() == id)
            return child;
    return nullptr;
}

inline wxkdUSBConnection* FrameLinkWindow(wxWindow* frame)
{
    return wxDynamicCast(FrameChild(frame, ID_USB_CONNECTION), wxkdUSBConnection);
}

inline wxkdGYUSBList* FrameList(wxWindow* frame)
{
    return dynamic_cast<wxkdGYUSBList*>(FrameChild(frame, ID_USB_LIST));
}

inline void DeliverTimer(wxEvtHandler* owner, int timerId)
{
    wxTimer timer(owner, timerId);
    wxTimerEvent event(timer);
    owner->ProcessEvent(event);
}

// One tick of each of the list manager's probe links, which brings the
// receivers' answers back.
inline void TickProbeLinks(wxkdGYUSBList* list)
{
    for (wxWindow* child : list->GetChildren())
        if (wxDynamicCast(child, wxkdUSBConnection))
            DeliverTimer(child, wxkdUSBConnection::ID_USB_TIMER);
}

// Runs the list manager's refresh to its end: a list tick, then a tick of its
// probe links.
inline void FinishListRefresh(wxkdGYUSBList* list)
{
    for (int tick = 0; tick < 200 && list->IsRefreshing(); ++tick) {
        DeliverTimer(list, wxkdGYUSBList::ID_REFRESH_TIMER);
        TickProbeLinks(list);
    }
    EXPECT_FALSE(list->IsRefreshing());
}
