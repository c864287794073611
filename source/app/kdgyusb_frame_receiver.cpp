#include "kdgyusb_frame.h"

#include "CKDGYDebugDialog.h"
#include "KDGYInfo_Control.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "receiver_access.h"
#include "receiver_commands.h"
#include "receiver_reports.h"
#include "user_dialogs.h"
#include "wxgypanel_axis.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"

#include <wx/choicdlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/stdpaths.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdio>
#include <variant>

wxDEFINE_EVENT(EVT_MAIN_NOTICE, wxCommandEvent);

namespace {

// The receiver confirms an erase of all presets after about two seconds.
// The progress dialog blocks the whole window, so it gives up after ten times
// that: long enough for a slow receiver, and later than the 13 s in which the
// keep-alive closes a receiver that went away, which then ends the wait with
// its own message.
constexpr int kEraseTimeoutMs = 20000;
// A burn writes one slot, which the receiver confirms at once; a receiver
// that says nothing for this long did not store it.
constexpr int kBurnTimeoutMs = 5000;

constexpr int kNoticeRenameRefused = 0x10;

std::string NarrowText(const wxString& text)
{
    const wxCharBuffer bytes = text.mb_str(*wxConvCurrent);
    return std::string(bytes.data(), bytes.length());
}

// The folder above the executable's bin folder, where an install puts the rest.
wxString InstallPrefix()
{
    wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    executable.RemoveLastDir();
    return executable.GetPath();
}

} // namespace

// The main link window talks to the current receiver; the list manager probes
// every receiver on a link of its own and is handed the main link so that it
// recognises, and can close, the receiver in use.
void KDGYUSB_frame::vCreateReceiverLinks()
{
    m_usb = new wxkdUSBConnection(this, ID_USB_CONNECTION);
    m_usb->Start();
    m_usbList = new wxkdGYUSBList(this, ID_USB_LIST, &m_usb->Link());
    m_deviceWatch = OpenDeviceWatch();
}

// The debug dialog is made when it is first asked for: most sessions never
// show it. The lines logged until then are waiting for it.
CKDGYDebugDialog& KDGYUSB_frame::DebugDialog()
{
    if (!m_debugDialog) {
        m_debugDialog = new CKDGYDebugDialog(this, &m_usb->Link(), ID_DEBUG_DIALOG, "debug Dialog",
                                             wxDefaultPosition, wxSize(200, 200),
                                             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        m_debugDialog->vAppendLog(m_debugLogWaiting);
        m_debugLogWaiting.clear();
    }
    return *m_debugDialog;
}

// The last steps of construction: the tick starts and the first look for
// receivers begins, making the first one that answers current.
void KDGYUSB_frame::vStartReceiverConversation()
{
    m_justConnected = 1;
    m_preset.SetModified(0);
    vStartHistory();
    m_tickTimer.StartOnce(kTickMs);
    m_noResponseCount = 0;
    m_tickCount = 0;

    m_usb->Hide();
    m_usbList->Hide();
    vRefreshReceiverList(true, false);
}

UsbLink& KDGYUSB_frame::Link()
{
    return m_usb->Link();
}

void KDGYUSB_frame::vLog(const wxString& text)
{
    if (m_debugDialog)
        m_debugDialog->vAppendLog(text);
    else
        m_debugLogWaiting += text;
}

// The timer is one-shot and started again at the end, after a question this
// tick asked has been answered, so ticks never overlap.
void KDGYUSB_frame::vOnTick(wxTimerEvent&)
{
    if (m_debugDialog)
        m_debugDialog->vShowTraffic();
    vFollowDeviceChanges();
    vNoticeConnectionEnd();
    vProbeLostReceiver();
    vRetryUnsentModules();
    if (Link().IsConnected())
        vTickConnected();
    else
        vTickDisconnected();
    vOfferBootLoaderRescue();
    m_jobs.Tick();
    vShowReceiverStep();
    if (!m_deviceWatch && PeriodicRefreshDue(m_tickCount))
        vRefreshReceiverList(!Link().IsConnected() && !m_userHold, false);
    m_tickTimer.StartOnce(kTickMs);
}

// Any arrival or departure refreshes the list as soon as no refresh runs,
// making the first receiver that answers current when none is connected and
// the user holds nothing. The link itself closes at the first failed read or
// write of a receiver that left.
void KDGYUSB_frame::vFollowDeviceChanges()
{
    if (!m_deviceWatch)
        return;
    for (const DeviceChange& change : m_deviceWatch->TakeChanges()) {
        m_busChanged = true;
        if (change.kind == DeviceChange::Kind::Arrived)
            m_arrivedKeys.push_back(change.path);
    }
    if (!m_busChanged || (m_usbList && m_usbList->IsRefreshing()))
        return;
    m_busChanged = false;
    vRefreshReceiverList(!Link().IsConnected() && !m_userHold, false);
}

// A receiver plugged in while none is connected is connected once its probe
// answered, even against the user's Disconnect or "No Device": plugging one in
// is asking for it. Devices that did not answer (not receivers) change nothing.
// While a newer change waits for its refresh, the arrivals wait with it.
void KDGYUSB_frame::vConnectArrivedReceiver()
{
    if (m_busChanged)
        return;
    std::vector<std::string> arrived;
    arrived.swap(m_arrivedKeys);
    if (!m_usbList || Link().IsConnected() || m_usbList->IsRefreshing())
        return;
    const std::vector<ReceiverEntry>& entries = m_usbList->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (std::find(arrived.begin(), arrived.end(), entries[i].key) == arrived.end())
            continue;
        m_userHold = false;
        m_usbList->SetCurrentIndex(static_cast<int>(i));
        vOnCurrentChosen(static_cast<int>(i), false);
        return;
    }
}

