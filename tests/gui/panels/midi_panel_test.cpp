/*
 * Drives a MIDI module panel through its controls and checks that the module, the controls and the
 * events sent agree. The tests share a fixture with one module and one opened panel of index 3; a
 * test either edits a control and reads the module, or writes the module, refreshes the panel and
 * reads the controls. Refill stands between such a direct write and the next edit, and it empties
 * the event list so that the counts cover the edit alone. Other tests open further panels in the
 * same frame, check when sub-panels are made, or send real pointer and keyboard input, which
 * arrives only while the event loop runs.
 */
#include "kdgymidi_panel.h"
#include "panel_test_support.h"
#include "wxkd_bitmap_button.h"
#include "wxkd_choice.h"
#include "wxkd_gauge.h"
#include "wxkd_spin_ctrl.h"

#include <wx/uiaction.h>
#include <wx/utils.h>

#include <string>

namespace {

using M = KDGYMIDI_Panel;

// The module is filled before the panel is built and opened, so the panel starts with the
// controller trigger layout and makes just that message sub-panel; the test of late-made controls
// depends on it. Recording starts last, which keeps events from building and opening the panel out
// of m_events.
class MidiPanelTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        m_module.SetName("MIDI 4");
        m_module.SetInputProcess(0);
        m_module.SetModuleType(MidiModuleType::TRIGGER_SINGLE);
        SetTriggerType(MidiTriggerType::CONTROLLER);
        m_panel = new KDGYMIDI_Panel(m_frame, &m_module, 3, &m_theme);
        m_panel->vSetExpanded(true, false);
        Record(EVT_MIDI_MODULE_CHANGED);
        Record(EVT_MIDI_SOLO_ON);
        Record(EVT_MIDI_SOLO_OFF);
        Record(EVT_MIDI_PANEL_RESIZED);
    }

    // The trigger message type with the values a user would have set.
    void SetTriggerType(int type)
    {
        m_module.SetTriggerType(type);
        // The same values serve all message types, and for some of them the numbers are the
        // limits: as pitch bend or aftertouch, start and stop are both 7. The clamping results
        // further down follow from this.
        m_module.SetANumber(7);
        m_module.SetAValue(0);
        m_module.SetAVelocity(100);
        m_module.SetBNumber(7);
        m_module.SetBValue(100);
        m_module.SetBVelocity(100);
    }

    // Brings the controls in line with a directly written module, then forgets earlier events.
    // Clearing comes second so that nothing from the refresh is counted either.
    void Refill()
    {
        m_panel->vUpdateControls();
        m_events.clear();
    }

    // Only the module-changed events of this panel, as the main window sees them.
    int ChangedEvents() const
    {
        // The event's value is the index of the panel that sent it. Comparing it with 3 leaves out
        // events from the extra panels some tests create in the same frame, which have other
        // indexes.
        int count = 0;
        for (const RecordedEvent& event : m_events)
            count += event.type == EVT_MIDI_MODULE_CHANGED && event.value == 3;
        return count;
    }

    ModuleMidi m_module;
    // Belongs to m_frame, its parent window, which destroys it; a test must not delete it.
    KDGYMIDI_Panel* m_panel = nullptr;
};

TEST_F(MidiPanelTest, EnableTogglesOnlyTheEnabledFlagWithOneEvent)
{
    // Comparing whole modules shows that no other field moved. The event total is checked beside
    // ChangedEvents so that a stray solo or resize event would be caught too.
    ModuleMidi expected = m_module;
    expected.SetEnabled(0);
    ClickButton(m_panel, M::ID_ENABLE);
    EXPECT_EQ(m_module, expected);
    EXPECT_EQ(m_events.size(), 1u);
    EXPECT_EQ(ChangedEvents(), 1);
}

