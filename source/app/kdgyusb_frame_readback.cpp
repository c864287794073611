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

// The read runs on by itself: the link hands in the answers, the tick steps
// it and its progress dialog, whose Cancel ends the read.
void KDGYUSB_frame::vReadPresetFromReceiver()
{
    if (!bReceiverConnectedOrSay("there is no preset to read.") || m_jobs.IsBusy())
        return;
    m_readback = std::make_shared<PresetReadback>(Link());
    m_readback->Start(0);
    const std::shared_ptr<PresetReadback> readback = m_readback;
    m_jobs.Start(std::make_shared<ReadbackJob>(readback),
                 {kReadbackCaption, "Reading the receiver's modules...", PresetReadback::kModuleCount,
                  wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE},
                 this, [this, readback] { vEndReadback(*readback); });
}

// A read the user cancelled ends quietly.
void KDGYUSB_frame::vEndReadback(const PresetReadback& readback)
{
    if (readback.GetState() != PresetReadback::State::Cancelled)
        vShowReadbackResult(readback);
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
    const auto chosen = AskPresetSavePath("Save the receiver's preset to...");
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
