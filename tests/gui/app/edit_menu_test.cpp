// The Edit menu of the main window under Xvfb: knob turns undone and redone
// with the real keys, on the panel and on the simulated receiver, and the "*"
// of the title following the saved state.
#include "main_window_fixture.h"

#include "midi_panel_rules.h"
#include "panel_test_support.h"

#include <wx/uiaction.h>

namespace {

using Access = KDGYUSBFrameTestAccess;
using P = KDGYProcess_Panel;
using M = KDGYMIDI_Panel;

class EditMenuTest : public MainWindowReceiverTest {
protected:
    // A shown window connected to the simulated receiver "sim:1".
    KDGYUSB_frame* OpenConnected()
    {
        Plug("sim:1", "Stage Left");
        KDGYUSB_frame* frame = Open();
        // The window's own tick runs too; the library holds no preset to ask about.
        EXPECT_TRUE(LinkWindow(frame)->Link().Connect("sim:1"));
        frame->Show();
        frame->Raise();
        Settle();
        m_dialogs->ClearRecords();
        return frame;
    }

    // What the receiver runs once the link has written what it queued.
    static gysim::ProcessModule RunningProcess(KDGYUSB_frame* frame, int index)
    {
        Deliver(LinkWindow(frame), wxkdUSBConnection::ID_USB_TIMER);
        return gysim::State("sim:1")->running.process[index];
    }

    // A key pressed on the keyboard, with the window focused as a user's is.
    static void PressKeys(KDGYUSB_frame* frame, int key, int modifiers)
    {
        frame->SetFocus();
        Settle(100);
        wxUIActionSimulator user;
        user.Char(key, modifiers);
        Settle(300);
    }

