#include "wxkdUSBConnection.h"

#include <wx/log.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxkdUSBEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxkdUSBConnection, wxWindow);

wxDEFINE_EVENT(wxEVT_USB_REPORT, wxkdUSBEvent);
wxDEFINE_EVENT(wxEVT_USB_CURRENT_CHOSEN, wxkdUSBEvent);
wxDEFINE_EVENT(wxEVT_USB_LIST_REFRESHED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_USB_LINK_LOST, wxCommandEvent);

wxkdUSBEvent::wxkdUSBEvent(wxEventType eventType, int id)
    : wxCommandEvent(eventType, id)
{
}

wxkdUSBConnection::wxkdUSBConnection() = default;

wxkdUSBConnection::wxkdUSBConnection(wxWindow* parent, wxWindowID id)
{
    Create(parent, id);
}

wxkdUSBConnection::~wxkdUSBConnection()
{
    Stop();
}

bool wxkdUSBConnection::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel"))
        return false;
    Hide();
    m_usbTimer.SetOwner(this, ID_USB_TIMER);
    m_idleTimer.SetOwner(this, ID_USB_IDLE_TIMER);
    Bind(wxEVT_TIMER, &wxkdUSBConnection::vOnUSBTimer, this, ID_USB_TIMER);
    Bind(wxEVT_TIMER, &wxkdUSBConnection::vOnIdleTimer, this, ID_USB_IDLE_TIMER);
    m_link.SetSendListener([this] { vWake(); });
    return true;
}

void wxkdUSBConnection::Start()
{
    m_quietTicks = 0;
    m_usbTimer.StartOnce(kUsbTickMs);
    m_idleTimer.StartOnce(kIdleTickMs);
}

void wxkdUSBConnection::Stop()
{
    m_usbTimer.Stop();
    m_idleTimer.Stop();
}

void wxkdUSBConnection::vOnUSBTimer(wxTimerEvent&)
{
    if (m_link.IsConnected()) {
        m_link.Process();
        // Every class is delivered, whatever an earlier one delivered.
        const bool monitor = DeliverReports(TopMessage::Monitor);
        const bool status = DeliverReports(TopMessage::Status);
        const bool command = DeliverReports(TopMessage::Command);
        if (monitor || status || command)
            NoteTraffic();
        if (!m_link.IsConnected())
            m_idleTimer.StartOnce(kIdleTickMs);
        if (m_link.WasLost())
            QueueLinkLost();
        if (!m_link.DownloadStep())
            m_link.StartDownload(false);
        if (m_link.GetDownloadState() == DownloadState::Running)
            NoteTraffic();
    }
    ArmUsbTimer();
}

// A tick that found traffic, or that follows a send, keeps the 10 ms pace.
void wxkdUSBConnection::ArmUsbTimer()
{
    m_quietTicks = m_trafficSinceTick ? 0 : m_quietTicks + 1;
    m_trafficSinceTick = false;
    m_usbTimer.StartOnce(m_quietTicks >= kTicksBeforeRest ? kRestingTickMs : kUsbTickMs);
}

// A send from a handler inside the tick only notes the traffic: the tick
// re-arms the timer when it ends. A stopped timer stays stopped.
void wxkdUSBConnection::vWake()
{
    NoteTraffic();
    if (m_usbTimer.IsRunning() && m_usbTimer.GetInterval() > kUsbTickMs)
        m_usbTimer.StartOnce(kUsbTickMs);
}

// Handlers in the parent run inside this loop; one of them may disconnect the
// link, which ends the delivery because PopMessage then gives nothing.
bool wxkdUSBConnection::DeliverReports(TopMessage messageClass)
{
    bool delivered = false;
    while (m_link.PopMessage(messageClass, m_report)) {
        delivered = true;
        wxkdUSBEvent event(wxEVT_USB_REPORT, 0);
        event.SetTopMessage(static_cast<int>(messageClass));
        event.SetEventObject(this);
        event.SetReport(m_report);
        const bool handled = ProcessWindowEvent(event);
        if (!handled && messageClass != TopMessage::Monitor)
            wxLogWarning("Could not process event!");
    }
    return delivered;
}

// Queued rather than sent: the parent may show a box, which must not run
// inside this tick.
void wxkdUSBConnection::QueueLinkLost()
{
    if (!GetParent())
        return;
    auto* lost = new wxCommandEvent(wxEVT_USB_LINK_LOST, GetId());
    lost->SetEventObject(this);
    wxQueueEvent(GetParent(), lost);
}

void wxkdUSBConnection::vOnIdleTimer(wxTimerEvent&)
{
    m_idleTimer.StartOnce(kIdleTickMs);
}