// A receiver starts without its monitor streams, so a new connection is told
// what the window monitors: with monitoring on, the gauges move from the first
// tick on.
void KDGYUSB_frame::vTickConnected()
{
    vSetConnectedState(true);
    if (m_justConnected) {
        m_justConnected = 0;
        vResumeReceiver();
        vAskWhatIsUnknown();
        vSetAllMonitorStates(m_monitor);
        vAskOncePerReceiver();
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
        m_silentKey = m_current.key;
        vRefreshReceiverList(false, false);
        break;
    }
}

// A receiver the probe never heard from, such as one just brought back from
// its boot loader, tells its version and name at once rather than at the
// first keep-alive ping.
void KDGYUSB_frame::vAskWhatIsUnknown()
{
    if (m_current.FirmwareMajor() == 0)
        Link().SendCommand(UsbCommand::Ping);
    if (m_current.friendlyName.empty())
        vAskReceiverName();
}

void KDGYUSB_frame::vAskReceiverName()
{
    if (Link().SendCommand(UsbCommand::ReadFriendlyName))
        m_requested.Asked(kReceiverNameAnswer);
}

// A receiver that went away shows at once, not at the next tick. Probe links
// of the list manager lose receivers too; their events pass by here.
void KDGYUSB_frame::vOnLinkLost(wxCommandEvent& event)
{
    if (event.GetEventObject() == m_usb)
        vNoticeConnectionEnd();
}

// However the link closed (the receiver went away, the keep-alive gave up, the
// user disconnected), the window stops showing live values from it and says
// what did not reach it. The state is shown before any box, which may stay
// open for long.
void KDGYUSB_frame::vNoticeConnectionEnd()
{
    const bool connected = Link().IsConnected();
    const bool ended = m_linkWasConnected && !connected;
    m_linkWasConnected = connected;
    if (!ended)
        return;
    vEmptyGauges();
    vOweModulesInStep();
    vForgetReceiverStep();
    vSetConnectedState(false);
    m_requested.Forget();
    if (Link().WasLost()) {
        m_silentKey = m_current.key;
        m_probeLost = true;
    }
}

// A lost receiver is connected again only once a probe hears it: one that
// still sits on the bus but takes no reports would otherwise be reopened and
// lost over and over. A receiver that left the bus is dropped by the refresh
// its departure starts; the probe here is for one nothing announced.
void KDGYUSB_frame::vProbeLostReceiver()
{
    if (!m_probeLost || m_silentKey.empty() || m_busChanged || (m_usbList && m_usbList->IsRefreshing()))
        return;
    m_probeLost = false;
    vRefreshReceiverList(false, false);
}