TEST_F(MidiPanelTest, ModeChoiceWritesTheTypeResetsBothDefaultsAndShowsItsLayout)
{
    // The order of the rows matters: the module starts as a single trigger, so going to
    // continuous, double and single makes each choice a real change of mode.
    const struct {
        int entry;
        int moduleType;
        bool trigger;
    } cases[] = {{0, MidiModuleType::CONTINUOUS, false},
                 {2, MidiModuleType::TRIGGER_DOUBLE, true},
                 {1, MidiModuleType::TRIGGER_SINGLE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // These values differ from the defaults of both groups, so a reset that was left out would
        // show. A mode choice has to reset both, the trigger data and the continuous data,
        // whichever mode it selects.
        m_module.SetTriggerType(MidiTriggerType::PITCHBEND);
        m_module.SetANumber(300);
        m_module.SetBNumber(900);
        m_module.SetContinuousType(MidiContinuousType::CONTROLLER);
        m_module.SetControlNumber(12);
        m_module.SetMax(90);
        m_module.SetMin(10);
        Refill();

        Choose(m_panel, M::ID_MODE, c.entry);

        EXPECT_EQ(m_module.GetModuleType(), c.moduleType);
        EXPECT_EQ(m_module.GetANumber(), 0);
        EXPECT_EQ(m_module.GetBNumber(), 16383);
        EXPECT_EQ(m_module.GetControlNumber(), 0);
        EXPECT_EQ(m_module.GetMax(), 127);
        EXPECT_EQ(m_module.GetMin(), 0);
        EXPECT_EQ(IsShownIn(m_panel, M::ID_TRIGGER_LAYOUT), c.trigger);
        EXPECT_EQ(IsShownIn(m_panel, M::ID_CONTINUOUS_LAYOUT), !c.trigger);
        EXPECT_EQ(Selection(m_panel, M::ID_MODE), c.entry);
        EXPECT_EQ(ChangedEvents(), 1);
    }
}

TEST_F(MidiPanelTest, UnknownModeShowsContinuousInTheChoiceAndNoLayout)
{
    // No mode has the value 7. The choice falls back to its first entry, but the layouts follow
    // the module's real value, so neither is shown.
    m_module.SetModuleType(7);
    m_panel->vUpdateControls();
    EXPECT_EQ(Selection(m_panel, M::ID_MODE), 0);
    EXPECT_FALSE(IsShownIn(m_panel, M::ID_TRIGGER_LAYOUT));
    EXPECT_FALSE(IsShownIn(m_panel, M::ID_CONTINUOUS_LAYOUT));
}

TEST_F(MidiPanelTest, LeftColumnShowsChannelsFromOneAndWritesFromZero)
{
    // The module's channels run from 0 and the spin control's from 1: channel 0 shows as 1, and
    // typing 16 stores 15.
    EXPECT_EQ(SpinValue(m_panel, M::ID_CHANNEL), 1);
    TypeIntoSpin(m_panel, M::ID_CHANNEL, 16);
    EXPECT_EQ(m_module.GetChannel(), 15);
    Choose(m_panel, M::ID_INPUT, 5);
    EXPECT_EQ(m_module.GetInputProcess(), 5);
    EXPECT_EQ(ChangedEvents(), 2);

    // An input of -1 has no entry in the choice, so nothing is selected, rather than the first
    // input.
    m_module.SetInputProcess(-1);
    m_panel->vUpdateControls();
    EXPECT_EQ(Selection(m_panel, M::ID_INPUT), wxNOT_FOUND);
}

TEST_F(MidiPanelTest, SoloButtonAsksForSoloOnOrOffWithoutWritingTheModule)
{
    // The event asks for the opposite of the module's present state. Since the panel leaves the
    // module alone, the button must still picture the old state after the click; it changes when
    // someone answers the request and refreshes the panel.
    for (const int solo : {0, 1}) {
        m_module.SetSolo(solo);
        Refill();
        const ModuleMidi before = m_module;
        ClickButton(m_panel, M::ID_SOLO);
        EXPECT_EQ(m_module, before);
        // Must be an ASSERT: the lines below read m_events[0].
        ASSERT_EQ(m_events.size(), 1u);
        EXPECT_EQ(m_events[0].type, solo ? EVT_MIDI_SOLO_OFF : EVT_MIDI_SOLO_ON);
        EXPECT_EQ(m_events[0].value, 3);
        EXPECT_TRUE(SamePicture(ControlIn<wxKDBitmapButton>(m_panel, M::ID_SOLO)->GetBitmapLabel(),
                                ThemePicture(solo ? "button_solo_enabled" : "button_solo_disabled")));
    }
}

TEST_F(MidiPanelTest, TriggerMessageTypeWritesItsDefaultsAndShowsThemInSteps)
{
    Choose(m_panel, M::ID_TRIGGER_TYPE, MidiTriggerType::PITCHBEND);
    EXPECT_EQ(m_module.GetTriggerType(), MidiTriggerType::PITCHBEND);
    EXPECT_EQ(m_module.GetANumber(), 0);
    EXPECT_EQ(m_module.GetBNumber(), 16383);
    EXPECT_EQ(SpinValue(m_panel, M::ID_PITCHBEND_START), 0);
    // The spin control shows whole steps of 128, rounded down: 16383 / 128 is 127.99, shown as
    // 127.
    EXPECT_EQ(SpinValue(m_panel, M::ID_PITCHBEND_STOP), 127);
    EXPECT_TRUE(IsShownIn(m_panel, M::ID_TRIGGER_PITCHBEND));
    EXPECT_FALSE(IsShownIn(m_panel, M::ID_TRIGGER_CONTROLLER));
    EXPECT_EQ(ChangedEvents(), 1);
}

// One edit of a trigger spin: the field it writes, clamped against its
// partner, and the value the spin shows afterwards.
struct SpinEdit {
    const char* what;
    int triggerType;
    int link;
    int spin;
    int typed;
    // A pointer to the getter lets a row name the field that its edit is expected to write.
    int (ModuleMidi::*field)() const;
    int stored;
    // Differs from `stored` where the spin control works in steps: a pitch bend of 7 shows as 0.
    int shown;
};

TEST_F(MidiPanelTest, TriggerSpinsWriteTheirFieldsWithinTheirPartners)
{
    // Each row starts from the values of SetTriggerType. Pitch-bend start 127 means 127 * 128 =
    // 16256, is cut to the stop of 7 and shows as 7 / 128 = 0. Aftertouch stop 3 is raised to the
    // start of 7. A controller stop of 30 is above the start of 0 and stays. The ramp time has no
    // partner and is stored as typed.
    const SpinEdit edits[] = {
        {"pitch-bend stop in steps", MidiTriggerType::PITCHBEND, 1, M::ID_PITCHBEND_STOP, 64,
         &ModuleMidi::GetBNumber, 8192, 64},
        {"pitch-bend start below stop", MidiTriggerType::PITCHBEND, 1, M::ID_PITCHBEND_START, 127,
         &ModuleMidi::GetANumber, 7, 0},
        {"ON velocity springs back", MidiTriggerType::NOTE, 1, M::ID_NOTE_ON_VELOCITY, 120,
         &ModuleMidi::GetAVelocity, 100, 100},
        {"OFF velocity not below ON", MidiTriggerType::NOTE, 1, M::ID_NOTE_OFF_VELOCITY, 50,
         &ModuleMidi::GetBVelocity, 100, 100},
        {"ramp start below stop", MidiTriggerType::CONTROLLER, 1, M::ID_CONTROLLER_START, 120,
         &ModuleMidi::GetAValue, 100, 100},
        {"ramp stop above start", MidiTriggerType::CONTROLLER, 1, M::ID_CONTROLLER_STOP, 30,
         &ModuleMidi::GetBValue, 30, 30},
        {"aftertouch stop", MidiTriggerType::AFTERTOUCH, 1, M::ID_AFTERTOUCH_STOP, 3,
         &ModuleMidi::GetBNumber, 7, 7},
        {"ramp time", MidiTriggerType::CONTROLLER, 1, M::ID_RAMP_TIME_SPIN, 90, &ModuleMidi::GetSpeed,
         90, 90},
    };
    for (const SpinEdit& edit : edits) {
        SCOPED_TRACE(edit.what);
        SetTriggerType(edit.triggerType);
        m_module.SetLink(edit.link);
        Refill();

        TypeIntoSpin(m_panel, edit.spin, edit.typed);

        // The outer parentheses are needed, because a call binds more tightly than the .*
        // operator.
        EXPECT_EQ((m_module.*edit.field)(), edit.stored);
        EXPECT_EQ(SpinValue(m_panel, edit.spin), edit.shown);
        EXPECT_EQ(ChangedEvents(), 1);
    }
}

TEST_F(MidiPanelTest, NumberSpinsWriteBothNumbersOnlyWhileLinked)
{
    for (const int spin : {M::ID_CONTROLLER_NUMBER, M::ID_NOTE_NUMBER})
        for (const int link : {1, 0}) {
            SCOPED_TRACE(link);
            // The message type has to match the spin control under test, so that Refill shows, and
            // if necessary makes, the sub-panel it sits in. Both numbers are back at 7 here, which
            // is what the second must keep while unlinked.
            SetTriggerType(spin == M::ID_NOTE_NUMBER ? MidiTriggerType::NOTE
                                                    : MidiTriggerType::CONTROLLER);
            m_module.SetLink(link);
            Refill();
            TypeIntoSpin(m_panel, spin, 11);
            EXPECT_EQ(m_module.GetANumber(), 11);
            EXPECT_EQ(m_module.GetBNumber(), link ? 11 : 7);
        }
}

TEST_F(MidiPanelTest, NoteTriggerHidesTheRampTimeAndOtherTypesShowIt)
{
    // Note comes first so that the types after it have to bring the ramp time back, not merely
    // leave it visible.
    for (const int type : {MidiTriggerType::NOTE, MidiTriggerType::CONTROLLER,
                           MidiTriggerType::PITCHBEND, MidiTriggerType::AFTERTOUCH}) {
        SCOPED_TRACE(type);
        Choose(m_panel, M::ID_TRIGGER_TYPE, type);
        for (const int id : {M::ID_RAMP_TIME_LABEL, M::ID_RAMP_TIME_KNOB, M::ID_RAMP_TIME_SPIN})
            EXPECT_EQ(IsShownIn(m_panel, id), type != MidiTriggerType::NOTE) << id;
    }
}

TEST_F(MidiPanelTest, ThresholdGaugeDraggedTo90WritesAndShowsIt)
{
    m_frame->Show();
    auto* gauge = ControlIn<wxkdGauge>(m_panel, M::ID_THRESHOLD_GAUGE);
    // On the 119-pixel bar of 0 to 255, row 77 is the value 90.
    SendMouse(gauge, wxEVT_LEFT_DOWN, 10, 77, kLeftHeld);
    // Row 77 leaves 119 - 77 = 42 rows below it, and 42 * 255 / 119 = 90. Press and release
    // together must give a single changed event.
    SendMouse(gauge, wxEVT_LEFT_UP, 10, 77);
    EXPECT_EQ(m_module.GetThreshold(), 90);
    EXPECT_EQ(LabelText(m_panel, M::ID_THRESHOLD_VALUE), "90");
    EXPECT_EQ(ChangedEvents(), 1);
}

TEST_F(MidiPanelTest, DirectionButtonTurnsTheRampAndItsLabel)
{
    // The button flips the direction, so the order 1, 0 assumes that the module starts at 0; the
    // second click starts from the first one's result.
    for (const int direction : {1, 0}) {
        ClickButton(m_panel, M::ID_DIRECTION);
        EXPECT_EQ(m_module.GetDirection(), direction);
        EXPECT_EQ(LabelText(m_panel, M::ID_DIRECTION_LABEL), direction ? "Down" : "Up");
        EXPECT_TRUE(SamePicture(ControlIn<wxKDBitmapButton>(m_panel, M::ID_DIRECTION)->GetBitmapLabel(),
                                ThemePicture(direction ? "button_arrow_down" : "button_arrow_up")));
    }
}

// Switches the panel, already open in the trigger layout, to a continuous controller with a range
// of 20 to 100. Refill shows the new layout and drops any events so far.
class ContinuousMidiPanelTest : public MidiPanelTest {
protected:
    void SetUp() override
    {
        MidiPanelTest::SetUp();
        m_module.SetModuleType(MidiModuleType::CONTINUOUS);
        m_module.SetContinuousType(MidiContinuousType::CONTROLLER);
        m_module.SetMax(100);
        m_module.SetMin(20);
        Refill();
    }
};

TEST_F(ContinuousMidiPanelTest, ControllerTypeWritesControllerZeroAlthoughTheSpinStartsAtSeven)
{
    // Without a module the spin control keeps its own starting value, 7. Choosing the controller
    // type must write the default 0 to the module, not pick up that 7.
    auto* fresh = new KDGYMIDI_Panel(m_frame, nullptr, 9, &m_theme);
    EXPECT_EQ(SpinValue(fresh, M::ID_CONTROLLER_CONTROL_NUMBER), 7);

    // Starting from aftertouch makes the choice a real change, and 33 is neither 0 nor 7, so the
    // source of the final value is clear.
    m_module.SetContinuousType(MidiContinuousType::AFTERTOUCH);
    m_module.SetControlNumber(33);
    Refill();
    Choose(m_panel, M::ID_CONTINUOUS_TYPE, MidiContinuousType::CONTROLLER);
    EXPECT_EQ(m_module.GetControlNumber(), 0);
    EXPECT_EQ(SpinValue(m_panel, M::ID_CONTROLLER_CONTROL_NUMBER), 0);
}

TEST_F(ContinuousMidiPanelTest, MinSpinAcceptsAValueAboveTheMaximum)
{
    // Unlike the trigger's start and stop, minimum and maximum don't limit each other here: 120 is
    // stored although the maximum is 100.
    TypeIntoSpin(m_panel, M::ID_CONTROLLER_MIN, 120);
    EXPECT_EQ(m_module.GetMin(), 120);
    EXPECT_EQ(m_module.GetMax(), 100);
    EXPECT_EQ(ChangedEvents(), 1);
}

TEST_F(ContinuousMidiPanelTest, PitchBendRangeIsEditedInStepsOf128)
{
    Choose(m_panel, M::ID_CONTINUOUS_TYPE, MidiContinuousType::PITCHBEND);
    EXPECT_EQ(m_module.GetMax(), 16383);
    EXPECT_EQ(SpinValue(m_panel, M::ID_PITCHBEND_MAX), 127);
    EXPECT_TRUE(IsShownIn(m_panel, M::ID_CONTINUOUS_PITCHBEND));

    TypeIntoSpin(m_panel, M::ID_PITCHBEND_MIN, 10);
    EXPECT_EQ(m_module.GetMin(), 1280);

    // A click near the lower end of the band moves the second value: the minimum.
    m_frame->Show();
    auto* gauge = ControlIn<wxkdGauge>(m_panel, M::ID_PITCHBEND_RANGE);
    SendMouse(gauge, wxEVT_LEFT_DOWN, 10, 70, kLeftHeld);
    SendMouse(gauge, wxEVT_LEFT_UP, 10, 70);
    // On the 91-pixel bar, row 70 leaves 21 rows below it, and 21 * 127 / 91 = 29.3, so the
    // minimum becomes step 29. That lies nearer to the old minimum of 10 than to the maximum of
    // 127.
    EXPECT_EQ(gauge->GetSecondValue(), 29);
    EXPECT_EQ(m_module.GetMin(), 29 * 128);
    EXPECT_EQ(SpinValue(m_panel, M::ID_PITCHBEND_MIN), 29);
    // The maximum must keep its exact value when the minimum moves. Writing it back from the
    // gauge's step would give 127 * 128 = 16256.
    EXPECT_EQ(m_module.GetMax(), 16383);
}

TEST_F(MidiPanelTest, BestSizeFollowsTheHideButton)
{
    auto* fresh = new KDGYMIDI_Panel(m_frame, &m_module, 5, &m_theme);
    // Collapsed, the height is the 20-pixel header with a margin of 10 above and below; the body
    // of 148 brings it to 188. The width stays at 320 plus the same margins.
    EXPECT_EQ(fresh->GetBestSize(), wxSize(340, 40));
    ClickButton(fresh, M::ID_HIDE);
    EXPECT_EQ(fresh->GetBestSize(), wxSize(340, 188));
    EXPECT_TRUE(fresh->IsExpanded());
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].type, EVT_MIDI_PANEL_RESIZED);
    // The resize event carries 0, not the panel's index of 5.
    EXPECT_EQ(m_events[0].value, 0);
}

