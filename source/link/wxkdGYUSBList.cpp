#include "wxkdGYUSBList.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

wxkdGYUSBList::wxkdGYUSBList(wxWindow* parent, wxWindowID id, UsbLink* mainLink)
    : wxFrame(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_refreshTimer(this, ID_REFRESH_TIMER),
      m_mainLink(mainLink)
{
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
    switch (m_state) {
    case Enumerating: DoEnumerating(); break;
    case NextBatch: DoNextBatch(); break;
    case WaitPing: DoWaitPing(); break;
    case GotPing: DoGotPing(); break;
    case WaitName: DoWaitName(); break;
    case GotName:
        std::printf("##Got Name!\n");
        m_state = CloseBatch;
        break;
    case CloseBatch: DoCloseBatch(); break;
    case Terminate: DoTerminate(); break;
    case WaitBootLoader: DoWaitBootLoader(); break;
    case Idle: break;
    }
}

void wxkdGYUSBList::DoEnumerating()
{
    std::printf("## enumerating\n");
    m_workEntries.clear();
    m_workOpenFailures.clear();
    RememberMainReceiver();
    RememberBootLoaderCurrent();
    m_found.clear();
    UsbLink enumerator;
    enumerator.Enumerate(m_found);
    m_index = -1;
    std::printf("Enumerated %d devices \n", static_cast<int>(m_found.size()));
    for (const HidDeviceInfo& info : m_found) {
        ReceiverEntry entry;
        entry.info = info;
        entry.key = info.path;
        if (!m_currentCopy.key.empty() && m_currentCopy.key == info.path) {
            std::printf("****THIS IS THE CURRENT DEVICE!!****\n");
            entry = m_currentCopy;
        }
        m_workEntries.push_back(entry);
    }
    QueueForPing();
    m_state = NextBatch;
}

// The receivers that ran their firmware in the last list go first, so a
// receiver in use is reached in the first batch however many others are
// listed; the one the main link holds is not pinged at all.
void wxkdGYUSBList::QueueForPing()
{
    const auto answeredBefore = [this](const ReceiverEntry& work) {
        return std::any_of(m_entries.begin(), m_entries.end(), [&work](const ReceiverEntry& entry) {
            return entry.key == work.key && !entry.bootLoader;
        });
    };
    m_pingQueue.clear();
    m_bootLoaderQueue.clear();
    m_pinged.assign(m_workEntries.size(), false);
    std::vector<int> others;
    for (std::size_t i = 0; i < m_workEntries.size(); ++i) {
        const ReceiverEntry& entry = m_workEntries[i];
        if (entry.current) {
            m_pinged[i] = true;
            continue;
        }
        (answeredBefore(entry) ? m_pingQueue : others).push_back(static_cast<int>(i));
    }
    m_pingQueue.insert(m_pingQueue.end(), others.begin(), others.end());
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

// Every receiver is pinged before any is asked for its checksum; a batch whose
// receivers all refused the open is followed by the next one at the next tick.
void wxkdGYUSBList::DoNextBatch()
{
    PickAnsweringEarly();
    if (!m_pingQueue.empty()) {
        std::printf("## next batch to ping\n");
        OpenBatch(m_pingQueue, UsbCommand::Ping);
        m_state = WaitPing;
        m_waitCounter = kAnswerTicks;
    } else if (!m_bootLoaderQueue.empty()) {
        std::printf("## no ping answer, asking for the checksum\n");
        OpenBatch(m_bootLoaderQueue, UsbCommand::Checksum);
        m_state = WaitBootLoader;
        m_waitCounter = kBootLoaderTicks;
    } else {
        std::printf(" no more devices\n");
        m_state = Terminate;
        return;
    }
    if (std::none_of(m_slots.begin(), m_slots.end(), [](const ProbeSlot& slot) { return slot.entry >= 0; }))
        m_state = NextBatch;
}

// Takes up to a batch of receivers off `queue`, opens each on a probe link and
// sends it `question`. A receiver that refuses the open is not listed.
void wxkdGYUSBList::OpenBatch(std::vector<int>& queue, UsbCommand question)
{
    const std::size_t count = std::min(queue.size(), static_cast<std::size_t>(kProbeBatch));
    while (m_slots.size() < count)
        m_slots.push_back({new wxkdUSBConnection(this, GetId())});
    for (std::size_t i = 0; i < count; ++i) {
        ProbeSlot& slot = m_slots[i];
        const int index = queue[i];
        ReceiverEntry& entry = m_workEntries[static_cast<std::size_t>(index)];
        std::ostringstream text;
        text << "Connecting to new device #" << index << '\n';
        HidDevice::DumpInfo(entry.info, text);
        std::printf("%s \n", text.str().c_str());
        UsbLink& probe = slot.window->Link();
        if (!probe.Connect(entry.info.path)) {
            m_workOpenFailures.push_back({entry.info.path, probe.Device().LastOpenError()});
            entry.valid = 0;
            continue;
        }
        slot.entry = index;
        slot.answered = false;
        probe.SendCommand(question);
        slot.window->Start();
    }
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
}

void wxkdGYUSBList::DoWaitPing()
{
    if (--m_waitCounter > 0)
        return;
    DoGotPing();
}

// The receivers that did not answer the ping wait for the checksum request
// until every receiver has been pinged; those that answered are asked their
// name. Without one the batch ends here.
void wxkdGYUSBList::DoGotPing()
{
    std::printf("##Got ping!\n");
    for (ProbeSlot& slot : m_slots) {
        if (slot.entry >= 0 && !slot.answered) {
            m_bootLoaderQueue.push_back(slot.entry);
            CloseSlot(slot);
        }
    }
    AskNamesOrClose();
}

// A receiver that answers neither the ping nor the checksum is not listed; one
// that answered the ping late, after the checksum request, is asked its name.
void wxkdGYUSBList::DoWaitBootLoader()
{
    if (--m_waitCounter > 0)
        return;
    for (ProbeSlot& slot : m_slots) {
        if (slot.entry < 0 || m_pinged[static_cast<std::size_t>(slot.entry)])
            continue;
        if (!slot.answered) {
            std::printf("### HAD TO FORCE termination, too much wait\n");
            EntryOf(slot).valid = 0;
        }
        CloseSlot(slot);
    }
    AskNamesOrClose();
}

void wxkdGYUSBList::AskNamesOrClose()
{
    if (std::none_of(m_slots.begin(), m_slots.end(), [](const ProbeSlot& slot) { return slot.entry >= 0; })) {
        m_state = NextBatch;
        return;
    }
    for (ProbeSlot& slot : m_slots) {
        if (slot.entry < 0)
            continue;
        slot.window->Link().SendCommand(UsbCommand::ReadFriendlyName);
        slot.answered = false;
    }
    m_state = WaitName;
    m_waitCounter = kAnswerTicks;
}

// A receiver that answered the ping but not the name stays listed, nameless.
void wxkdGYUSBList::DoWaitName()
{
    if (--m_waitCounter > 0)
        return;
    std::printf("### HAD TO FORCE termination, too much wait\n");
    m_state = CloseBatch;
}

void wxkdGYUSBList::DoCloseBatch()
{
    std::printf("## Closing device\n");
    for (ProbeSlot& slot : m_slots)
        if (slot.entry >= 0)
            CloseSlot(slot);
    m_state = NextBatch;
}

void wxkdGYUSBList::CloseSlot(ProbeSlot& slot)
{
    slot.window->Link().Disconnect();
    slot.window->Stop();
    slot.entry = -1;
}

// While receivers are still to be probed, a pick the parent waits for is made
// among those that answered the ping, so that it can use one at once. With a
// receiver on the main link the parent is not waiting: the pick waits for the
// whole list.
void wxkdGYUSBList::PickAnsweringEarly()
{
    if (!m_pickFirst || !m_currentCopy.key.empty() || (m_pingQueue.empty() && m_bootLoaderQueue.empty()))
        return;
    const std::vector<ReceiverEntry> answering = AnsweringEntries(false);
    if (std::none_of(answering.begin(), answering.end(),
                     [](const ReceiverEntry& entry) { return !entry.bootLoader; }))
        return;
    m_entries = answering;
    m_pickFirst = false;
    PickFirst();
    const std::string& picked = m_entries[static_cast<std::size_t>(m_index)].key;
    for (ReceiverEntry& entry : m_workEntries)
        entry.current = entry.key == picked ? 1 : 0;
    m_bootLoaderCurrentKey.clear();
}

// The probe links' timers stop with the refresh: between refreshes they have
// nothing to poll.
void wxkdGYUSBList::DoTerminate()
{
    std::printf("## terminating\n");
    m_state = Idle;
    CarryEarlyPick();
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

// What the parent learnt of a receiver picked early (its name, its version)
// while the others were probed stays in its entry.
void wxkdGYUSBList::CarryEarlyPick()
{
    if (m_index < 0 || m_index >= static_cast<int>(m_entries.size()))
        return;
    const ReceiverEntry& picked = m_entries[static_cast<std::size_t>(m_index)];
    for (ReceiverEntry& entry : m_workEntries) {
        if (entry.key != picked.key)
            continue;
        entry.info = picked.info;
        entry.friendlyName = picked.friendlyName;
        entry.alive = picked.alive;
    }
}

// The entries of this refresh that answered so far, in enumeration order;
// without the boot loaders, those that answered the ping only.
std::vector<ReceiverEntry> wxkdGYUSBList::AnsweringEntries(bool withBootLoaders) const
{
    std::vector<ReceiverEntry> answering;
    for (std::size_t i = 0; i < m_workEntries.size(); ++i) {
        const ReceiverEntry& entry = m_workEntries[i];
        if (entry.valid && (m_pinged[i] || (withBootLoaders && entry.bootLoader)))
            answering.push_back(entry);
    }
    return answering;
}

void wxkdGYUSBList::KeepAnsweringEntries()
{
    m_entries = AnsweringEntries(true);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        ReceiverEntry& entry = m_entries[i];
        if (entry.bootLoader && !m_bootLoaderCurrentKey.empty() && entry.key == m_bootLoaderCurrentKey)
            entry.current = 1;
        if (entry.current)
            m_index = static_cast<int>(i);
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

wxkdGYUSBList::ProbeSlot* wxkdGYUSBList::SlotOf(const wxObject* window)
{
    const auto found = std::find_if(m_slots.begin(), m_slots.end(), [window](const ProbeSlot& slot) {
        return slot.entry >= 0 && slot.window == window;
    });
    return found == m_slots.end() ? nullptr : &*found;
}

bool wxkdGYUSBList::AllAnswered() const
{
    return std::all_of(m_slots.begin(), m_slots.end(),
                       [](const ProbeSlot& slot) { return slot.entry < 0 || slot.answered; });
}

bool wxkdGYUSBList::AnyAnswered() const
{
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [](const ProbeSlot& slot) { return slot.entry >= 0 && slot.answered; });
}

// Answers count only from a receiver of the batch being probed, and only to
// the question it was asked; an alive answer that comes late, after the
// checksum request, still shows a receiver that runs its firmware.
void wxkdGYUSBList::vOnProbeReport(wxkdUSBEvent& event)
{
    const ReportBytes& report = event.GetReport();
    ProbeSlot* slot = SlotOf(event.GetEventObject());
    if (report.size() < 4 || !slot || slot->answered)
        return;
    if (report[0] == 0x32 && (m_state == WaitPing || m_state == WaitBootLoader)) {
        std::printf(" Response ALIVE\n");
        TakeAlive(*slot, report);
    } else if (m_state == WaitBootLoader) {
        TakeBootLoaderAnswer(*slot, event);
    } else if (report[0] == 0x47 && m_state == WaitName) {
        TakeName(*slot, report);
    } else {
        std::printf(".");
        return;
    }
    if (!AllAnswered())
        return;
    if (m_state == WaitPing)
        m_state = GotPing;
    else if (m_state == WaitName)
        m_state = GotName;
    else if (m_state == WaitBootLoader)
        m_waitCounter = 1;
}

void wxkdGYUSBList::TakeAlive(ProbeSlot& slot, const ReportBytes& report)
{
    std::copy_n(report.begin() + 1, ReceiverEntry::kAliveLength, EntryOf(slot).alive.begin());
    m_pinged[static_cast<std::size_t>(slot.entry)] = true;
    slot.answered = true;
}

void wxkdGYUSBList::TakeName(ProbeSlot& slot, const ReportBytes& report)
{
    const std::string name = ReadReportName(report);
    EntryOf(slot).friendlyName = name;
    std::printf(" response FRIENDLY NAME: %s\n", name.c_str());
    slot.answered = true;
}

// The checksum answer is the next status report, whatever its code.
void wxkdGYUSBList::TakeBootLoaderAnswer(ProbeSlot& slot, const wxkdUSBEvent& event)
{
    if (event.GetTopMessage() != static_cast<int>(TopMessage::Status))
        return;
    std::printf(" Response CHECKSUM: in boot loader\n");
    EntryOf(slot).bootLoader = 1;
    slot.answered = true;
}

bool wxkdGYUSBList::WasListed(const std::string& path) const
{
    return std::any_of(m_found.begin(), m_found.end(),
                       [&path](const HidDeviceInfo& info) { return info.path == path; });
}