void KDGYUSB_frame::vEmptyGauges()
{
    for (wxGYpanel_axis* panel : m_axisPanels)
        panel->vShowValue(0);
    for (KDGYProcess_Panel* panel : m_processPanels)
        panel->vShowValue(0, false, true);
    for (KDGYMIDI_Panel* panel : m_midiPanels)
        panel->vShowValue(0, false);
}

// Auto-connect leaves alone what the user chose (Disconnect, "No Device"), a
// receiver that stopped answering until a probe hears it again, and the
// list while a refresh is deciding which receiver is current.
void KDGYUSB_frame::vTickDisconnected()
{
    vSetConnectedState(false);
    if (m_autoConnect <= 0 || m_userHold || (m_usbList && m_usbList->IsRefreshing()))
        return;
    if (m_usbList)
        m_usbList->GetCurrent(m_current);
    m_current.current = 0;
    if (!m_silentKey.empty() && m_current.key == m_silentKey)
        return;
    if (!bConnectCurrent())
        return;
    m_justConnected = 1;
    if (m_usbList)
        m_usbList->GetCurrent(m_current);
    m_current.current = 1;
    vCheckFirmware();
}

// A receiver that comes back by itself (replugged, answering again) is not
// asked about again; a question that is open while the same receiver is
// connected anew counts for that connection too.
void KDGYUSB_frame::vAskOncePerReceiver()
{
    if (m_current.key == m_askedKey)
        return;
    m_askedKey = m_current.key;
    vAskToDownloadPreset();
    if (m_current.key == m_askedKey)
        m_justConnected = 0;
}

// The question names the file a Yes loads; with no file to offer there is
// no question.
void KDGYUSB_frame::vAskToDownloadPreset()
{
    const wxString path = FindDefaultPreset();
    if (path.empty())
        return;
    const wxString question = wxString::Format(
        "Gyrot USB : %s was just connected\n\nDo you want to download the latest preset file:\n%s?",
        wxString(ShownReceiverName(m_current.friendlyName)), wxFileName(path).GetFullName());
    if (Dialogs().ShowMessage(question, "Download preset?", wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    vDownloadPreset(path);
    std::printf("Loading latest preset...\n");
}

// Every refresh the main window starts leaves the receiver box usable: a scan
// or a choice made meanwhile waits for the end of the refresh.
void KDGYUSB_frame::vRefreshReceiverList(bool pickFirst, bool disconnectMain)
{
    if (!m_usbList)
        return;
    if (m_infoControl)
        m_infoControl->vSetScanBusy(true, false);
    m_usbList->Refresh(pickFirst, disconnectMain);
}

// Connects the main link to the current receiver. An empty key fails quietly;
// a receiver this user may not open is explained once. A receiver in its boot
// loader is not connected: it runs no preset and answers no ping, and only the
// firmware update, which opens it itself, can help it.
bool KDGYUSB_frame::bConnectCurrent()
{
    if (m_current.bootLoader)
        return false;
    if (Link().Connect(m_current.key))
        return true;
    if (!m_current.key.empty())
        vReportAccessRefused(m_current.key, Link().Device().LastOpenError());
    return false;
}

void KDGYUSB_frame::vReportAccessRefused(const std::string& path, int openError)
{
    if (m_accessRefusedShown || !IsReceiverAccessRefused(openError))
        return;
    m_accessRefusedShown = true;
    const wxString text =
        ReceiverAccessRefusedText(path, SeeReceiverAccess(path, m_systemRoot), ReceiverRuleFile(InstallPrefix()));
    Dialogs().ShowMessage(text, "Warning", wxOK | wxICON_WARNING, this);
}

void KDGYUSB_frame::vOnListEvent(wxCommandEvent& event)
{
    if (event.GetEventType() == wxEVT_USB_LIST_REFRESHED)
        vOnListRefreshed();
    else
        vOnCurrentChosen(event.GetId(), m_infoControl && event.GetEventObject() == m_infoControl);
}

void KDGYUSB_frame::vOnListRefreshed()
{
    std::printf("*** got list refreshed event!\n");
    if (m_infoControl) {
        m_infoControl->vRefreshList();
        m_infoControl->vSetScanBusy(false, false);
    }
    if (m_usbList)
        for (const ReceiverOpenFailure& failure : m_usbList->OpenFailures())
            vReportAccessRefused(failure.path, failure.error);
    m_probeLost = false;
    vConnectArrivedReceiver();
    vProbeSilentReceiver();
    vTakeOverWithAnsweringReceiver();
}

// With auto-connect on and nothing the user holds, a refresh that leaves no
// receiver connected and none current makes the first answering one current
// and connects it: the refresh that the loss of the last one started may have
// begun before the link noticed the loss, and so without picking one.
void KDGYUSB_frame::vTakeOverWithAnsweringReceiver()
{
    if (!m_usbList || Link().IsConnected() || m_userHold || m_autoConnect <= 0 || m_usbList->GetCurrentIndex() >= 0)
        return;
    const std::vector<ReceiverEntry>& entries = m_usbList->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].bootLoader || entries[i].key == m_silentKey)
            continue;
        m_usbList->SetCurrentIndex(static_cast<int>(i));
        vOnCurrentChosen(static_cast<int>(i), false);
        if (m_infoControl)
            m_infoControl->vRefreshList();
        return;
    }
}

