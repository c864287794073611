#include "wxkdGYUSBList.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

wxkdGYUSBList::wxkdGYUSBList(wxWindow* parent, wxWindowID id, UsbLink* mainLink)
    : wxFrame(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_refreshTimer(this, ID_REFRESH_TIMER),
      m_mainLink(mainLink)
{
    m_probeWindow = new wxkdUSBConnection(this, GetId());
    Bind(wxEVT_TIMER, &wxkdGYUSBList::vOnRefreshTimer, this, ID_REFRESH_TIMER);
    Bind(wxEVT_USB_REPORT, &wxkdGYUSBList::vOnProbeReport, this);
}

wxkdGYUSBList::~wxkdGYUSBList()
{
    m_refreshTimer.Stop();
}

void wxkdGYUSBList::Refresh(bool pickFirst, bool disconnectMain)
{
    if (IsRefreshing()) {
        std::printf("**Can't reset USB while enumerating, please try again\n");
        return;
    }
    std::printf("##starting the refresh list state machine\n");
    m_pickFirst = pickFirst;
    m_keepBootLoaderCurrent = !disconnectMain;
    if (disconnectMain) {
        std::printf("**Disconnecting all/refreshing all interfaces.\n");
        if (m_mainLink && m_mainLink->IsConnected())
            m_mainLink->CloseNow();
    }
    m_state = Enumerating;
    m_refreshTimer.Start(kTickMs, wxTIMER_CONTINUOUS);
}

void wxkdGYUSBList::SetCurrentIndex(int index)
{
    m_index = (index >= -1 && index < static_cast<int>(m_entries.size())) ? index : -1;
}

void wxkdGYUSBList::GetCurrent(ReceiverEntry& entry) const
{
    if (m_index >= 0 && m_index < static_cast<int>(m_entries.size()))
        entry = m_entries[static_cast<std::size_t>(m_index)];
    else
        entry.Reset();
}

void wxkdGYUSBList::UpdateCurrent(const ReceiverEntry& entry)
{
    if (m_index < 0 || m_index >= static_cast<int>(m_entries.size()))
        return;
    ReceiverEntry& current = m_entries[static_cast<std::size_t>(m_index)];
    current.info = entry.info;
    current.friendlyName = entry.friendlyName;
    current.alive = entry.alive;
}

void wxkdGYUSBList::MarkCurrentRunning()
{
    if (m_index >= 0 && m_index < static_cast<int>(m_entries.size()))
        m_entries[static_cast<std::size_t>(m_index)].bootLoader = 0;
}

void wxkdGYUSBList::vOnRefreshTimer(wxTimerEvent&)
{
    if (!m_probeWindow)
        return;
    switch (m_state) {
    case Enumerating: DoEnumerating(); break;
    case NextDevice: DoNextDevice(); break;
    case WaitPing: DoWaitPing(); break;
    case GotPing: DoGotPing(); break;
    case WaitName: DoWaitName(); break;
    case GotName: DoGotName(); break;
    case CloseDevice: DoCloseDevice(); break;
    case Terminate: DoTerminate(); break;
    case WaitBootLoader: DoWaitBootLoader(); break;
    case Idle: break;
    }
}

void wxkdGYUSBList::DoEnumerating()
{
    std::printf("## enumerating\n");
    m_probeWindow->Start();
    m_workEntries.clear();
    m_workOpenFailures.clear();
    RememberMainReceiver();
    RememberBootLoaderCurrent();
    m_found.clear();
    m_probeWindow->Link().Enumerate(m_found);
    m_index = -1;
    std::printf("Enumerated %d devices \n", static_cast<int>(m_found.size()));
    for (const HidDeviceInfo& info : m_found) {
        ReceiverEntry entry;
        entry.info = info;
        m_workEntries.push_back(entry);
    }
    m_state = NextDevice;
}

// The receiver the main link is using is not opened a second time: its entry
// is carried over from the previous list.
void wxkdGYUSBList::RememberMainReceiver()
{
    m_currentCopy.Reset();
    if (!m_mainLink || !m_mainLink->IsConnected() || m_mainLink->GetPath().empty())
        return;
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [this](const ReceiverEntry& entry) {
        return entry.key == m_mainLink->GetPath();
    });
    if (found == m_entries.end())
        return;
    m_currentCopy = *found;
    m_currentCopy.current = 1;
}