TEST_F(MidiPanelTest, ValuesSetFromCodeRaiseNoControlEvents)
{
    // From here on the controls' own events are recorded as well. If a refresh raised one, the
    // panel would take it for a user's edit and send the module again.
    RecordControlEvents();
    for (const int moduleType : {MidiModuleType::CONTINUOUS, MidiModuleType::TRIGGER_DOUBLE}) {
        m_module.SetModuleType(moduleType);
        m_module.SetChannel(9);
        m_module.SetThreshold(200);
        m_module.SetSpeed(40);
        m_module.SetMax(70);
        m_module.SetControlNumber(5);
        m_panel->vUpdateControls();
    }
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(SpinValue(m_panel, M::ID_CHANNEL), 10);
    EXPECT_EQ(SpinValue(m_panel, M::ID_RAMP_TIME_SPIN), 40);
    EXPECT_EQ(ControlIn<wxkdGauge>(m_panel, M::ID_THRESHOLD_GAUGE)->GetValue(), 200);
}

TEST_F(MidiPanelTest, ShowValueSkipsADisabledModuleOrAMissingOne)
{
    auto* gauge = ControlIn<wxkdGauge>(m_panel, M::ID_OUTPUT_GAUGE);
    m_module.SetEnabled(0);
    // With the second argument true, a disabled module blocks the value and the gauge stays at its
    // starting 30; with false the value is shown regardless. A panel without a module also stays
    // at 30.
    m_panel->vShowValue(90, true);
    EXPECT_EQ(gauge->GetValue(), 30);
    m_panel->vShowValue(90, false);
    EXPECT_EQ(gauge->GetValue(), 90);
    EXPECT_EQ(LabelText(m_panel, M::ID_OUTPUT_VALUE), "90");

    auto* empty = new KDGYMIDI_Panel(m_frame, nullptr, 8, &m_theme);
    empty->vShowValue(50, true);
    EXPECT_EQ(ControlIn<wxkdGauge>(empty, M::ID_OUTPUT_GAUGE)->GetValue(), 30);
    EXPECT_EQ(LabelText(empty, M::ID_NAME), "--");
}

