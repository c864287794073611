// Message boxes raised by what a receiver says, kept harmless whatever it says
// and how often: a notice of one kind is shown once however often it is
// raised while it waits or is on screen, and a box never opens while another
// notice's box is open, since a modal box handles queued events inside its
// own loop and would otherwise open the next box inside itself.
#pragma once

#include <set>
#include <vector>

class ReceiverNotices {
public:
    // A report asks for a notice of `kind`. True when the caller is to queue
    // an event for it; false when one of that kind already waits or is shown.
    bool Raise(int kind);

    // The queued event of `kind` is handled. True when its box is to be shown
    // now; the caller then calls Shown once the box has closed. False when the
    // kind no longer waits or another notice's box is open: Shown hands it
    // back later.
    bool BeginShow(int kind);

    // The box shown after BeginShow has closed. Returns the kinds still
    // waiting, for which the caller queues events again.
    std::vector<int> Shown();

    bool IsShowing() const { return m_showing != kNone; }

private:
    static constexpr int kNone = -1;
    std::set<int> m_waiting;
    int m_showing = kNone;
};
