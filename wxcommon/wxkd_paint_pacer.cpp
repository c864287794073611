/*
 * Refresh collects windows in m_waiting, then either flushes them on the spot or leaves them to
 * the one-shot timer. Both ways end in Flush, which invalidates the windows, empties the list and
 * starts a new period.
 */
#include "wxkd_paint_pacer.h"

#include "wxkd_live_paint.h"

#include <algorithm>

// The last pass is set one period back, so the first request is painted at once.
wxkdPaintPacer::wxkdPaintPacer(int periodMilliseconds, int burstGapMilliseconds)
    : m_period(periodMilliseconds),
      m_burstGap(burstGapMilliseconds),
      m_lastPass(Clock::now() - std::chrono::milliseconds(periodMilliseconds))
{
    m_timerOwner.Bind(wxEVT_TIMER, &wxkdPaintPacer::OnTimer, this);
    m_timer.SetOwner(&m_timerOwner, wxID_ANY);
}

void wxkdPaintPacer::Refresh(wxWindow& window)
{
    if (!IsWaiting(window))
        m_waiting.emplace_back(&window);
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastPass);
    if (since.count() >= m_period) {
        Flush();
        return;
    }
    // With a period of 40, a gap of 10 and 15 ms gone, the timer gets 35 ms; a running timer keeps
    // its deadline, so steady requests cannot postpone it.
    if (!m_timer.IsRunning())
        m_timer.StartOnce(std::max(1, m_period + m_burstGap - static_cast<int>(since.count())));
}

bool wxkdPaintPacer::IsWaiting(const wxWindow& window) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [&window](const wxWeakRef<wxWindow>& waiting) { return waiting == &window; });
}

void wxkdPaintPacer::Flush()
{
    m_timer.Stop();
    // A weak reference turns null when its window is destroyed while waiting.
    for (const wxWeakRef<wxWindow>& window : m_waiting)
        if (window)
            window->Refresh();
    m_waiting.clear();
    m_lastPass = Clock::now();
}

void wxkdPaintPacer::OnTimer(wxTimerEvent&)
{
    Flush();
}

void wxkdRepaintLive(wxkdPaintPacer* pacer, wxWindow& window)
{
    wxkdPaintAlone(window);
    if (pacer)
        pacer->Refresh(window);
    else
        window.Refresh();
}
