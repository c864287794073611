#include "receiver_session.h"

#include "KDGYInfo_Control.h"
#include "receiver_access.h"
#include "receiver_commands.h"
#include "receiver_reports.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"

#include <algorithm>
#include <cstdio>

// The main link window talks to the current receiver; the list manager probes
// every receiver on a link of its own and is handed the main link so that it
// recognises, and can close, the receiver in use.
ReceiverSession::ReceiverSession(wxWindow* owner, int linkId, int listId, ReceiverSessionListener& listener)
    : m_owner(owner),
      m_listener(listener),
      m_linkWindow(new wxkdUSBConnection(owner, linkId)),
      m_list(new wxkdGYUSBList(owner, listId, &m_linkWindow->Link())),
      m_deviceWatch(OpenDeviceWatch())
{
    m_linkWindow->Start();
    owner->Bind(wxEVT_USB_CURRENT_CHOSEN, &ReceiverSession::OnListEvent, this);
    owner->Bind(wxEVT_USB_LIST_REFRESHED, &ReceiverSession::OnListEvent, this);
    owner->Bind(wxEVT_USB_LINK_LOST, &ReceiverSession::OnLinkLost, this);
}

// The receiver is closed at once: nothing queued for it matters any more.
ReceiverSession::~ReceiverSession()
{
    m_owner->Unbind(wxEVT_USB_CURRENT_CHOSEN, &ReceiverSession::OnListEvent, this);
    m_owner->Unbind(wxEVT_USB_LIST_REFRESHED, &ReceiverSession::OnListEvent, this);
    m_owner->Unbind(wxEVT_USB_LINK_LOST, &ReceiverSession::OnLinkLost, this);
    Link().CloseNow();
}

UsbLink& ReceiverSession::Link() const
{
    return m_linkWindow->Link();
}

bool ReceiverSession::IsConnected() const
{
    return Link().IsConnected();
}

ReceiverEntry ReceiverSession::Current() const
{
    ReceiverEntry current;
    m_list->GetCurrent(current);
    return current;
}

bool ReceiverSession::CurrentInBootLoader() const
{
    return Current().bootLoader != 0;
}

void ReceiverSession::Start()
{
    m_justConnected = true;
    m_noResponseCount = 0;
    m_tickCount = 0;
    m_linkWindow->Hide();
    m_list->Hide();
    Refresh(true, false);
}

void ReceiverSession::Tick()
{
    FollowDeviceChanges();
    NoticeConnectionEnd();
    ProbeLostReceiver();
    if (IsConnected())
        TickConnected();
    else
        TickDisconnected();
    if (!m_deviceWatch && PeriodicRefreshDue(m_tickCount))
        Refresh(!IsConnected() && !m_userHold, false);
}

// Any arrival or departure refreshes the list as soon as no refresh runs,
// making the first receiver that answers current when none is connected and
// the user holds nothing. The link itself closes at the first failed read or
// write of a receiver that left.
void ReceiverSession::FollowDeviceChanges()
{
    if (!m_deviceWatch)
        return;
    for (const DeviceChange& change : m_deviceWatch->TakeChanges()) {
        m_busChanged = true;
        if (change.kind == DeviceChange::Kind::Arrived)
            m_arrivedKeys.push_back(change.path);
    }
    if (!m_busChanged || m_list->IsRefreshing())
        return;
    m_busChanged = false;
    Refresh(!IsConnected() && !m_userHold, false);
}

// A receiver plugged in while none is connected is connected once its probe
// answered, even against the user's Disconnect or "No Device": plugging one in
// is asking for it. Devices that did not answer (not receivers) change nothing.
// While a newer change waits for its refresh, the arrivals wait with it.
void ReceiverSession::ConnectArrivedReceiver()
{
    if (m_busChanged)
        return;
    std::vector<std::string> arrived;
    arrived.swap(m_arrivedKeys);
    if (IsConnected() || m_list->IsRefreshing())
        return;
    const std::vector<ReceiverEntry>& entries = m_list->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (std::find(arrived.begin(), arrived.end(), entries[i].key) == arrived.end())
            continue;
        m_userHold = false;
        m_list->SetCurrentIndex(static_cast<int>(i));
        CurrentChosen(static_cast<int>(i), false);
        return;
    }
}