// A collapsed panel opened after its module changed mode shows the layout and
// values of the module as it is now.
TEST_F(MidiPanelTest, APanelOpenedLateShowsItsModuleAsEditedWhileCollapsed)
{
    // A copy, so that the edits below don't touch the module the fixture's panel is showing.
    ModuleMidi module = m_module;
    auto* late = new KDGYMIDI_Panel(m_frame, &module, 5, &m_theme);
    m_frame->Show();
    EXPECT_FALSE(late->HasBody());

    module.SetModuleType(MidiModuleType::CONTINUOUS);
    module.SetChannel(9);
    // The refresh runs while the panel has no body and must cope with that. The values reach the
    // controls when opening the panel builds them.
    late->vUpdateControls();
    late->vSetExpanded(true, false);

    EXPECT_TRUE(IsShownIn(late, M::ID_CONTINUOUS_LAYOUT));
    EXPECT_FALSE(IsShownIn(late, M::ID_TRIGGER_LAYOUT));
    EXPECT_EQ(SpinValue(late, M::ID_CHANNEL), 10);
    EXPECT_EQ(Selection(late, M::ID_MODE), 0);
}

// The controls of a message sub-panel are made when it is first shown, with the
// module's values, and made once.
TEST_F(MidiPanelTest, ALayoutOrMessageSubPanelGetsItsControlsWhenFirstShown)
{
    for (const int id : {M::ID_NOTE_NUMBER, M::ID_PITCHBEND_STOP, M::ID_CONTROLLER_MAX, M::ID_CONTINUOUS_TYPE})
        EXPECT_EQ(m_panel->FindWindow(id), nullptr) << id;
    EXPECT_EQ(SpinValue(m_panel, M::ID_CONTROLLER_NUMBER), 7);

    SetTriggerType(MidiTriggerType::NOTE);
    m_module.SetANumber(64);
    m_module.SetAVelocity(90);
    Refill();
    EXPECT_TRUE(IsShownIn(m_panel, M::ID_TRIGGER_NOTE));
    EXPECT_EQ(SpinValue(m_panel, M::ID_NOTE_NUMBER), 64);
    EXPECT_EQ(SpinValue(m_panel, M::ID_NOTE_ON_VELOCITY), 90);
    // A sub-panel made late must also be connected: typing into it has to reach the module and
    // send once, like a control made at the start.
    TypeIntoSpin(m_panel, M::ID_NOTE_NUMBER, 70);
    EXPECT_EQ(m_module.GetANumber(), 70);
    EXPECT_EQ(ChangedEvents(), 1);

    m_module.SetModuleType(MidiModuleType::CONTINUOUS);
    m_module.SetContinuousType(MidiContinuousType::PITCHBEND);
    m_module.SetMax(64 * 128);
    Refill();
    EXPECT_TRUE(IsShownIn(m_panel, M::ID_CONTINUOUS_PITCHBEND));
    auto* type = dynamic_cast<wxKDChoice*>(m_panel->FindWindow(M::ID_CONTINUOUS_TYPE));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetSelection(), static_cast<int>(MidiContinuousType::PITCHBEND));
    EXPECT_EQ(SpinValue(m_panel, M::ID_PITCHBEND_MAX), 64);
    // Showing the continuous layout makes the sub-panel of its current message type, not its
    // neighbours.
    EXPECT_EQ(m_panel->FindWindow(M::ID_CONTROLLER_MAX), nullptr);

    // Returning to the note layout must reuse its controls. An equal number of children shows that
    // no second set was added. The 70 typed earlier survives because the mode is set on the module
    // directly, not through the choice, which would write defaults.
    const size_t noteChildren = m_panel->FindWindow(M::ID_TRIGGER_NOTE)->GetChildren().size();
    m_module.SetModuleType(MidiModuleType::TRIGGER_SINGLE);
    Refill();
    EXPECT_EQ(m_panel->FindWindow(M::ID_TRIGGER_NOTE)->GetChildren().size(), noteChildren);
    EXPECT_EQ(SpinValue(m_panel, M::ID_NOTE_NUMBER), 70);
}

