#include "kdgyusb_frame.h"

#include "preset_document.h"
#include "receiver_readback.h"
#include "user_dialogs.h"
#include "wxkdUSBConnection.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/progdlg.h>

#include <memory>
#include <sstream>

namespace {

constexpr int kTickMilliseconds = 200;
const char* const kReadbackCaption = "Read Preset from Receiver";
// The Edit menu's name for taking the receiver's preset: "Undo Receiver's Preset".
const char* const kTakenPresetStep = "Receiver's Preset";

wxArrayString ChoiceTexts()
{
    wxArrayString texts;
    for (const std::string& choice : ReadbackChoices())
        texts.Add(choice);
    return texts;
}

} // namespace

// The read runs on by itself: the link hands in the answers, the tick watches
// the time and the progress dialog, whose Cancel ends the read.
void KDGYUSB_frame::vReadPresetFromReceiver()
{
    if (!Link().IsConnected() || (m_readback && m_readback->IsRunning()))
        return;
    m_readback = std::make_shared<PresetReadback>(Link());
    m_readback->Start(m_readbackClockMs);
    m_readbackProgress = Dialogs().ShowProgress(kReadbackCaption, "Reading the receiver's modules...",
                                                PresetReadback::kModuleCount, this,
                                                wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    if (!m_readbackProgress->Update(0, wxEmptyString))
        m_readback->Cancel();
}

// Called by the tick. The progress dialog lets events run inside Update, so it
// is only ever updated and closed here, never from a report handler.
void KDGYUSB_frame::vWatchReadback()
{
    if (!m_readbackProgress)
        return;
    m_readbackClockMs += kTickMilliseconds;
    m_readback->Step(m_readbackClockMs);
    if (m_readback->IsRunning() && !m_readbackProgress->Update(m_readback->AnswerCount(), wxEmptyString))
        m_readback->Cancel();
    if (!m_readback->IsRunning())
        vEndReadback();
}

// The result is shown after the tick has returned, so that the link and the
// keep-alive go on while it is open.
void KDGYUSB_frame::vEndReadback()
{
    m_readbackProgress.reset();
    const std::shared_ptr<PresetReadback> finished = m_readback;
    if (finished->GetState() == PresetReadback::State::Cancelled)
        return;
    CallAfter([this, finished] { vShowReadbackResult(*finished); });
}

void KDGYUSB_frame::vShowReadbackResult(const PresetReadback& readback)
{
    if (readback.GetState() != PresetReadback::State::Complete) {
        Dialogs().ShowMessage(ReadbackFailureText(readback.ProblemText()), "Error", wxOK | wxICON_ERROR, this);
        return;
    }
    const Preset received = readback.ReceiverPreset(m_preset);
    const std::vector<FieldDifference> differences = ComparePresets(received, m_preset, CompareScope::Receiver);
    const std::string text = ReadbackResultText(differences);
    vShowReadbackStep(differences);
    if (differences.empty()) {
        Dialogs().ShowMessage(text, "Information", wxOK | wxICON_INFORMATION, this);
        return;
    }
    switch (static_cast<ReadbackChoice>(Dialogs().AskChoice(text, kReadbackCaption, ChoiceTexts(),
                                                            wxCHOICEDLG_STYLE, this))) {
    case ReadbackChoice::TakeReceivers:
        vTakeReceiverPreset(received);
        break;
    case ReadbackChoice::SendEditors:
        vSendAllModules();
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
    m_preset = received;
    vRefreshPanels();
    vRecordReplacedModules(kTakenPresetStep);
    vShowReadbackStep({});
}

// The receiver's modules with the editor's names, axes and panel layout; the
// editor's own preset and its file stay as they are.
bool KDGYUSB_frame::SaveReceiverPresetAs(const Preset& received)
{
    const auto chosen = Dialogs().AskFilePath(
        PresetFileDialog("Save the receiver's preset to...", wxFD_SAVE | wxFD_OVERWRITE_PROMPT));
    if (!chosen)
        return false;
    const wxString path = PresetSavePath(*chosen);
    std::ostringstream bytes;
    received.WriteStream(bytes);
    WriteWindowLayout(bytes, CurrentWindowLayout());
    if (const auto failure = ReplaceFileContents(path, bytes.str())) {
        Dialogs().ShowMessage("The receiver's preset could not be saved to " + path + ":\n" + *failure, "Error",
                              wxOK | wxICON_ERROR, this);
        return false;
    }
    return true;
}
