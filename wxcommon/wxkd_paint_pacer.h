// Repaints windows that show live values at a steady pace. A window asked for
// when nothing was repainted for a pace period is repainted at once, together
// with every window that waits; one asked for sooner waits. Values come in
// bursts (the link hands over what it read at each of its ticks), so the pass
// falls right after a burst, in the quiet between two ticks, and never holds
// up the next tick. When no further value comes, a timer repaints what waits
// a burst gap after the period's end: a stream's bursts always come first, and
// a last value still shows. So a stream costs at most one pass a period
// however fast it comes, and a single value shows without delay. The values
// themselves are taken by their windows at once; only the painting waits. The
// timer wakes no idle pass: repainting needs none, and a pass walks every
// window of the editor.
#pragma once

#include "wxkd_quiet_timer.h"

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <chrono>
#include <vector>

class wxkdPaintPacer
{
public:
    // `burstGapMilliseconds`: the longest quiet between two bursts of values.
    explicit wxkdPaintPacer(int periodMilliseconds, int burstGapMilliseconds = 0);

    void Refresh(wxWindow& window);
    // Repaints at once what waits for the end of the period.
    void Flush();

    bool IsWaiting() const { return !m_waiting.empty(); }
    bool IsWaiting(const wxWindow& window) const;
    int GetPeriod() const { return m_period; }

private:
    using Clock = std::chrono::steady_clock;

    void OnTimer(wxTimerEvent& event);

    const int m_period;
    const int m_burstGap;
    wxEvtHandler m_timerOwner;
    wxkdQuietTimer m_timer;
    Clock::time_point m_lastPass;
    std::vector<wxWeakRef<wxWindow>> m_waiting;
};

// Repaints `window` through `pacer`, or at once without one; the window
// repaints alone (wxkdPaintAlone), so it must paint every pixel of itself.
void wxkdRepaintLive(wxkdPaintPacer* pacer, wxWindow& window);
