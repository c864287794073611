// A one-shot timer that sends wxEVT_TIMER to its owner as wxTimer does, with
// the owner and id given, but does not wake the event loop's idle pass. wx
// runs an idle pass, a walk over the windows, after every wxTimer tick, even
// when the handler did nothing that needs one; a link polled every 10 ms
// would pay a hundred walks over some thousand windows a second. Whatever a
// handler queues or posts still wakes the idle pass itself.
#pragma once

#include <wx/event.h>
#include <wx/timer.h>

class wxkdQuietTimer
{
public:
    wxkdQuietTimer() = default;
    ~wxkdQuietTimer();
    wxkdQuietTimer(const wxkdQuietTimer&) = delete;
    wxkdQuietTimer& operator=(const wxkdQuietTimer&) = delete;

    void SetOwner(wxEvtHandler* owner, int id) { m_identity.SetOwner(owner, id); }

    // Fires once after `milliseconds`; a running timer starts over.
    void StartOnce(int milliseconds);
    void Stop();
    bool IsRunning() const { return m_source != 0; }
    // The period of the last start.
    int GetInterval() const { return m_interval; }

private:
    static int OnTimeout(void* timer);

    // Never started: the events carry it, so handlers see the owner and id
    // of a wxTimer.
    wxTimer m_identity;
    unsigned m_source = 0;
    int m_interval = 0;
};
