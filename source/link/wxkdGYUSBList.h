// The receiver list manager: a hidden frame that finds the attached receivers,
// asks each whether it is alive and what it is called, and ends with the list
// of those that answered, one of them current. The work runs as a state
// machine on a 50 ms timer so the editor stays responsive while receivers
// answer; the probe links deliver the answers between ticks.
//
// Receivers are probed in batches, each receiver of a batch on a probe link of
// its own, so that many receivers that do not answer cost a few waits rather
// than one each. The receivers that answered the last refresh are pinged
// first. A batch's receivers that answer the ping are asked their name at
// once; the others wait until every receiver has been pinged.
//
// A receiver that does not answer the ping is then asked for its flash
// checksum, a request that changes nothing: a receiver whose update did not
// finish runs only its boot loader, which answers that but not the ping, and
// is listed as in its boot loader so that the user can install its firmware
// again. A receiver that answers the ping is never sent anything else than the
// ping and the name request.
//
// The parent is told about the outcome with wxEVT_USB_CURRENT_CHOSEN (only when
// the refresh picks the first receiver) and wxEVT_USB_LIST_REFRESHED. When
// receivers that answered are known while others are still being probed, the
// pick is made and told at once, so that a receiver in reach is connected
// without waiting for the silent ones: Entries() then holds those that
// answered, and the event's id is a row of that list until the refresh ends.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <string>
#include <vector>

#include "receiver_entry.h"
#include "wxkdUSBConnection.h"

// A receiver the last refresh found but could not open, with the errno the
// open left (EACCES when the system refused this user access).
struct ReceiverOpenFailure
{
    std::string path;
    int error = 0;
};

class wxkdGYUSBList : public wxFrame
{
public:
    enum ListState {
        Idle = 0,
        Enumerating,
        NextBatch,
        WaitPing,
        GotPing,
        WaitName,
        GotName,
        CloseBatch,
        Terminate,
        WaitBootLoader,
    };
    enum { ID_REFRESH_TIMER = 501 };
    // Each step of a refresh takes one tick: short, so that a receiver plugged
    // in is connected well within a second.
    static constexpr int kTickMs = 50;
    // Ticks a receiver gets to answer the ping, and again the name request.
    static constexpr int kAnswerTicks = 28;
    // Ticks a receiver that did not answer the ping gets to answer the
    // checksum request, which a boot loader answers at once.
    static constexpr int kBootLoaderTicks = 12;
    // Receivers probed at once, each holding an open device while it is.
    static constexpr int kProbeBatch = 64;

    // `mainLink` is the main window's link, never owned; it may be null.
    wxkdGYUSBList(wxWindow* parent, wxWindowID id, UsbLink* mainLink);
    ~wxkdGYUSBList() override;

    // Starts a refresh; refused (with a diagnostic line) while one runs.
    // `disconnectMain` closes the main link at once first, so no receiver is
    // recognised as current; `pickFirst` makes the first answering one current.
    void Refresh(bool pickFirst, bool disconnectMain);
    using wxFrame::Refresh;
    bool IsRefreshing() const { return m_state != Idle; }

    // The receivers of the last finished refresh.
    const std::vector<ReceiverEntry>& Entries() const { return m_entries; }
    // The receivers the last finished refresh could not open, in probe order.
    const std::vector<ReceiverOpenFailure>& OpenFailures() const { return m_openFailures; }
    // The last enumeration found a receiver at `path`, answering or not.
    bool WasListed(const std::string& path) const;
    int GetCurrentIndex() const { return m_index; }
    // Stores `index` when it names an entry or is -1; anything else gives -1.
    void SetCurrentIndex(int index);
    // The current entry, or a reset entry when there is none.
    void GetCurrent(ReceiverEntry& entry) const;
    // Copies info, friendly name and alive data of `entry` into the current
    // entry; its key and flags stay.
    void UpdateCurrent(const ReceiverEntry& entry);
    // The current receiver runs its firmware again (it was flashed and reset):
    // its entry loses the boot loader flag.
    void MarkCurrentRunning();

private:
    // One receiver of the batch being probed, on a probe link of its own.
    struct ProbeSlot
    {
        wxkdUSBConnection* window = nullptr;
        int entry = -1;
        bool answered = false;
    };

    void vOnRefreshTimer(wxTimerEvent& event);
    void vOnProbeReport(wxkdUSBEvent& event);
    void TakeAlive(ProbeSlot& slot, const ReportBytes& report);
    void TakeName(ProbeSlot& slot, const ReportBytes& report);
    void TakeBootLoaderAnswer(ProbeSlot& slot, const wxkdUSBEvent& event);

    void DoEnumerating();
    void QueueForPing();
    void DoNextBatch();
    void OpenBatch(std::vector<int>& queue, UsbCommand question);
    void DoWaitPing();
    void DoGotPing();
    void DoWaitBootLoader();
    void AskNamesOrClose();
    void DoWaitName();
    void DoCloseBatch();
    void CloseSlot(ProbeSlot& slot);
    void PickAnsweringEarly();
    void DoTerminate();

    ProbeSlot* SlotOf(const wxObject* window);
    bool AllAnswered() const;
    bool AnyAnswered() const;
    ReceiverEntry& EntryOf(const ProbeSlot& slot) { return m_workEntries[static_cast<std::size_t>(slot.entry)]; }
    void RememberMainReceiver();
    void RememberBootLoaderCurrent();
    void CarryEarlyPick();
    std::vector<ReceiverEntry> AnsweringEntries(bool withBootLoaders) const;
    void KeepAnsweringEntries();
    void PickFirst();
    void SendToParent(wxEvent& event);

    std::vector<ProbeSlot> m_slots;
    std::vector<ReceiverEntry> m_entries;
    ReceiverEntry m_currentCopy;
    bool m_pickFirst = false;
    int m_index = -1;
    wxTimer m_refreshTimer;
    ListState m_state = Idle;
    std::vector<HidDeviceInfo> m_found;
    int m_waitCounter = 0;
    std::vector<ReceiverEntry> m_workEntries;
    // Indices into m_workEntries still to be pinged, and of the receivers that
    // did not answer the ping and still wait for the checksum request.
    std::vector<int> m_pingQueue;
    std::vector<int> m_bootLoaderQueue;
    // Ping answers of this refresh, kept so the boot loader stage knows them.
    std::vector<bool> m_pinged;
    UsbLink* m_mainLink = nullptr;
    std::vector<ReceiverOpenFailure> m_openFailures;
    std::vector<ReceiverOpenFailure> m_workOpenFailures;
    bool m_keepBootLoaderCurrent = false;
    std::string m_bootLoaderCurrentKey;

    wxDECLARE_NO_COPY_CLASS(wxkdGYUSBList);
};
