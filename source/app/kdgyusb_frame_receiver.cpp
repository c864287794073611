#include "kdgyusb_frame.h"

#include "receiver_commands.h"
#include "receiver_readback.h"
#include "receiver_reports.h"
#include "user_dialogs.h"
#include "wxkdUSBConnection.h"

#include <wx/choicdlg.h>
#include <wx/progdlg.h>
#include <wx/toolbar.h>

#include <cstdio>
#include <variant>

namespace {

constexpr int kNoticeRenameRefused = 0x10;
// The Edit menu's name for taking the receiver's preset: "Undo Receiver's Preset".
const char* const kTakenPresetStep = "Receiver's Preset";

std::string NarrowText(const wxString& text)
{
    const wxCharBuffer bytes = text.mb_str(*wxConvCurrent);
    return std::string(bytes.data(), bytes.length());
}

wxArrayString ChoiceTexts(const std::vector<std::string>& choices)
{
    wxArrayString texts;
    for (const std::string& choice : choices)
        texts.Add(choice);
    return texts;
}

} // namespace

// Commands for the receiver say so when there is none to take them.
bool KDGYUSB_frame::bReceiverConnectedOrSay(const wxString& consequence)
{
    if (m_session->IsConnected())
        return true;
    Dialogs().ShowMessage("No Gyrot USB receiver is connected: " + consequence + "\nPlease connect one and try again.",
                          "Warning", wxOK | wxICON_WARNING, this);
    return false;
}

// The receiver stores what it runs, so every module goes first, then the burn
// command with the slot and its label; the receiver's 0x48 ends the wait. The
// monitor streams pause meanwhile and come back when they were on. The
// receiver can go away while the slot is being chosen, since the choice
// dialog keeps the link running; a burn that was not sent is never left
// looking as if it might have been.
void KDGYUSB_frame::vBurnPreset()
{
    if (!bReceiverConnectedOrSay("nothing was burnt.") || m_jobs->IsBusy())
        return;
    const int slot = Dialogs().AskChoice("Please select a memory slot to burn the current preset into:",
                                         "Burn Preset Dialog", ChoiceTexts(BurnSlotChoices()), wxCHOICEDLG_STYLE, this);
    if (slot < 0)
        return;
    std::printf(" YOU SELECTED SLOT # %d\n", slot);
    m_sync->PauseMonitoring();
    m_sync->SendAllModules();
    const bool started =
        m_jobs->StartBurn(slot, NarrowText(m_document.FileName()), [this](auto outcome) { vEndBurn(outcome); });
    if (m_sync->IsMonitoring())
        m_sync->ResendMonitoring();
    if (!started)
        Dialogs().ShowMessage("The burn could not be sent to the Gyrot USB stick: the preset was not stored in "
                              "its memory slot.\n"
                              "Please check that it is connected and burn the preset again.",
                              "Error", wxOK | wxICON_ERROR, this);
}

