#include "wxkd_idle_on_demand.h"

namespace {

constexpr long kAsksForEvents = wxWS_EX_PROCESS_IDLE | wxWS_EX_PROCESS_UI_UPDATES;

// Every window gets idle or update events unless wx was told to send them
// only to the windows that ask.
bool EventsForEveryWindow()
{
    return wxIdleEvent::GetMode() == wxIDLE_PROCESS_ALL || wxUpdateUIEvent::GetMode() == wxUPDATE_UI_PROCESS_ALL;
}

// wxGTK keeps a deferred show and a changed keyboard order in two flags of
// the window, which its internal idle handler reads.
bool HasPendingWork(const wxWindow& window)
{
    return window.m_showOnIdle || window.m_dirtyTabOrder || (window.GetExtraStyle() & kAsksForEvents) != 0;
}

// Hidden windows and everything in them are passed over: what waits there (a
// keyboard order, an idle event asked for) is done in the first pass after
// the window is shown again.
bool SendToDescendants(wxWindow& window, wxIdleEvent& event)
{
    bool moreRequested = false;
    for (wxWindow* child : window.GetChildren()) {
        if (!child->IsShown())
            continue;
        if (HasPendingWork(*child) ? child->SendIdleEvents(event) : SendToDescendants(*child, event))
            moreRequested = true;
    }
    return moreRequested;
}

} // namespace

bool wxkdHasIdleWork(const wxWindow& window)
{
    return HasPendingWork(window) || EventsForEveryWindow();
}

// The modes are the same for the whole walk, so they are read once.
bool wxkdSendIdleEventsToDescendants(wxWindow& window, wxIdleEvent& event)
{
    if (EventsForEveryWindow())
        return window.wxWindow::SendIdleEvents(event);
    return SendToDescendants(window, event);
}
