/*
 * Checks a module's panel from both sides: edits made through the controls must reach the module
 * and be announced, and edits made to the module must reach the controls in silence. The fixture
 * gives the panel a pointer to m_module, so the tests read results straight from that object.
 * After changing the module from code a test calls vUpdateControls to bring the controls in line.
 * Events gather in m_events, and TakeEvents empties it so that one check does not count the events
 * of the one before.
 */
#include "kdgyprocess_panel.h"
#include "panel_test_support.h"
#include "wxkd_bitmap_button.h"
#include "wxkd_gauge.h"
#include "wxkd_knob.h"

#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>

namespace {

using P = KDGYProcess_Panel;

// The panel gets index 2, which comes back as the integer of its change and calibrate events.
// Input 1, smooth 5 and depth 4 all differ, so a control tied to the wrong field shows up.
class ProcessPanelTest : public PanelTest {
protected:
    void SetUp() override
    {
        // Runs first because it makes the frame and fills the theme that the panel is built with.
        PanelTest::SetUp();
        m_module.SetName("Process 3");
        m_module.SetInput(1);
        m_module.SetSmooth(5);
        m_module.SetDepth(4);
        m_panel = new KDGYProcess_Panel(m_frame, &m_module, 2, &m_theme);
        Record(EVT_PROCESS_MODULE_CHANGED);
        Record(EVT_PROCESS_CALIBRATE);
        Record(EVT_PROCESS_PANEL_RESIZED);
    }

    // The events recorded since the last call, cleared.
    std::vector<RecordedEvent> TakeEvents()
    {
        std::vector<RecordedEvent> events;
        // Swapping with an empty vector hands the events out and clears the list in one step.
        events.swap(m_events);
        return events;
    }