// A current receiver in its boot loader is not open on the main link, so it
// is probed again like the others; found in its boot loader again, it stays
// current, unless the refresh began by closing the main link.
void wxkdGYUSBList::RememberBootLoaderCurrent()
{
    m_bootLoaderCurrentKey.clear();
    if (!m_keepBootLoaderCurrent || m_index < 0 || m_index >= static_cast<int>(m_entries.size()))
        return;
    const ReceiverEntry& current = m_entries[static_cast<std::size_t>(m_index)];
    if (current.bootLoader)
        m_bootLoaderCurrentKey = current.key;
}

void wxkdGYUSBList::DoNextDevice()
{
    std::printf("## next device \n");
    ++m_index;
    if (!HasWorkEntry()) {
        std::printf(" no more devices\n");
        m_index = -1;
        m_state = Terminate;
        return;
    }
    ReceiverEntry& entry = WorkEntry();
    std::ostringstream text;
    text << "Connecting to new device #" << m_index << '\n';
    HidDevice::DumpInfo(entry.info, text);
    std::printf("%s \n", text.str().c_str());
    entry.key = entry.info.path;

    if (!m_currentCopy.key.empty() && m_currentCopy.key == entry.info.path) {
        std::printf("****THIS IS THE CURRENT DEVICE!!****\n");
        entry = m_currentCopy;
        return;
    }
    std::printf("**(1)\n");
    UsbLink& probe = m_probeWindow->Link();
    const bool connected = probe.Connect(entry.info.path);
    std::printf("**(2)\n");
    if (connected) {
        std::printf(" ** it connected\n");
        probe.SendCommand(UsbCommand::Ping);
        std::printf("**(3)\n");
    } else {
        m_workOpenFailures.push_back({entry.info.path, probe.Device().LastOpenError()});
    }
    m_state = WaitPing;
    m_waitCounter = kAnswerTicks;
}

void wxkdGYUSBList::DoWaitPing()
{
    if (--m_waitCounter > 0)
        return;
    if (m_probeWindow->Link().IsConnected()) {
        AskForBootLoader();
        return;
    }
    GiveUpOnUnansweredReceiver();
}

// A receiver that answers neither the ping nor the checksum is not listed.
void wxkdGYUSBList::GiveUpOnUnansweredReceiver()
{
    if (HasWorkEntry())
        WorkEntry().valid = 0;
    std::printf("### HAD TO FORCE termination, too much wait\n");
    m_state = CloseDevice;
}

// Only a receiver that did not answer the ping gets here. The checksum request
// reads the flash and changes nothing, in the firmware and in the boot loader.
void wxkdGYUSBList::AskForBootLoader()
{
    std::printf("## no ping answer, asking for the checksum\n");
    m_probeWindow->Link().SendCommand(UsbCommand::Checksum);
    m_state = WaitBootLoader;
    m_waitCounter = kBootLoaderTicks;
}

void wxkdGYUSBList::DoWaitBootLoader()
{
    if (--m_waitCounter > 0)
        return;
    GiveUpOnUnansweredReceiver();
}

void wxkdGYUSBList::DoGotPing()
{
    std::printf("##Got ping!\n");
    std::printf(" wait counter: %d\n", m_waitCounter);
    m_probeWindow->Link().SendCommand(UsbCommand::ReadFriendlyName);
    m_state = WaitName;
    m_waitCounter = kAnswerTicks;
}

// A receiver that answered the ping but not the name stays listed, nameless.
void wxkdGYUSBList::DoWaitName()
{
    if (--m_waitCounter > 0)
        return;
    std::printf("### HAD TO FORCE termination, too much wait\n");
    m_state = CloseDevice;
}

void wxkdGYUSBList::DoGotName()
{
    std::printf("##Got Name!\n");
    std::printf(" wait counter: %d\n", m_waitCounter);
    m_state = CloseDevice;
}

void wxkdGYUSBList::DoCloseDevice()
{
    std::printf("## Closing device\n");
    m_probeWindow->Link().Disconnect();
    m_state = NextDevice;
}