void KDGYUSB_frame::vEndBurn(ConfirmationWait::Outcome outcome)
{
    switch (outcome) {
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

// Erasing cannot be undone, so the question's default is No.
void KDGYUSB_frame::vEraseAllPresets()
{
    if (!bReceiverConnectedOrSay("nothing was erased.") || m_jobs->IsBusy())
        return;
    const int answer = Dialogs().ShowMessage(
        "This action will erase ALL presets from the Gyrot USB stick, do you want to proceed?",
        "Erase all confirmation", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE, this);
    if (answer != wxYES)
        return;
    std::printf("erasing all!!...\n");
    if (bReceiverConnectedOrSay("nothing was erased."))
        m_jobs->StartErase([this](auto outcome) { vEndErase(outcome); });
}

void KDGYUSB_frame::vEndErase(ConfirmationWait::Outcome outcome)
{
    switch (outcome) {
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

// The read runs on by itself: the link hands in the answers, the tick steps
// it and its progress dialog, whose Cancel ends the read quietly.
void KDGYUSB_frame::vReadPresetFromReceiver()
{
    if (bReceiverConnectedOrSay("there is no preset to read."))
        m_jobs->StartReadback([this](const PresetReadback& readback) { vShowReadbackResult(readback); });
}

void KDGYUSB_frame::vShowReadbackResult(const PresetReadback& readback)
{
    if (readback.GetState() != PresetReadback::State::Complete) {
        Dialogs().ShowMessage(ReadbackFailureText(readback.ProblemText()), "Error", wxOK | wxICON_ERROR, this);
        return;
    }
    const Preset received = readback.ReceiverPreset(m_document.GetPreset());
    const std::vector<FieldDifference> differences =
        ComparePresets(received, m_document.GetPreset(), CompareScope::Receiver);
    const std::string text = ReadbackResultText(differences);
    m_area->ShowReadbackStep(differences);
    if (differences.empty()) {
        Dialogs().ShowMessage(text, "Information", wxOK | wxICON_INFORMATION, this);
        return;
    }
    switch (static_cast<ReadbackChoice>(Dialogs().AskChoice(text, "Read Preset from Receiver",
                                                            ChoiceTexts(ReadbackChoices()), wxCHOICEDLG_STYLE, this))) {
    case ReadbackChoice::TakeReceivers:
        vTakeReceiverPreset(received);
        break;
    case ReadbackChoice::SendEditors:
        m_sync->SendAllModules();
        break;
    case ReadbackChoice::SaveReceivers:
        SaveReceiverPresetAs(received);
        break;
    }
}

// Taking the receiver's modules is an edit like any other: one step of the
// Edit menu that marks the preset changed; the file it came from is not
// touched. The receiver holds these modules already, so nothing is sent.
void KDGYUSB_frame::vTakeReceiverPreset(const Preset& received)
{
    m_document.TakeModules(received, kTakenPresetStep);
    m_area->ShowPreset(m_document.GetPreset());
    m_area->ShowReadbackStep({});
    vUpdateTitle();
    vUpdateEditMenu();
}

// The receiver answers with its name, or with 0x10 while the ring is on.
void KDGYUSB_frame::vRenameReceiver()
{
    if (!bReceiverConnectedOrSay("there is no receiver to rename."))
        return;
    const std::optional<wxString> name = Dialogs().AskText(
        wxString::Format("Please enter a new name for this stick\nCurrent Name: %s",
                         wxString(ShownReceiverName(m_session->Current().friendlyName))),
        "Rename Gyrot USB Stick", wxEmptyString, this);
    if (name)
        m_session->Rename(NarrowText(*name));
}

// The answers to a read of the receiver's preset are compared before anything
// takes them; a burn's or an erase's confirmation ends its wait, and is
// believed only while one waits for it.
void KDGYUSB_frame::vOnUsbReport(wxkdUSBEvent& event)
{
    if (event.GetTopMessage() == static_cast<int>(TopMessage::Command) && m_jobs->TakeModuleAnswer(event.GetReport()))
        return;
    const IncomingReport incoming = ReadIncomingReport(event.GetTopMessage(), event.GetReport());
    if (const auto* monitor = std::get_if<MonitorReport>(&incoming)) {
        m_area->ShowLiveValues(*monitor);
    } else if (const auto* status = std::get_if<StatusReport>(&incoming)) {
        const bool confirmation = status->meaning == StatusReport::Meaning::BurnDone
            || status->meaning == StatusReport::Meaning::EraseAllDone;
        if (!confirmation)
            m_session->TakeStatus(*status);
        else if (status->meaning == StatusReport::Meaning::BurnDone ? m_jobs->TakeBurnDone() : m_jobs->TakeEraseDone())
            std::printf(" response %s\n", status->meaning == StatusReport::Meaning::BurnDone ? "Burn done"
                                                                                              : "Erase All complete");
        else
            std::printf(" status report 0x%x nobody asked for, ignored\n", static_cast<unsigned>(status->code));
    } else if (const auto* module = std::get_if<ModuleReport>(&incoming)) {
        vLogUnaskedModule(*module);
    } else if (const auto* unknown = std::get_if<UnknownClassReport>(&incoming)) {
        std::printf(" TopMessage: %d\n", unknown->topMessage);
    }
}

// The editor asks for modules only when it reads the whole preset back, and
// that read takes its own answers: any other module report must not replace
// what the user made, so it only goes to the log.
void KDGYUSB_frame::vLogUnaskedModule(const ModuleReport& module)
{
    switch (module.meaning) {
    case ModuleReport::Meaning::UnknownCode:
        std::printf("error: no idea what to do with this command: 0x%x\n", static_cast<unsigned>(module.code));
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
    if (!m_notices.Raise(code))
        return;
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
    if (code == kNoticeRenameRefused)
        Dialogs().ShowMessage("Please turn the Gyrot ring off first before renaming the USB Receiver.", "Error",
                              wxOK | wxICON_ERROR, this);
    for (int waiting : m_notices.Shown()) {
        auto* notice = new wxCommandEvent(EVT_MAIN_NOTICE, GetId());
        notice->SetInt(waiting);
        wxQueueEvent(this, notice);
    }
}