// A receiver the keep-alive closed is probed again and again until it answers
// or is gone from the bus; once it answers it becomes current, and the next
// tick connects it. A ping it swallowed before it recovered can make one probe
// take it for a boot loader; the next probe pings it again.
void KDGYUSB_frame::vProbeSilentReceiver()
{
    if (m_silentKey.empty() || !m_usbList)
        return;
    const std::vector<ReceiverEntry>& entries = m_usbList->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key != m_silentKey || entries[i].bootLoader)
            continue;
        m_silentKey.clear();
        if (m_usbList->GetCurrentIndex() < 0)
            m_usbList->SetCurrentIndex(static_cast<int>(i));
        return;
    }
    if (!m_usbList->WasListed(m_silentKey)) {
        m_silentKey.clear();
        return;
    }
    vRefreshReceiverList(false, false);
}

// A choice the user made in the receiver box holds: "No Device" keeps the
// window without a receiver until the user connects one, and a chosen
// receiver is asked its question even when it was asked before.
void KDGYUSB_frame::vOnCurrentChosen(int index, bool byUser)
{
    std::printf("** got usb device changed to %d\n", index);
    if (m_usbList)
        m_usbList->GetCurrent(m_current);
    if (byUser) {
        m_userHold = index < 0;
        m_askedKey.clear();
        m_rescueOfferedKey.clear();
    }
    m_silentKey.clear();
    if (Link().IsConnected())
        Link().Disconnect();
    bConnectCurrent();
    m_justConnected = 1;
    vUpdateTitle();
    if (Link().IsConnected())
        vSetConnectedState(true);
    vCheckFirmware();
}

// Starts over with the receivers: the main link is closed at once, every
// receiver is probed again and the first one that answers becomes current.
void KDGYUSB_frame::vResetAll()
{
    m_userHold = false;
    vRefreshReceiverList(true, true);
}

void KDGYUSB_frame::vSetConnectedState(bool connected)
{
    if (m_infoControl)
        m_infoControl->vSetConnected(connected);
    // Called at every tick: the menu is touched only when the state changed.
    wxMenuBar* menuBar = GetMenuBar();
    const wxString connectLabel = connected ? "&Disconnect" : "&Connect";
    if (menuBar->GetLabel(ID_CONNECT) != connectLabel)
        menuBar->SetLabel(ID_CONNECT, connectLabel);
    for (int id : {ID_READ_PRESET, ID_RENAME_RECEIVER, ID_IDENTIFY_RECEIVER, ID_ERASE_PRESET_MEMORY})
        if (menuBar->IsEnabled(id) != connected)
            menuBar->Enable(id, connected);
    const bool updatable = connected || CurrentInBootLoader();
    if (menuBar->IsEnabled(ID_FIRMWARE_UPDATE) != updatable)
        menuBar->Enable(ID_FIRMWARE_UPDATE, updatable);
    vUpdateTitle();
}

void KDGYUSB_frame::vUpdateMonitorTool()
{
    GetToolBar()->SetToolNormalBitmap(ID_MONITOR, m_monitor ? m_bmpMonitorOn : m_bmpMonitorOff);
    GetMenuBar()->Check(ID_MONITOR, m_monitor != 0);
}