// However the link closed (the receiver went away, the keep-alive gave up, the
// user disconnected), the window is told; it shows the state before any box,
// which may stay open for long. A receiver that went away while listed is
// looked for again.
void ReceiverSession::NoticeConnectionEnd()
{
    const bool connected = IsConnected();
    const bool ended = m_linkWasConnected && !connected;
    m_linkWasConnected = connected;
    if (!ended)
        return;
    m_requested.Forget();
    if (Link().WasLost()) {
        m_silentKey = Link().GetPath();
        m_probeLost = true;
    }
    m_listener.ReceiverLeft();
}

// A lost receiver is connected again only once a probe hears it: one that
// still sits on the bus but takes no reports would otherwise be reopened and
// lost over and over. A receiver that left the bus is dropped by the refresh
// its departure starts; the probe here is for one nothing announced.
void ReceiverSession::ProbeLostReceiver()
{
    if (!m_probeLost || m_silentKey.empty() || m_busChanged || m_list->IsRefreshing())
        return;
    m_probeLost = false;
    Refresh(false, false);
}

// A receiver starts without its monitor streams and its preset unknown: the
// window is told at the first tick of the connection, and asks about a
// receiver only once (one that comes back by itself is not asked again; a
// question open while the same receiver is connected anew counts for that
// connection too).
void ReceiverSession::TickConnected()
{
    m_listener.ShowConnection(true);
    if (m_justConnected) {
        m_justConnected = false;
        m_listener.ReceiverConnected();
        AskWhatIsUnknown();
        AskOncePerReceiver();
        m_noResponseCount = 0;
        return;
    }
    switch (NextKeepAliveStep(m_noResponseCount)) {
    case KeepAliveStep::Wait:
        break;
    case KeepAliveStep::Ping:
        std::printf("*Sending Ping message\n");
        Link().SendCommand(UsbCommand::Ping);
        break;
    case KeepAliveStep::Disconnect:
        Link().Disconnect();
        std::printf("**Warning: disconnecting due to no response...\n");
        m_silentKey = Link().GetPath();
        Refresh(false, false);
        break;
    }
}

void ReceiverSession::AskOncePerReceiver()
{
    const std::string key = Link().GetPath();
    if (key == m_askedKey)
        return;
    m_askedKey = key;
    m_listener.NewReceiverConnected();
    if (Link().GetPath() == m_askedKey)
        m_justConnected = false;
}

// A receiver the probe never heard from, such as one just brought back from
// its boot loader, tells its version and name at once rather than at the
// first keep-alive ping.
void ReceiverSession::AskWhatIsUnknown()
{
    const ReceiverEntry current = Current();
    if (current.FirmwareMajor() == 0)
        Link().SendCommand(UsbCommand::Ping);
    if (current.friendlyName.empty())
        AskName();
}

void ReceiverSession::AskName()
{
    if (Link().SendCommand(UsbCommand::ReadFriendlyName))
        m_requested.Asked(kReceiverNameAnswer);
}

// Auto-connect leaves alone what the user chose (Disconnect, "No Device"), a
// receiver that stopped answering until a probe hears it again, and the
// list while a refresh is deciding which receiver is current.
void ReceiverSession::TickDisconnected()
{
    m_listener.ShowConnection(false);
    if (!m_autoConnect || m_userHold || m_list->IsRefreshing())
        return;
    if (!m_silentKey.empty() && Current().key == m_silentKey)
        return;
    if (!ConnectCurrent())
        return;
    m_justConnected = true;
    m_listener.ReceiverChosen();
}

// Every refresh leaves the receiver box usable: a scan or a choice made
// meanwhile waits for the end of the refresh.
void ReceiverSession::Refresh(bool pickFirst, bool disconnectMain)
{
    if (m_box)
        m_box->vSetScanBusy(true, false);
    m_list->Refresh(pickFirst, disconnectMain);
}

