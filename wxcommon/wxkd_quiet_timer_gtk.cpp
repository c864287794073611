/*
 * Runs the one-shot timer on a GLib timeout, with the source id in m_source doubling as the
 * running flag.
 */
#include "wxkd_quiet_timer.h"

#include <glib.h>

// A source left behind would call OnTimeout with a dangling pointer.
wxkdQuietTimer::~wxkdQuietTimer()
{
    Stop();
}

void wxkdQuietTimer::StartOnce(int milliseconds)
{
    Stop();
    m_interval = milliseconds;
    m_source = g_timeout_add(static_cast<guint>(milliseconds), reinterpret_cast<GSourceFunc>(&OnTimeout), this);
}

void wxkdQuietTimer::Stop()
{
    if (m_source != 0)
        g_source_remove(m_source);
    m_source = 0;
}

// The source ends with this call; the handler may start the timer again.
int wxkdQuietTimer::OnTimeout(void* timer)
{
    auto& self = *static_cast<wxkdQuietTimer*>(timer);
    // Cleared before the handler runs, so that a StartOnce from there does not remove the source
    // being dispatched.
    self.m_source = 0;
    wxTimerEvent event(self.m_identity);
    if (wxEvtHandler* owner = self.m_identity.GetOwner())
        owner->SafelyProcessEvent(event);
    return G_SOURCE_REMOVE;
}