// A panel without a module chooses no layout or sub-panel, so all of them are made.
TEST_F(MidiPanelTest, APanelWithoutAModuleHasEveryMessageControl)
{
    auto* empty = new KDGYMIDI_Panel(m_frame, nullptr, 6, &m_theme);
    empty->vSetExpanded(true, false);
    for (const int id : {M::ID_CONTROLLER_NUMBER, M::ID_NOTE_OFF_VELOCITY, M::ID_AFTERTOUCH_MIN,
                         M::ID_CONTROLLER_CONTROL_NUMBER, M::ID_RAMP_TIME_SPIN, M::ID_CONTINUOUS_TYPE})
        EXPECT_NE(empty->FindWindow(id), nullptr) << id;
}

// A real pointer on the compact spin control's step buttons, which the
// system's own spin control would have lost at the panels' sizes.
TEST_F(MidiPanelTest, RealClicksReachTheStepButtonsOfTheCompactSpinControl)
{
    m_frame->Show();
    ASSERT_TRUE(ScreenPixels(m_panel).IsOk());
    wxUIActionSimulator user;
    wxWindow* channel = WindowIn(m_panel, M::ID_CHANNEL);
    const wxSize size = channel->GetSize();
    // Measured from the right edge, 8 pixels in is the plus button and 25 the minus button. From
    // channel 0 the clicks give 1, 2 and 1, which the spin control shows as 2.
    for (const int x : {size.x - 8, size.x - 8, size.x - 25}) {
        user.MouseMove(channel->ClientToScreen(wxPoint(x, size.y / 2)));
        user.MouseClick();
        // The simulated clicks come through the window system, so the loop must run before their
        // effect can be seen; ten rounds give each click about 100 milliseconds.
        for (int round = 0; round < 10; ++round) {
            wxYield();
            wxMilliSleep(10);
        }
    }
    EXPECT_EQ(m_module.GetChannel(), 1) << "plus, plus, minus";
    EXPECT_EQ(SpinValue(m_panel, M::ID_CHANNEL), 2);
    EXPECT_EQ(ChangedEvents(), 3);
}