void KDGYUSB_frame::vOnUsbReport(wxkdUSBEvent& event)
{
    // The answers to a read of the receiver's preset are compared before anything takes them.
    if (m_readback && event.GetTopMessage() == static_cast<int>(TopMessage::Command) &&
        m_readback->Take(event.GetReport()))
        return;
    const IncomingReport incoming = ReadIncomingReport(event.GetTopMessage(), event.GetReport());
    if (const auto* monitor = std::get_if<MonitorReport>(&incoming))
        vOnMonitorReport(*monitor);
    else if (const auto* status = std::get_if<StatusReport>(&incoming))
        vOnStatusReport(*status);
    else if (const auto* module = std::get_if<ModuleReport>(&incoming))
        vOnModuleReport(*module);
    else if (const auto* unknown = std::get_if<UnknownClassReport>(&incoming))
        std::printf(" TopMessage: %d\n", unknown->topMessage);
}

// A name, a label or a refusal is taken only as the answer to a request, and
// a burn or erase confirmation only while one waits for it: a stray report
// must not rename the receiver or claim a burn.
bool KDGYUSB_frame::bStatusWasAskedFor(const StatusReport& status)
{
    switch (status.meaning) {
    case StatusReport::Meaning::RenameRefused:
        return m_requested.Take(kRenameRefusedAnswer);
    case StatusReport::Meaning::ReceiverName:
        return m_requested.Take(kReceiverNameAnswer);
    case StatusReport::Meaning::PresetName:
        return m_requested.Take(kPresetNameAnswer);
    case StatusReport::Meaning::BurnDone:
        return m_burnWait != nullptr;
    case StatusReport::Meaning::EraseAllDone:
        return m_eraseWait != nullptr;
    case StatusReport::Meaning::Alive:
    case StatusReport::Meaning::Unknown:
        break;
    }
    return true;
}

void KDGYUSB_frame::vOnStatusReport(const StatusReport& status)
{
    if (!bStatusWasAskedFor(status)) {
        std::printf(" status report 0x%x nobody asked for, ignored\n", static_cast<unsigned>(status.code));
        return;
    }
    ApplyStatusReport(status, m_current);
    switch (status.meaning) {
    case StatusReport::Meaning::RenameRefused:
        vQueueNotice(kNoticeRenameRefused);
        break;
    case StatusReport::Meaning::Alive:
        if (m_usbList)
            m_usbList->UpdateCurrent(m_current);
        m_noResponseCount = 0;
        std::printf("*Got Alive Message\n");
        break;
    case StatusReport::Meaning::ReceiverName:
        std::printf(" response FRIENDLY NAME: %s\n", status.name.c_str());
        if (m_usbList)
            m_usbList->UpdateCurrent(m_current);
        if (m_infoControl)
            m_infoControl->vRefreshList();
        vUpdateTitle();
        break;
    case StatusReport::Meaning::BurnDone:
        std::printf(" response Burn done\n");
        m_burnWait->Confirm();
        break;
    case StatusReport::Meaning::PresetName:
        std::printf(" response Preset Name: %s\n", status.name.c_str());
        vUpdateTitle();
        break;
    case StatusReport::Meaning::EraseAllDone:
        std::printf(" response Erase All complete\n");
        m_eraseWait->Confirm();
        break;
    case StatusReport::Meaning::Unknown:
        std::printf("#### Unknown status event 0x%x\n", static_cast<unsigned>(status.code));
        break;
    }
}

// The editor asks for modules only when it reads the whole preset back, and
// that read takes its own answers. Any other module report answers nothing
// asked: it must not replace what the user made, so it only goes to the log.
void KDGYUSB_frame::vOnModuleReport(const ModuleReport& module)
{
    switch (module.meaning) {
    case ModuleReport::Meaning::UnknownCode:
        std::printf("error: no idea what to do with this command: 0x%x\n",
                    static_cast<unsigned>(module.code));
        break;
    case ModuleReport::Meaning::Process:
    case ModuleReport::Meaning::Midi:
        std::printf(" module %d of kind %d nobody asked for, ignored\n", module.index, module.kind);
        break;
    case ModuleReport::Meaning::IndexTooLarge:
        break;
    case ModuleReport::Meaning::UnknownKind:
        std::printf(" Asked to decode module type: %d. No idea how to do that.\n", module.kind);
        break;
    }
}

