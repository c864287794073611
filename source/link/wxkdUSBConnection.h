// The live side of a receiver link: an invisible child window that owns one
// UsbLink, polls it on a 10 ms one-shot timer and hands every incoming report
// to its parent as a wxkdUSBEvent, synchronously, in class order (all Monitor
// reports of a tick, then Status, then Command).
//
// A link with nothing to do rests: after kTicksBeforeRest ticks in a row
// that delivered no report, queued none and moved no download, the timer
// ticks every kRestingTickMs instead, so an idle editor wakes up a few times
// a second rather than a hundred. The next send wakes it at once, and the
// first report a resting tick delivers brings back the 10 ms pace.
#pragma once

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "usb_link.h"
#include "wxkd_quiet_timer.h"

// One incoming report, or the receiver list's choice of a current receiver.
class wxkdUSBEvent : public wxCommandEvent
{
public:
    explicit wxkdUSBEvent(wxEventType eventType = wxEVT_NULL, int id = 0);

    wxEvent* Clone() const override { return new wxkdUSBEvent(*this); }

    int GetTopMessage() const { return m_topMessage; }
    void SetTopMessage(int topMessage) { m_topMessage = topMessage; }
    const ReportBytes& GetReport() const { return m_report; }
    void SetReport(const ReportBytes& report) { m_report = report; }

private:
    int m_topMessage = 0;
    ReportBytes m_report;

    wxDECLARE_DYNAMIC_CLASS(wxkdUSBEvent);
};

// An incoming report; id 0, event object the link window.
wxDECLARE_EVENT(wxEVT_USB_REPORT, wxkdUSBEvent);
// The receiver list picked a current receiver; id = its index, -1 for none.
wxDECLARE_EVENT(wxEVT_USB_CURRENT_CHOSEN, wxkdUSBEvent);
// A refresh of the receiver list has finished; id = the list manager's id.
wxDECLARE_EVENT(wxEVT_USB_LIST_REFRESHED, wxCommandEvent);
// The link closed because its receiver went away (UsbLink::WasLost); queued
// to the parent, id = the link window's id, event object the link window.
wxDECLARE_EVENT(wxEVT_USB_LINK_LOST, wxCommandEvent);

class wxkdUSBConnection : public wxWindow
{
public:
    enum { ID_USB_TIMER = 500, ID_USB_IDLE_TIMER = 501 };
    static constexpr int kUsbTickMs = 10;
    static constexpr int kIdleTickMs = 200;
    static constexpr int kRestingTickMs = 50;
    static constexpr int kTicksBeforeRest = 20;

    wxkdUSBConnection();
    wxkdUSBConnection(wxWindow* parent, wxWindowID id);
    ~wxkdUSBConnection() override;

    bool Create(wxWindow* parent, wxWindowID id);

    // Starts both timers; they re-arm themselves until Stop.
    void Start();
    void Stop();
    // Whether the ticks are going: the USB timer and the idle timer both run
    // from Start until Stop.
    bool IsRunning() const { return m_usbTimer.IsRunning() && m_idleTimer.IsRunning(); }

    UsbLink& Link() { return m_link; }
    // The idle timer is re-armed when a delayed disconnect has closed the link.
    bool IsIdleTimerRunning() const { return m_idleTimer.IsRunning(); }

    // One tick: poll the receiver, deliver what arrived, advance a download.
    void vOnUSBTimer(wxTimerEvent& event);
    // The USB timer's current period: kUsbTickMs, or kRestingTickMs at rest.
    int GetTickInterval() const { return m_usbTimer.GetInterval(); }

private:
    void vOnIdleTimer(wxTimerEvent& event);
    // Whether anything was delivered; false when the queue was empty.
    bool DeliverReports(TopMessage messageClass);
    void NoteTraffic() { m_trafficSinceTick = true; }
    // Brings a resting timer back to the 10 ms pace at once.
    void vWake();
    void ArmUsbTimer();
    void QueueLinkLost();

    UsbLink m_link;
    wxkdQuietTimer m_usbTimer;
    wxkdQuietTimer m_idleTimer;
    ReportBytes m_report;
    bool m_trafficSinceTick = false;
    int m_quietTicks = 0;

    wxDECLARE_DYNAMIC_CLASS(wxkdUSBConnection);
    wxDECLARE_NO_COPY_CLASS(wxkdUSBConnection);
};