    ModuleProcess m_module;
    KDGYProcess_Panel* m_panel = nullptr;
};

::testing::AssertionResult OneEvent(const std::vector<RecordedEvent>& events, wxEventType type,
                                    int integer, wxObject* source)
{
    // Exactly one is asked for: none means the edit was not announced, and two can mean that a
    // control which was only following another one announced it again.
    if (events.size() != 1)
        return ::testing::AssertionFailure() << events.size() << " events";
    // The message gives only the integer, even when it was the type or the source that differed.
    if (events[0].type != type || events[0].value != integer || events[0].source != source)
        return ::testing::AssertionFailure() << "event integer " << events[0].value;
    return ::testing::AssertionSuccess();
}

TEST_F(ProcessPanelTest, EnableButtonTogglesOnlyTheEnabledFlagAndShowsIt)
{
    // The module starts enabled, so the first click must give 0 and the second 1.
    for (const int enabledAfter : {0, 1}) {
        // A copy with one field changed is compared as a whole, so a click that also touched
        // another compared field fails.
        ModuleProcess expected = m_module;
        expected.SetEnabled(enabledAfter);

        ClickButton(m_panel, P::ID_ENABLE);

        EXPECT_EQ(m_module, expected);
        EXPECT_TRUE(OneEvent(TakeEvents(), EVT_PROCESS_MODULE_CHANGED, 2, m_panel));
        const wxBitmap shown = ControlIn<wxKDBitmapButton>(m_panel, P::ID_ENABLE)->GetBitmapLabel();
        EXPECT_TRUE(SamePicture(shown, ThemePicture(enabledAfter ? "button_enabled" : "button_disabled")));
    }
}

TEST_F(ProcessPanelTest, InvertWritesOneWhenPressedAndZeroWhenReleased)
{
    for (const bool pressed : {true, false}) {
        ToggleButton(m_panel, P::ID_INVERT, pressed);
        EXPECT_EQ(m_module.GetInvert(), pressed ? 1 : 0);
        EXPECT_TRUE(OneEvent(TakeEvents(), EVT_PROCESS_MODULE_CHANGED, 2, m_panel));
    }
}

TEST_F(ProcessPanelTest, KnobMovesItsSpinAndTheSpinItsKnobWithOneEventEach)
{
    // The body has to be open because a collapsed one refuses edits. With false as the second
    // argument no resize event is recorded that would spoil the counts below.
    m_panel->vSetExpanded(true, false);
    struct Pair {
        int knob;
        int spin;
        // Pointing to the getter lets the same steps run for smooth and for depth.
        int (ModuleProcess::*field)() const;
    };
    for (const Pair& pair : {Pair{P::ID_SMOOTH_KNOB, P::ID_SMOOTH_SPIN, &ModuleProcess::GetSmooth},
                             Pair{P::ID_DEPTH_KNOB, P::ID_DEPTH_SPIN, &ModuleProcess::GetDepth}}) {
        SCOPED_TRACE(pair.knob);
        // TurnKnobTo passes through 16 by SetValue before the key makes it 17. One event in the
        // end shows that neither this step nor the spin following the knob was announced.
        TurnKnobTo(m_panel, pair.knob, 17);
        EXPECT_EQ((m_module.*pair.field)(), 17);
        EXPECT_EQ(SpinValue(m_panel, pair.spin), 17);
        EXPECT_TRUE(OneEvent(TakeEvents(), EVT_PROCESS_MODULE_CHANGED, 2, m_panel));

        // The way back uses another value, 9, so a knob that stayed at 17 is noticed.
        TypeIntoSpin(m_panel, pair.spin, 9);
        EXPECT_EQ((m_module.*pair.field)(), 9);
        EXPECT_EQ(ControlIn<wxkdKnob>(m_panel, pair.knob)->GetValue(), 9);
        EXPECT_TRUE(OneEvent(TakeEvents(), EVT_PROCESS_MODULE_CHANGED, 2, m_panel));
    }
}

// The controls of a collapsed body take no edit, whatever a late event says.
TEST_F(ProcessPanelTest, ASpinOfACollapsedBodyEditsNoField)
{
    // The body is built but not opened: the spin exists and takes the event, yet the field must
    // keep the 5 from SetUp.
    m_panel->vBuildBodyIfMissing();
    TypeIntoSpin(m_panel, P::ID_SMOOTH_SPIN, 9);
    EXPECT_EQ(m_module.GetSmooth(), 5);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ProcessPanelTest, InputChoiceAndCalibrationSpinWriteTheirFields)
{
    m_panel->vSetExpanded(true, false);
    EXPECT_EQ(Selection(m_panel, P::ID_INPUT), 1);
    Choose(m_panel, P::ID_INPUT, 2);
    EXPECT_EQ(m_module.GetInput(), 2);
    TypeIntoSpin(m_panel, P::ID_CALIBRATION, 200);
    EXPECT_EQ(m_module.GetCalibration(), 200);
    // One event for the choice and one for the spin.
    EXPECT_EQ(TakeEvents().size(), 2u);

    // An input of -1 must leave the choice without a selection instead of keeping the 2 chosen
    // before.
    m_module.SetInput(-1);
    m_panel->vUpdateControls();
    EXPECT_EQ(Selection(m_panel, P::ID_INPUT), wxNOT_FOUND);
}

TEST_F(ProcessPanelTest, CenterAsksForACalibrationAndLeavesTheModule)
{
    const ModuleProcess before = m_module;
    ClickButton(m_panel, P::ID_CENTER);
    // The button only sends the request with the panel's index. Carrying out the calibration is
    // left to whoever handles the event.
    EXPECT_EQ(m_module, before);
    EXPECT_TRUE(OneEvent(TakeEvents(), EVT_PROCESS_CALIBRATE, 2, m_panel));
}

TEST_F(ProcessPanelTest, ValuesSetFromCodeRaiseNoControlEvents)
{
    // From here m_events also takes what the controls send, so an empty list below clears both the
    // controls and the panel.
    RecordControlEvents();
    m_module.SetInput(2);
    m_module.SetInvert(1);
    m_module.SetCalibration(99);
    m_module.SetSmooth(30);
    m_module.SetDepth(1);

    m_panel->vUpdateControls();

    EXPECT_TRUE(m_events.empty());
    // The lookups go through WindowIn, so a body that was not there yet is built here and has to
    // show the module's values as well.
    EXPECT_EQ(Selection(m_panel, P::ID_INPUT), 2);
    EXPECT_TRUE(ControlIn<wxToggleButton>(m_panel, P::ID_INVERT)->GetValue());
    EXPECT_EQ(SpinValue(m_panel, P::ID_CALIBRATION), 99);
    EXPECT_EQ(ControlIn<wxkdKnob>(m_panel, P::ID_SMOOTH_KNOB)->GetValue(), 30);
    EXPECT_EQ(SpinValue(m_panel, P::ID_DEPTH_SPIN), 1);
}

TEST_F(ProcessPanelTest, ShowValueOnlyForAnEnabledModuleAndLabelOnlyWithRedraw)
{
    auto* gauge = ControlIn<wxkdGauge>(m_panel, P::ID_OUTPUT_GAUGE);
    m_module.SetEnabled(0);
    // The 0 passed in is not shown while the module is disabled: the gauge stands at 30 and the
    // label has dashes.
    m_panel->vShowValue(0, true, true);
    EXPECT_EQ(gauge->GetValue(), 30);
    EXPECT_EQ(LabelText(m_panel, P::ID_OUTPUT_VALUE), "---");

    m_module.SetEnabled(1);
    m_panel->vShowValue(0, true, true);
    EXPECT_EQ(gauge->GetValue(), 0);
    EXPECT_EQ(LabelText(m_panel, P::ID_OUTPUT_VALUE), "0");

    // With false as the last argument the gauge moves to 120 while the label keeps the "0" of the
    // call before.
    m_panel->vShowValue(120, true, false);
    EXPECT_EQ(gauge->GetValue(), 120);
    EXPECT_EQ(LabelText(m_panel, P::ID_OUTPUT_VALUE), "0");
}

TEST_F(ProcessPanelTest, MonitorOffGreysTheGaugeAndShowsDashes)
{
    auto* gauge = ControlIn<wxkdGauge>(m_panel, P::ID_OUTPUT_GAUGE);
    EXPECT_FALSE(gauge->IsActive());
    m_panel->vSetMonitor(true);
    m_panel->vShowValue(77, true, true);
    EXPECT_TRUE(gauge->IsActive());

    // Switching on a monitor that is already on must not wipe the 77 it shows.
    m_panel->vSetMonitor(true);
    EXPECT_EQ(LabelText(m_panel, P::ID_OUTPUT_VALUE), "77");
    m_panel->vSetMonitor(false);
    EXPECT_FALSE(gauge->IsActive());
    EXPECT_EQ(LabelText(m_panel, P::ID_OUTPUT_VALUE), "---");
}

TEST_F(ProcessPanelTest, ExpandingChangesTheBestSizeAndTheHideButtonNotifies)
{
    EXPECT_FALSE(m_panel->IsExpanded());
    EXPECT_EQ(m_panel->GetBestSize(), wxSize(265, 40));
    EXPECT_FALSE(IsShownIn(m_panel, P::ID_BODY));

    m_panel->vSetExpanded(true, false);
    EXPECT_TRUE(m_panel->IsExpanded());
    // Opening adds 110 pixels of height, from 40 to 150, and leaves the width at 265.
    EXPECT_EQ(m_panel->GetBestSize(), wxSize(265, 150));
    EXPECT_TRUE(IsShownIn(m_panel, P::ID_BODY));
    EXPECT_TRUE(SamePicture(ControlIn<wxKDBitmapButton>(m_panel, P::ID_HIDE)->GetBitmapLabel(),
                            ThemePicture("button_hide_selected")));
    // Opening from code announces nothing, while the click on the hide button below sends the
    // resize event. That event carries 0, not the panel's index.
    EXPECT_TRUE(TakeEvents().empty());

    ClickButton(m_panel, P::ID_HIDE);
    EXPECT_FALSE(m_panel->IsExpanded());
    EXPECT_EQ(m_panel->GetBestSize(), wxSize(265, 40));
    EXPECT_TRUE(OneEvent(TakeEvents(), EVT_PROCESS_PANEL_RESIZED, 0, m_panel));
}

// A collapsed panel has no body until it first opens. Opened with the window
// already on screen, it shows the module as it was edited meanwhile.
TEST_F(ProcessPanelTest, ABodyBuiltOnScreenShowsTheModuleAsEditedWhileCollapsed)
{
    m_frame->Show();
    ASSERT_TRUE(ScreenPixels(m_frame).IsOk());
    EXPECT_FALSE(m_panel->HasBody());

    m_module.SetSmooth(17);
    m_module.SetCalibration(0x40);
    // Called while there is no body, so the update has to cope with missing controls, and the body
    // built next must pick up the 17 and the 0x40 by itself.
    m_panel->vUpdateControls();
    m_panel->vSetExpanded(true, false);
    // GTK measures the new spin controls with the compact style at once.
    EXPECT_LE(ControlIn<wxSpinCtrl>(m_panel, P::ID_CALIBRATION)->GetBestSize().y, 23);

    EXPECT_EQ(SpinValue(m_panel, P::ID_SMOOTH_SPIN), 17);
    EXPECT_EQ(ControlIn<wxkdKnob>(m_panel, P::ID_SMOOTH_KNOB)->GetValue(), 17);
    EXPECT_EQ(SpinValue(m_panel, P::ID_CALIBRATION), 0x40);
    EXPECT_EQ(Selection(m_panel, P::ID_INPUT), 1);
    EXPECT_TRUE(IsShownIn(m_panel, P::ID_CALIBRATION));
}

TEST_F(ProcessPanelTest, WithoutAModuleNothingIsEditedButCenterStillAsks)
{
    // The frame owns this second panel as its child. Index 4 sets its events apart from those of
    // m_panel, which carry 2.
    auto* empty = new KDGYProcess_Panel(m_frame, nullptr, 4, &m_theme);
    EXPECT_EQ(LabelText(empty, P::ID_NAME), "--");
    ClickButton(empty, P::ID_ENABLE);
    TypeIntoSpin(empty, P::ID_SMOOTH_SPIN, 3);
    EXPECT_TRUE(TakeEvents().empty());
    ClickButton(empty, P::ID_CENTER);
    EXPECT_TRUE(OneEvent(TakeEvents(), EVT_PROCESS_CALIBRATE, 4, empty));
}

}