// Runs the event loop for about `milliseconds`, so that real input arrives.
void Pump(int milliseconds)
{
    // Whole rounds of 10 milliseconds: 25 gives two rounds, and anything below 10 none. Handling
    // the events adds to the time.
    for (int round = 0; round < milliseconds / 10; ++round) {
        wxYield();
        wxMilliSleep(10);
    }
}

// A number typed into a spin control as a user types it: a click into the
// field, everything in it selected and replaced, then Return, Tab (the focus
// leaves) or nothing more (a pause). Each ends in one send of the value as the
// panel clamps it: ON Vel. stays at or below OFF Vel. (100).
TEST_F(MidiPanelTest, ATypedValueIsSentOnceOnReturnFocusLossOrAPause)
{
    SetTriggerType(MidiTriggerType::NOTE);
    Refill();
    m_frame->Show();
    ASSERT_TRUE(ScreenPixels(m_panel).IsOk());
    auto* on = ControlIn<wxSpinCtrl>(m_panel, M::ID_NOTE_ON_VELOCITY);
    // An ending of 0 means that no key follows and the pause itself must send the value. Each
    // ending is tried with a number above the OFF velocity, cut to 100, and with one that is kept.
    const struct {
        const char* typed;
        int ending;
        int stored;
    } cases[] = {{"120", WXK_RETURN, 100}, {"45", WXK_RETURN, 45}, {"120", WXK_TAB, 100},
                 {"46", WXK_TAB, 46},      {"120", 0, 100},         {"47", 0, 47}};
    wxUIActionSimulator user;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " ending " + std::to_string(c.ending));
        // Starting from 90, which no row expects, makes sure that the stored value comes from this
        // row's typing.
        m_module.SetAVelocity(90);
        Refill();
        user.MouseMove(on->ClientToScreen(wxPoint(10, on->GetSize().y / 2)));
        user.MouseClick();
        Pump(100);
        ASSERT_TRUE(on->HasFocus());
        // Selects the whole text, so that the typed digits replace the old number instead of
        // joining it.
        on->SetSelection(-1, -1);
        user.Text(c.typed);
        Pump(100);
        EXPECT_EQ(ChangedEvents(), 0) << "nothing is sent while the user types";
        if (c.ending)
            user.Char(c.ending);
        // Without a key the wait must outlast the control's own typing pause, hence its constant
        // plus a margin of 500 milliseconds.
        Pump(c.ending ? 300 : wxKDSpinCtrl::kTypingPauseMilliseconds + 500);
        EXPECT_EQ(m_module.GetAVelocity(), c.stored);
        EXPECT_EQ(on->GetValue(), c.stored);
        EXPECT_EQ(ChangedEvents(), 1);
        // Losing the focus is itself a reason to send, so a value already sent by Return or by the
        // pause must not go out again.
        user.Char(WXK_TAB);
        Pump(100);
        EXPECT_EQ(ChangedEvents(), 1) << "leaving the field sends nothing more";
    }
}

}