// Connects the main link to the current receiver. An empty key fails quietly;
// a receiver this user may not open is explained once. A receiver in its boot
// loader is not connected: it runs no preset and answers no ping, and only the
// firmware update, which opens it itself, can help it.
bool ReceiverSession::ConnectCurrent()
{
    const ReceiverEntry current = Current();
    if (current.bootLoader)
        return false;
    if (Link().Connect(current.key))
        return true;
    if (!current.key.empty())
        ReportAccessRefused(current.key, Link().Device().LastOpenError());
    return false;
}

void ReceiverSession::ReportAccessRefused(const std::string& path, int openError)
{
    if (m_accessRefusedShown || !IsReceiverAccessRefused(openError))
        return;
    m_accessRefusedShown = true;
    m_listener.AccessRefused(path, openError);
}

void ReceiverSession::OnListEvent(wxCommandEvent& event)
{
    if (event.GetEventType() == wxEVT_USB_LIST_REFRESHED)
        ListRefreshed();
    else
        CurrentChosen(event.GetId(), m_box && event.GetEventObject() == m_box);
}

// A receiver that went away shows at once, not at the next tick. Probe links
// of the list manager lose receivers too; their events pass by here.
void ReceiverSession::OnLinkLost(wxCommandEvent& event)
{
    if (event.GetEventObject() == m_linkWindow)
        NoticeConnectionEnd();
}

void ReceiverSession::ListRefreshed()
{
    std::printf("*** got list refreshed event!\n");
    if (m_box) {
        m_box->vRefreshList();
        m_box->vSetScanBusy(false, false);
    }
    for (const ReceiverOpenFailure& failure : m_list->OpenFailures())
        ReportAccessRefused(failure.path, failure.error);
    m_probeLost = false;
    ConnectArrivedReceiver();
    ProbeSilentReceiver();
    TakeOverWithAnsweringReceiver();
}

// With auto-connect on and nothing the user holds, a refresh that leaves no
// receiver connected and none current makes the first answering one current
// and connects it: the refresh that the loss of the last one started may have
// begun before the link noticed the loss, and so without picking one.
void ReceiverSession::TakeOverWithAnsweringReceiver()
{
    if (IsConnected() || m_userHold || !m_autoConnect || m_list->GetCurrentIndex() >= 0)
        return;
    const std::vector<ReceiverEntry>& entries = m_list->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].bootLoader || entries[i].key == m_silentKey)
            continue;
        m_list->SetCurrentIndex(static_cast<int>(i));
        CurrentChosen(static_cast<int>(i), false);
        if (m_box)
            m_box->vRefreshList();
        return;
    }
}

// A receiver the keep-alive closed is probed again and again until it answers
// or is gone from the bus; once it answers it becomes current, and the next
// tick connects it. A ping it swallowed before it recovered can make one probe
// take it for a boot loader; the next probe pings it again.
void ReceiverSession::ProbeSilentReceiver()
{
    if (m_silentKey.empty())
        return;
    const std::vector<ReceiverEntry>& entries = m_list->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key != m_silentKey || entries[i].bootLoader)
            continue;
        m_silentKey.clear();
        if (m_list->GetCurrentIndex() < 0)
            m_list->SetCurrentIndex(static_cast<int>(i));
        return;
    }
    if (!m_list->WasListed(m_silentKey)) {
        m_silentKey.clear();
        return;
    }
    Refresh(false, false);
}

// A choice the user made in the receiver box holds: "No Device" keeps the
// window without a receiver until the user connects one, and a chosen
// receiver is asked its question even when it was asked before.
void ReceiverSession::CurrentChosen(int index, bool byUser)
{
    std::printf("** got usb device changed to %d\n", index);
    if (byUser) {
        m_userHold = index < 0;
        m_askedKey.clear();
        m_rescueOfferedKey.clear();
    }
    m_silentKey.clear();
    if (IsConnected())
        Link().Disconnect();
    ConnectCurrent();
    m_justConnected = true;
    if (IsConnected())
        m_listener.ShowConnection(true);
    m_listener.ReceiverChosen();
}

