// Idle time given only to the windows that have idle work.
//
// At every idle time of the event loop (after each timer tick and each event,
// a hundred times a second and more while a receiver is connected) wx walks
// every window, calling its internal idle handler, and sends an idle event to
// those that ask for one. A window holding some two thousand skinned controls
// spends most of the connected editor's time in that walk, although almost
// none of the controls ever has idle work.
//
// wxkdIdleOnDemand<Base> walks its windows as wx does but hands a window the
// idle pass only when it has work to do there; see wxkdHasIdleWork. The work
// wx does for a window at idle time is finishing a deferred show, bringing the
// keyboard order up to date after children were added, update events and idle
// events, and a focus loss that GTK reported late; the last is taken at the
// top-level window, which the walk reaches first. Hidden windows are passed
// over with all they hold, as in a collapsed panel: their idle work waits until
// they are shown again. Use it only for windows whose descendants have no idle
// handling of their own beyond that (the generic list, tree and splitter
// windows have; plain and skinned controls have not).
#pragma once

#include <wx/event.h>
#include <wx/window.h>

// Whether wx's idle pass would do anything for the window itself: a show or a
// keyboard order pending, or idle or update events wanted by the window or
// sent to every window.
bool wxkdHasIdleWork(const wxWindow& window);

// Gives the idle pass to the descendants of `window` that have idle work, as
// wx's own walk would give it to them; true when one of them asked for more.
bool wxkdSendIdleEventsToDescendants(wxWindow& window, wxIdleEvent& event);

template <class Base>
class wxkdIdleOnDemand : public Base {
public:
    using Base::Base;

    bool SendIdleEvents(wxIdleEvent& event) override
    {
        if (wxkdHasIdleWork(*this))
            return Base::SendIdleEvents(event);
        return wxkdSendIdleEventsToDescendants(*this, event);
    }
};