// The probe link's timers stop with the refresh: between refreshes it has
// nothing to poll.
void wxkdGYUSBList::DoTerminate()
{
    std::printf("## terminating\n");
    m_probeWindow->Link().Disconnect();
    m_probeWindow->Stop();
    m_state = Idle;
    m_index = -1;
    m_refreshTimer.Stop();
    KeepAnsweringEntries();
    m_openFailures = m_workOpenFailures;
    if (m_pickFirst)
        PickFirst();
    wxCommandEvent refreshed(wxEVT_USB_LIST_REFRESHED, GetId());
    refreshed.SetEventObject(this);
    SendToParent(refreshed);
}

void wxkdGYUSBList::KeepAnsweringEntries()
{
    m_entries.clear();
    for (ReceiverEntry& entry : m_workEntries) {
        if (!entry.valid)
            continue;
        if (entry.bootLoader && !m_bootLoaderCurrentKey.empty() && entry.key == m_bootLoaderCurrentKey)
            entry.current = 1;
        m_entries.push_back(entry);
        if (entry.current)
            m_index = static_cast<int>(m_entries.size()) - 1;
    }
}

// A receiver that runs its firmware goes before one in its boot loader, which
// is picked only when no other answered.
void wxkdGYUSBList::PickFirst()
{
    std::printf("**Picking first available\n");
    if (!m_entries.empty()) {
        const auto running = std::find_if(m_entries.begin(), m_entries.end(),
                                          [](const ReceiverEntry& entry) { return !entry.bootLoader; });
        m_index = running == m_entries.end() ? 0 : static_cast<int>(running - m_entries.begin());
        for (ReceiverEntry& entry : m_entries)
            entry.current = 0;
        m_entries[static_cast<std::size_t>(m_index)].current = 1;
    }
    wxkdUSBEvent chosen(wxEVT_USB_CURRENT_CHOSEN, m_index);
    chosen.SetEventObject(this);
    SendToParent(chosen);
}

void wxkdGYUSBList::SendToParent(wxEvent& event)
{
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(event);
}

bool wxkdGYUSBList::HasWorkEntry() const
{
    return m_index >= 0 && m_index < static_cast<int>(m_workEntries.size());
}

// An alive answer that comes late, after the checksum request, still shows a
// receiver that runs its firmware.
void wxkdGYUSBList::vOnProbeReport(wxkdUSBEvent& event)
{
    const ReportBytes& report = event.GetReport();
    if (report.size() < 4)
        return;
    if (m_state == WaitBootLoader && report[0] != 0x32) {
        TakeBootLoaderAnswer(event);
        return;
    }
    switch (report[0]) {
    case 0x32:
        std::printf(" Response ALIVE\n");
        if (m_state == WaitPing || m_state == WaitBootLoader)
            TakeAlive(report);
        return;
    case 0x47:
        if (m_state != WaitName)
            return;
        {
            const std::string name = ReadReportName(report);
            if (HasWorkEntry())
                WorkEntry().friendlyName = name;
            std::printf(" response FRIENDLY NAME: %s\n", name.c_str());
        }
        m_state = GotName;
        return;
    default:
        std::printf(".");
        return;
    }
}

void wxkdGYUSBList::TakeAlive(const ReportBytes& report)
{
    if (HasWorkEntry())
        std::copy_n(report.begin() + 1, ReceiverEntry::kAliveLength, WorkEntry().alive.begin());
    m_state = GotPing;
}

// The checksum answer is the next status report, whatever its code.
void wxkdGYUSBList::TakeBootLoaderAnswer(const wxkdUSBEvent& event)
{
    if (event.GetTopMessage() != static_cast<int>(TopMessage::Status))
        return;
    std::printf(" Response CHECKSUM: in boot loader\n");
    if (HasWorkEntry())
        WorkEntry().bootLoader = 1;
    m_state = CloseDevice;
}

bool wxkdGYUSBList::WasListed(const std::string& path) const
{
    return std::any_of(m_found.begin(), m_found.end(),
                       [&path](const HidDeviceInfo& info) { return info.path == path; });
}