// However many reports ask for a notice, at most one event per kind waits,
// so a flood of reports neither fills the event queue nor stacks boxes.
void KDGYUSB_frame::vQueueNotice(int code)
{
    if (m_notices.Raise(code))
        vPostNoticeEvent(code);
}

void KDGYUSB_frame::vPostNoticeEvent(int code)
{
    auto* notice = new wxCommandEvent(EVT_MAIN_NOTICE, GetId());
    notice->SetInt(code);
    wxQueueEvent(this, notice);
}

// The box's own loop handles the events queued meanwhile; those notices wait
// for this box to close and are queued again then.
void KDGYUSB_frame::vOnNotice(wxCommandEvent& event)
{
    const int code = event.GetInt();
    if (!m_notices.BeginShow(code))
        return;
    vShowNotice(code);
    for (int waiting : m_notices.Shown())
        vPostNoticeEvent(waiting);
}

void KDGYUSB_frame::vShowNotice(int code)
{
    switch (code) {
    case kNoticeRenameRefused:
        Dialogs().ShowMessage("Please turn the Gyrot ring off first before renaming the USB Receiver.",
                              "Error", wxOK | wxICON_ERROR, this);
        break;
    default:
        break;
    }
}

// The labels and enabled items follow at the next tick.
// The user's Disconnect holds against auto-connect until the user connects.
void KDGYUSB_frame::vToggleConnection()
{
    if (Link().IsConnected()) {
        Link().Disconnect();
        m_userHold = true;
        return;
    }
    m_userHold = false;
    m_silentKey.clear();
    if (!bConnectCurrent())
        return;
    m_justConnected = 1;
    m_askedKey.clear();
}

// The receiver stores what it runs, so every module goes first, then the burn
// command with the slot and its label; the receiver's 0x48 ends the wait.
// The monitor streams pause meanwhile and come back when they were on.
void KDGYUSB_frame::vBurnPreset()
{
    if (!bReceiverConnectedOrSay("nothing was burnt.") || m_jobs.IsBusy())
        return;
    wxArrayString choices;
    for (const std::string& choice : BurnSlotChoices())
        choices.Add(choice);
    const int slot = Dialogs().AskChoice(
        "Please select a memory slot to burn the current preset into:", "Burn Preset Dialog",
        choices, wxCHOICEDLG_STYLE, this);
    if (slot < 0)
        return;
    std::printf(" YOU SELECTED SLOT # %d\n", slot);
    const bool monitoring = m_monitor != 0;
    vSetAllMonitorStates(0);
    vSendAllModules();
    const bool sent = Link().SendCommandWithData(UsbCommand::BurnPreset,
                                                 BurnPresetData(slot, NarrowText(m_lastPresetFileName)));
    if (monitoring)
        vSetAllMonitorStates(1);
    if (!sent) {
        vReportBurnNotSent();
        return;
    }
    m_burnWait = std::make_shared<ConfirmationWait>(Link(), kBurnTimeoutMs);
    const std::shared_ptr<ConfirmationWait> wait = m_burnWait;
    m_jobs.Start(wait,
                 {"Burn Preset", wxString::Format("Burning the preset into slot %d...", slot + 1), 1,
                  wxPD_APP_MODAL},
                 this, [this, wait] { vEndBurn(*wait); });
}

void KDGYUSB_frame::vEndBurn(const ConfirmationWait& wait)
{
    m_burnWait.reset();
    switch (wait.GetOutcome()) {
    case ConfirmationWait::Outcome::Confirmed:
        Dialogs().ShowMessage("Burn to memory slot successful!", "Success", wxOK | wxICON_INFORMATION, this);
        break;
    case ConfirmationWait::Outcome::Lost:
        Dialogs().ShowMessage("The Gyrot USB stick was disconnected before it confirmed the burn: the "
                              "preset may not be stored in its memory slot.\n"
                              "Please connect it and burn the preset again.",
                              "Error", wxOK | wxICON_ERROR, this);
        break;
    case ConfirmationWait::Outcome::Unanswered:
        Dialogs().ShowMessage("The Gyrot USB stick did not confirm the burn: the preset may not be stored "
                              "in its memory slot.\n"
                              "Please check that it is connected and burn the preset again.",
                              "Error", wxOK | wxICON_ERROR, this);
        break;
    case ConfirmationWait::Outcome::Waiting:
    case ConfirmationWait::Outcome::Cancelled:
        break;
    }
}