// The labels and enabled items follow at the next tick.
void ReceiverSession::ToggleConnection()
{
    if (IsConnected()) {
        Link().Disconnect();
        m_userHold = true;
        return;
    }
    m_userHold = false;
    m_silentKey.clear();
    if (!ConnectCurrent())
        return;
    m_justConnected = true;
    m_askedKey.clear();
}

void ReceiverSession::ResetAll()
{
    m_userHold = false;
    Refresh(true, true);
}

// A name, a label or a refusal is taken only as the answer to a request: a
// stray report must not rename the receiver or bring a box.
bool ReceiverSession::WasAskedFor(const StatusReport& status)
{
    switch (status.meaning) {
    case StatusReport::Meaning::RenameRefused:
        return m_requested.Take(kRenameRefusedAnswer);
    case StatusReport::Meaning::ReceiverName:
        return m_requested.Take(kReceiverNameAnswer);
    case StatusReport::Meaning::PresetName:
        return m_requested.Take(kPresetNameAnswer);
    default:
        return true;
    }
}

void ReceiverSession::TakeStatus(const StatusReport& status)
{
    if (!WasAskedFor(status)) {
        std::printf(" status report 0x%x nobody asked for, ignored\n", static_cast<unsigned>(status.code));
        return;
    }
    ReceiverEntry current = Current();
    ApplyStatusReport(status, current);
    switch (status.meaning) {
    case StatusReport::Meaning::RenameRefused:
        m_listener.RenameRefused();
        break;
    case StatusReport::Meaning::Alive:
        m_list->UpdateCurrent(current);
        m_noResponseCount = 0;
        std::printf("*Got Alive Message\n");
        break;
    case StatusReport::Meaning::ReceiverName:
        std::printf(" response FRIENDLY NAME: %s\n", status.name.c_str());
        m_list->UpdateCurrent(current);
        if (m_box)
            m_box->vRefreshList();
        m_listener.ReceiverNamed();
        break;
    case StatusReport::Meaning::PresetName:
        std::printf(" response Preset Name: %s\n", status.name.c_str());
        break;
    case StatusReport::Meaning::BurnDone:
    case StatusReport::Meaning::EraseAllDone:
        break;
    case StatusReport::Meaning::Unknown:
        std::printf("#### Unknown status event 0x%x\n", static_cast<unsigned>(status.code));
        break;
    }
}

// The receiver answers with its name, or with 0x10 while the ring is on.
void ReceiverSession::Rename(const std::string& name)
{
    if (Link().SendCommandWithData(UsbCommand::SetFriendlyName, RenameData(name)))
        m_requested.Asked(kRenameRefusedAnswer);
    AskName();
}

void ReceiverSession::Identify()
{
    Link().SendCommand(UsbCommand::TestLeds);
    AskName();
}

void ReceiverSession::AskPresetName(unsigned char slot)
{
    if (Link().SendCommandWithData(UsbCommand::GetPresetName, ReportBytes{slot}))
        m_requested.Asked(kPresetNameAnswer);
}

bool ReceiverSession::OfferRescueOnce()
{
    if (IsConnected() || m_list->IsRefreshing() || !CurrentInBootLoader())
        return false;
    const std::string key = Current().key;
    if (key == m_rescueOfferedKey)
        return false;
    m_rescueOfferedKey = key;
    return true;
}

void ReceiverSession::ForgetFirmware()
{
    ReceiverEntry current = Current();
    current.ClearFirmware();
    m_list->UpdateCurrent(current);
}

// A flashed receiver was reset and comes back running its new firmware: the
// tick connects it as any other. Otherwise it is still in its boot loader,
// and the session does not keep it open.
void ReceiverSession::RescueEnded(bool flashed)
{
    if (flashed)
        m_list->MarkCurrentRunning();
    else if (IsConnected())
        Link().Disconnect();
    if (m_box)
        m_box->vRefreshList();
}