    static wxString Label(KDGYUSB_frame* frame, int id) { return frame->GetMenuBar()->GetLabel(id); }
    static bool Enabled(KDGYUSB_frame* frame, int id) { return frame->GetMenuBar()->IsEnabled(id); }
};

TEST_F(EditMenuTest, TheEditMenuStandsBetweenFileAndUsbAndStartsGreyed)
{
    KDGYUSB_frame* frame = Open();
    wxMenuBar* menus = frame->GetMenuBar();
    EXPECT_EQ(menus->GetMenuLabelText(0), "File");
    EXPECT_EQ(menus->GetMenuLabelText(1), "Edit");
    EXPECT_EQ(menus->GetMenuLabelText(2), "USB");
    EXPECT_EQ(Label(frame, wxID_UNDO), "&Undo\tCtrl+Z");
    EXPECT_EQ(Label(frame, wxID_REDO), "&Redo\tCtrl+Shift+Z");
    EXPECT_FALSE(Enabled(frame, wxID_UNDO));
    EXPECT_FALSE(Enabled(frame, wxID_REDO));
}

// One drag of the knob is one step; Ctrl+Z puts the panel, the preset and
// the receiver back, Ctrl+Y and Ctrl+Shift+Z bring the turn again.
TEST_F(EditMenuTest, CtrlZUndoesAKnobDragOnThePanelAndOnTheReceiver)
{
    KDGYUSB_frame* frame = OpenConnected();
    P* panel = Access::ProcessPanelsOf(*frame)[0];
    ASSERT_EQ(RunningProcess(frame, 0).smooth, 0) << "the receiver starts with its own";
    for (int value = 6; value <= 12; ++value)
        TurnKnobTo(panel, P::ID_SMOOTH_KNOB, value);
    EXPECT_EQ(RunningProcess(frame, 0).smooth, 12);
    EXPECT_EQ(Label(frame, wxID_UNDO), "&Undo Process 1 Smooth\tCtrl+Z");
    EXPECT_TRUE(frame->GetTitle().Contains("*")) << frame->GetTitle();

    PressKeys(frame, 'Z', wxMOD_CONTROL);

    EXPECT_EQ(Access::PresetOf(*frame).GetProcess(0)->GetSmooth(), 5);
    EXPECT_EQ(ControlIn<wxkdKnob>(panel, P::ID_SMOOTH_KNOB)->GetValue(), 5);
    EXPECT_EQ(SpinValue(panel, P::ID_SMOOTH_SPIN), 5);
    EXPECT_EQ(RunningProcess(frame, 0).smooth, 5) << "the receiver got the module back";
    EXPECT_FALSE(frame->GetTitle().Contains("*")) << frame->GetTitle();
    EXPECT_FALSE(Enabled(frame, wxID_UNDO));
    EXPECT_EQ(Label(frame, wxID_REDO), "&Redo Process 1 Smooth\tCtrl+Shift+Z");

    PressKeys(frame, 'Y', wxMOD_CONTROL);
    EXPECT_EQ(SpinValue(panel, P::ID_SMOOTH_SPIN), 12);
    EXPECT_EQ(RunningProcess(frame, 0).smooth, 12);
    EXPECT_TRUE(frame->GetTitle().Contains("*"));

    PressKeys(frame, 'Z', wxMOD_CONTROL);
    PressKeys(frame, 'Z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(RunningProcess(frame, 0).smooth, 12);
    EXPECT_FALSE(Enabled(frame, wxID_REDO));
}

// Saving moves the state without "*"; loading starts a new history; a solo
// is ended by an undo so that the user's enabled flags come back.
TEST_F(EditMenuTest, SaveLoadAndSoloMeetTheHistory)
{
    KDGYUSB_frame* frame = OpenConnected();
    P* panel = Access::ProcessPanelsOf(*frame)[0];
    TurnKnobTo(panel, P::ID_SMOOTH_KNOB, 9);
    const wxString file = m_folder + "/gig.gys";
    m_dialogs->AnswerFilePath(file);
    ASSERT_TRUE(frame->SavePresetAs());
    EXPECT_FALSE(frame->GetTitle().Contains("*"));

    wxCommandEvent soloOn(EVT_MIDI_SOLO_ON);
    soloOn.SetInt(2);
    frame->ProcessWindowEvent(soloOn);
    ASSERT_EQ(Access::SoloIndexOf(*frame), 2);
    wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
    frame->ProcessWindowEvent(undo);
    EXPECT_EQ(Access::SoloIndexOf(*frame), -1);
    EXPECT_EQ(Access::PresetOf(*frame).GetMidi(5)->GetEnabled(), 1);
    EXPECT_EQ(Access::PresetOf(*frame).GetProcess(0)->GetSmooth(), 5);
    EXPECT_TRUE(frame->GetTitle().Contains("*")) << "the saved state is the knob at 9";

    ASSERT_TRUE(frame->LoadPresetFile(wxFileName(file), false));
    EXPECT_EQ(SpinValue(panel, P::ID_SMOOTH_SPIN), 9);
    EXPECT_FALSE(Enabled(frame, wxID_UNDO)) << "a loaded preset starts a new history";
    EXPECT_FALSE(Enabled(frame, wxID_REDO));
}

// A number typed into a spin control is taken after a pause in the typing;
// an undo pressed before the pause is over takes it first, as its own step,
// and reverts it in the field and the layout it was typed in, on the panel
// and on the receiver. The redo key then brings it back wherever the focus is.
TEST_F(EditMenuTest, AnUndoRightAfterTypingRevertsTheTypedNumberInItsOwnField)
{
    KDGYUSB_frame* frame = OpenConnected();
    M* panel = Access::MidiPanelsOf(*frame)[0];
    Choose(panel, M::ID_CONTINUOUS_TYPE, static_cast<int>(MidiContinuousType::PITCHBEND));
    const ModuleMidi pitchBend = *Access::PresetOf(*frame).GetMidi(0);
    ASSERT_EQ(pitchBend.GetContinuousType(), MidiContinuousType::PITCHBEND);
    auto* max = ControlIn<wxKDSpinCtrl>(panel, M::ID_PITCHBEND_MAX);
    max->SetFocus();
    Settle(100);

    wxUIActionSimulator user;
    user.Text("50");
    user.Char('Z', wxMOD_CONTROL);
    Settle(wxKDSpinCtrl::kTypingPauseMilliseconds + 400);

    EXPECT_EQ(*Access::PresetOf(*frame).GetMidi(0), pitchBend) << "the typed number was undone, nothing else";
    EXPECT_EQ(Label(frame, wxID_REDO), "&Redo MIDI 1 Max\tCtrl+Shift+Z");
    EXPECT_TRUE(Enabled(frame, wxID_UNDO)) << "the choice of pitch-bend is still there to undo";
    EXPECT_EQ(SpinValue(panel, M::ID_PITCHBEND_MAX), PitchBendShown(pitchBend.GetMax()));
    Deliver(LinkWindow(frame), wxkdUSBConnection::ID_USB_TIMER);
    EXPECT_EQ(gysim::State("sim:1")->running.midi[0].continuousType, 1) << "still pitch-bend on the receiver";
    EXPECT_EQ(gysim::State("sim:1")->running.midi[0].max, pitchBend.GetMax());

    user.Char('Y', wxMOD_CONTROL);
    Settle(300);
    EXPECT_EQ(SpinValue(panel, M::ID_PITCHBEND_MAX), 50);
    Deliver(LinkWindow(frame), wxkdUSBConnection::ID_USB_TIMER);
    EXPECT_EQ(gysim::State("sim:1")->running.midi[0].max, Access::PresetOf(*frame).GetMidi(0)->GetMax());
    EXPECT_NE(Access::PresetOf(*frame).GetMidi(0)->GetMax(), pitchBend.GetMax());
}

// Undoing a layout switch hides the control that had the focus; the undo and
// redo keys still work.
TEST_F(EditMenuTest, TheRedoKeysWorkAfterAnUndoHidTheFocusedControl)
{
    KDGYUSB_frame* frame = OpenConnected();
    M* panel = Access::MidiPanelsOf(*frame)[0];
    Choose(panel, M::ID_CONTINUOUS_TYPE, static_cast<int>(MidiContinuousType::PITCHBEND));
    ControlIn<wxKDSpinCtrl>(panel, M::ID_PITCHBEND_MAX)->SetFocus();
    Settle(100);
    wxUIActionSimulator user;
    user.Char('Z', wxMOD_CONTROL);
    Settle(300);
    ASSERT_EQ(Access::PresetOf(*frame).GetMidi(0)->GetContinuousType(), MidiContinuousType::CONTROLLER);
    ASSERT_FALSE(IsShownIn(panel, M::ID_CONTINUOUS_PITCHBEND));

    user.Char('Y', wxMOD_CONTROL);
    Settle(300);
    EXPECT_EQ(Access::PresetOf(*frame).GetMidi(0)->GetContinuousType(), MidiContinuousType::PITCHBEND);
    user.Char('Z', wxMOD_CONTROL);
    Settle(300);
    EXPECT_EQ(Access::PresetOf(*frame).GetMidi(0)->GetContinuousType(), MidiContinuousType::CONTROLLER);
}

} // namespace