// The receiver can go away while the slot is being chosen, since the choice
// dialog keeps the link running; a burn that was not sent is never left
// looking as if it might have been.
void KDGYUSB_frame::vReportBurnNotSent()
{
    Dialogs().ShowMessage("The burn could not be sent to the Gyrot USB stick: the preset was not stored in "
                          "its memory slot.\n"
                          "Please check that it is connected and burn the preset again.",
                          "Error", wxOK | wxICON_ERROR, this);
}

// Erasing cannot be undone, so the question's default is No.
void KDGYUSB_frame::vEraseAllPresets()
{
    if (!bReceiverConnectedOrSay("nothing was erased.") || m_jobs.IsBusy())
        return;
    const int answer = Dialogs().ShowMessage(
        "This action will erase ALL presets from the Gyrot USB stick, do you want to proceed?",
        "Erase all confirmation", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE, this);
    if (answer != wxYES)
        return;
    std::printf("erasing all!!...\n");
    if (!bReceiverConnectedOrSay("nothing was erased.") || !Link().SendCommand(UsbCommand::EraseAll))
        return;
    m_eraseWait = std::make_shared<ConfirmationWait>(Link(), kEraseTimeoutMs);
    const std::shared_ptr<ConfirmationWait> wait = m_eraseWait;
    m_jobs.Start(wait, {"Erase All Command", "Erase All in progress, please wait...", 1, wxPD_APP_MODAL}, this,
                 [this, wait] { vEndErase(*wait); });
}

void KDGYUSB_frame::vEndErase(const ConfirmationWait& wait)
{
    m_eraseWait.reset();
    switch (wait.GetOutcome()) {
    case ConfirmationWait::Outcome::Lost:
        Dialogs().ShowMessage("The Gyrot USB stick was disconnected before it confirmed that all "
                              "presets were erased.",
                              "Warning", wxOK | wxICON_WARNING, this);
        break;
    case ConfirmationWait::Outcome::Unanswered:
        Dialogs().ShowMessage("The Gyrot USB stick did not confirm that all presets were erased.\n"
                              "Please check its presets and erase them again if needed.",
                              "Warning", wxOK | wxICON_WARNING, this);
        break;
    case ConfirmationWait::Outcome::Confirmed:
    case ConfirmationWait::Outcome::Waiting:
    case ConfirmationWait::Outcome::Cancelled:
        break;
    }
}

// Commands for the receiver say so when there is none to take them.
bool KDGYUSB_frame::bReceiverConnectedOrSay(const wxString& consequence)
{
    if (Link().IsConnected())
        return true;
    Dialogs().ShowMessage("No Gyrot USB receiver is connected: " + consequence + "\nPlease connect one and try again.",
                          "Warning", wxOK | wxICON_WARNING, this);
    return false;
}

// The receiver answers with its name, or with 0x10 while the ring is on.
void KDGYUSB_frame::vRenameReceiver()
{
    if (!bReceiverConnectedOrSay("there is no receiver to rename."))
        return;
    const std::optional<wxString> name = Dialogs().AskText(
        wxString::Format("Please enter a new name for this stick\nCurrent Name: %s",
                         wxString(ShownReceiverName(m_current.friendlyName))),
        "Rename Gyrot USB Stick", wxEmptyString, this);
    if (!name)
        return;
    if (Link().SendCommandWithData(UsbCommand::SetFriendlyName, RenameData(NarrowText(*name))))
        m_requested.Asked(kRenameRefusedAnswer);
    vAskReceiverName();
}

void KDGYUSB_frame::vIdentifyReceiver()
{
    if (!bReceiverConnectedOrSay("there is no receiver to identify."))
        return;
    Link().SendCommand(UsbCommand::TestLeds);
    vAskReceiverName();
}

void KDGYUSB_frame::vResetRadio()
{
    if (bReceiverConnectedOrSay("the radio was not reset."))
        Link().SendCommand(UsbCommand::RadioReset);
}
