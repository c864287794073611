// Two tables over every control of the module panels: where each control sits
// (its id, parent and rectangle), and what each edit makes of the module's
// device bytes, the bytes the receiver is sent, for the seven message layouts
// of the MIDI panel and for the Process panel.
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "midi_panel_rules.h"
#include "panel_test_support.h"
#include "wxkd_gauge.h"

#include <string>
#include <vector>

namespace {

using M = KDGYMIDI_Panel;
using P = KDGYProcess_Panel;
using Bytes = std::vector<unsigned char>;

// One row of a placement table. The rectangle is relative to the parent named in the same row, as
// wxWindow::GetRect reports it, so moving a container leaves the rows of its children unchanged.
struct Placement {
    int id;
    int parentId;  // 0: the panel itself
    wxRect rect;
};

// Finds each row's control by id and compares its direct parent and rectangle with the row. The
// check runs from the table to the panel, so a control that has no row goes unnoticed.
void ExpectPlacements(wxWindow* panel, const std::vector<Placement>& table)
{
    for (const Placement& p : table) {
        SCOPED_TRACE("control " + std::to_string(p.id));
        wxWindow* control = WindowIn(panel, p.id);
        // A missing control ends this helper, because the next line would call through a null
        // pointer. The rows after it are then unchecked, and the calling test carries on.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetParent(), p.parentId ? WindowIn(panel, p.parentId) : panel);
        EXPECT_EQ(control->GetRect(), p.rect);
    }
}

// How the user edits a control.
enum class Edit { Type, Knob, GaugeFirst, GaugeSecond, Click, Toggle, Choose };

// Carries out a row's edit. What `input` means depends on the edit: the number typed, the knob or
// gauge value, on or off for a toggle, the entry index for a choice. A click ignores it.
void Apply(wxWindow* panel, Edit edit, int id, int input)
{
    switch (edit) {
    case Edit::Type:
        TypeIntoSpin(panel, id, input);
        break;
    case Edit::Knob:
        TurnKnobTo(panel, id, input);
        break;
    case Edit::GaugeFirst:
    // Gauge edits skip the mouse and hand the gauge the event with the new value in it. The
    // gauge's own value isn't set here, so such a row tests what the panel makes of the event, not
    // how a pixel becomes a value.
    case Edit::GaugeSecond: {
        auto* gauge = ControlIn<wxkdGauge>(panel, id);
        const bool first = edit == Edit::GaugeFirst;
        // The event type says which end of a range gauge moved. In the MIDI table the first value
        // is the maximum and the second the minimum.
        wxCommandEvent moved(first ? wxEVT_GAUGE_VALUE : wxEVT_GAUGE_SECOND_VALUE, id);
        moved.SetEventObject(gauge);
        moved.SetInt(input);
        gauge->GetEventHandler()->ProcessEvent(moved);
        break;
    }
    case Edit::Click:
        ClickButton(panel, id);
        break;
    case Edit::Toggle:
        ToggleButton(panel, id, input != 0);
        break;
    case Edit::Choose:
        Choose(panel, id, input);
        break;
    }
}

class ControlTablesTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        Record(EVT_MIDI_MODULE_CHANGED);
        Record(EVT_PROCESS_MODULE_CHANGED);
    }

    // Shows `module` in `panel`, makes the edit and checks the module's bytes
    // and that the panel asked for exactly one send.
    template <class Panel, class Module>
    void ExpectEditGives(Panel* panel, const Module& module, Edit edit, int id, int input, const Bytes& expected)
    {
        // The module was written directly beforehand, so the controls must catch up before the
        // edit. Emptying the list after that also drops the send left by the previous row.
        panel->vUpdateControls();
        m_events.clear();
        Apply(panel, edit, id, input);
        Bytes bytes;
        // The whole vector is compared, so the message length is tested too: a controller trigger
        // has 12 bytes, an aftertouch trigger 10 and a note trigger 14.
        module.ToDataVector(bytes);
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(m_events.size(), 1u) << "one send";
    }
};

TEST_F(ControlTablesTest, TheProcessPanelsControlsSitAtTheirPlaces)
{
    ModuleProcess module;
    auto* panel = new KDGYProcess_Panel(m_frame, &module, 0, &m_theme);
    ExpectPlacements(panel, {
        {P::ID_HEADER, 0, {10, 10, 245, 20}},       {P::ID_BODY, 0, {10, 30, 245, 110}},
        {P::ID_NAME, P::ID_HEADER, {5, 2, 50, 15}}, {P::ID_OUTPUT_GAUGE, P::ID_HEADER, {60, 3, 100, 10}},
        {P::ID_OUTPUT_VALUE, P::ID_HEADER, {165, 0, 30, 15}},
        {P::ID_STEP_MARK, P::ID_HEADER, {195, 4, 7, 7}},
        {P::ID_HIDE, P::ID_HEADER, {205, 0, 15, 15}}, {P::ID_ENABLE, P::ID_HEADER, {225, 0, 15, 15}},
        {P::ID_INPUT, P::ID_BODY, {5, 20, 90, 33}},   {P::ID_INVERT, P::ID_BODY, {5, 48, 90, 23}},
        {P::ID_CENTER, P::ID_BODY, {5, 77, 40, 23}},
        // 60 pixels wide: at 55 the compact spin control loses its step buttons.
        {P::ID_CALIBRATION, P::ID_BODY, {45, 77, 60, 23}},
        {P::ID_SMOOTH_KNOB, P::ID_BODY, {105, 20, 60, 54}}, {P::ID_SMOOTH_SPIN, P::ID_BODY, {105, 77, 60, 23}},
        {P::ID_DEPTH_KNOB, P::ID_BODY, {175, 20, 60, 54}},  {P::ID_DEPTH_SPIN, P::ID_BODY, {175, 77, 60, 23}},
    });
}

// The table needs both layouts at once, although a message sub-panel is otherwise made when it is
// first shown. The two layouts share one rectangle, {95, 0, 225, 142}, as do the sub-panels within
// a layout, since they take turns being visible.
TEST_F(ControlTablesTest, TheMidiPanelsControlsSitAtTheirPlacesInBothLayouts)
{
    ModuleMidi module;
    auto* panel = new KDGYMIDI_Panel(m_frame, &module, 0, &m_theme);
    panel->vBuildBodyIfMissing();
    panel->vBuildAllSubPanels();
    // The widths add up: the left column of 90 and a gap of 5 put a layout at 95, and 95 + 225 =
    // 320 is the body's width. Inside the trigger layout, 140 + 5 + 80 = 225. Changing one width
    // therefore affects several rows.
    ExpectPlacements(panel, {
        {M::ID_HEADER, 0, {10, 10, 320, 20}},          {M::ID_BODY, 0, {10, 30, 320, 148}},
        {M::ID_NAME, M::ID_HEADER, {5, 2, 40, 15}},    {M::ID_OUTPUT_GAUGE, M::ID_HEADER, {60, 3, 100, 10}},
        {M::ID_OUTPUT_VALUE, M::ID_HEADER, {165, 0, 30, 15}},
        {M::ID_STEP_MARK, M::ID_HEADER, {250, 4, 7, 7}},
        {M::ID_HIDE, M::ID_HEADER, {260, 0, 15, 15}},  {M::ID_ENABLE, M::ID_HEADER, {280, 0, 15, 15}},
        {M::ID_SOLO, M::ID_HEADER, {300, 0, 15, 15}},
        {M::ID_LEFT_COLUMN, M::ID_BODY, {0, 0, 90, 145}},
        {M::ID_INPUT, M::ID_LEFT_COLUMN, {0, 20, 80, 23}}, {M::ID_CHANNEL, M::ID_LEFT_COLUMN, {0, 68, 80, 23}},
        {M::ID_MODE, M::ID_LEFT_COLUMN, {0, 116, 80, 23}},
        {M::ID_TRIGGER_LAYOUT, M::ID_BODY, {95, 0, 225, 142}},
        {M::ID_CONTINUOUS_LAYOUT, M::ID_BODY, {95, 0, 225, 142}},
        {M::ID_THRESHOLD_COLUMN, M::ID_TRIGGER_LAYOUT, {0, 0, 140, 142}},
        {M::ID_THRESHOLD_GAUGE, M::ID_THRESHOLD_COLUMN, {0, 20, 20, 119}},
        {M::ID_DIRECTION_LABEL, M::ID_THRESHOLD_COLUMN, {25, 50, 30, 15}},
        {M::ID_DIRECTION, M::ID_THRESHOLD_COLUMN, {25, 70, 25, 25}},
        {M::ID_THRESHOLD_VALUE, M::ID_THRESHOLD_COLUMN, {25, 100, 25, 15}},
        {M::ID_TRIGGER_TYPE, M::ID_THRESHOLD_COLUMN, {55, 20, 80, 23}},
        {M::ID_RAMP_TIME_LABEL, M::ID_THRESHOLD_COLUMN, {55, 48, 80, 15}},
        {M::ID_RAMP_TIME_KNOB, M::ID_THRESHOLD_COLUMN, {55, 63, 80, 53}},
        {M::ID_RAMP_TIME_SPIN, M::ID_THRESHOLD_COLUMN, {55, 116, 80, 23}},
        {M::ID_TRIGGER_CONTROLLER, M::ID_TRIGGER_LAYOUT, {145, 0, 80, 142}},
        {M::ID_TRIGGER_PITCHBEND, M::ID_TRIGGER_LAYOUT, {145, 0, 80, 142}},
        {M::ID_TRIGGER_AFTERTOUCH, M::ID_TRIGGER_LAYOUT, {145, 0, 80, 142}},
        {M::ID_TRIGGER_NOTE, M::ID_TRIGGER_LAYOUT, {145, 0, 80, 142}},
        // The 60-pixel rows sit in the middle of their 80-pixel sub-panels.
        {M::ID_CONTROLLER_NUMBER, M::ID_TRIGGER_CONTROLLER, {10, 20, 60, 23}},
        {M::ID_CONTROLLER_START, M::ID_TRIGGER_CONTROLLER, {10, 68, 60, 23}},
        {M::ID_CONTROLLER_STOP, M::ID_TRIGGER_CONTROLLER, {10, 116, 60, 23}},
        {M::ID_PITCHBEND_START, M::ID_TRIGGER_PITCHBEND, {10, 68, 60, 23}},
        {M::ID_PITCHBEND_STOP, M::ID_TRIGGER_PITCHBEND, {10, 116, 60, 23}},
        {M::ID_AFTERTOUCH_START, M::ID_TRIGGER_AFTERTOUCH, {10, 68, 60, 23}},
        {M::ID_AFTERTOUCH_STOP, M::ID_TRIGGER_AFTERTOUCH, {10, 116, 60, 23}},
        {M::ID_NOTE_NUMBER, M::ID_TRIGGER_NOTE, {10, 20, 60, 23}},
        {M::ID_NOTE_ON_VELOCITY, M::ID_TRIGGER_NOTE, {10, 68, 60, 23}},
        {M::ID_NOTE_OFF_VELOCITY, M::ID_TRIGGER_NOTE, {10, 116, 60, 23}},
        {M::ID_CONTINUOUS_TYPE, M::ID_CONTINUOUS_LAYOUT, {0, 20, 80, 23}},
        {M::ID_CONTINUOUS_CONTROLLER, M::ID_CONTINUOUS_LAYOUT, {0, 48, 220, 92}},
        {M::ID_CONTINUOUS_PITCHBEND, M::ID_CONTINUOUS_LAYOUT, {0, 48, 220, 92}},
        {M::ID_CONTINUOUS_AFTERTOUCH, M::ID_CONTINUOUS_LAYOUT, {0, 48, 220, 92}},
        {M::ID_CONTROLLER_RANGE, M::ID_CONTINUOUS_CONTROLLER, {25, 0, 20, 91}},
        {M::ID_CONTROLLER_MAX, M::ID_CONTINUOUS_CONTROLLER, {50, 0, 60, 23}},
        {M::ID_CONTROLLER_MIN, M::ID_CONTINUOUS_CONTROLLER, {50, 68, 60, 23}},
        {M::ID_CONTROLLER_CONTROL_NUMBER, M::ID_CONTINUOUS_CONTROLLER, {115, 68, 60, 23}},
        {M::ID_PITCHBEND_RANGE, M::ID_CONTINUOUS_PITCHBEND, {25, 0, 20, 91}},
        {M::ID_PITCHBEND_MAX, M::ID_CONTINUOUS_PITCHBEND, {50, 0, 60, 23}},
        {M::ID_PITCHBEND_MIN, M::ID_CONTINUOUS_PITCHBEND, {50, 68, 60, 23}},
        {M::ID_AFTERTOUCH_RANGE, M::ID_CONTINUOUS_AFTERTOUCH, {25, 0, 20, 91}},
        {M::ID_AFTERTOUCH_MAX, M::ID_CONTINUOUS_AFTERTOUCH, {50, 0, 60, 23}},
        {M::ID_AFTERTOUCH_MIN, M::ID_CONTINUOUS_AFTERTOUCH, {50, 68, 60, 23}},
    });
}

// The seven message layouts, each as a user meets it after choosing it: the
// defaults of its message type in a module on input 3, channel 4.
enum Layout { TController, TPitchBend, TAfterTouch, TNote, CController, CPitchBend, CAfterTouch };

// The message type is the distance from the first layout of its group, so the enumerators must
// keep the order of the type values: TNote - TController = 3 is the note type, CPitchBend -
// CController = 1 the pitch-bend type. The trigger layouts must also stay ahead of the continuous
// ones.
void SetLayout(ModuleMidi& m, Layout layout)
{
    // The rows share one module, so whatever the last edit left is wiped before the fixed values
    // go in.
    m.Reset();
    m.SetEnabled(1);
    // Inputs and channels count from zero in the module: 2 is input 3, and 3 is channel 4.
    m.SetInputProcess(2);
    m.SetChannel(3);
    m.SetThreshold(40);
    m.SetSpeed(5);
    m.SetDirection(0);
    // Unlinked, a number edit writes just the first of the two numbers, so typing 11 gives 11, 0,
    // 7, 100 and not 11, 0, 11, 100.
    m.SetLink(0);
    const bool trigger = layout <= TNote;
    m.SetModuleType(trigger ? MidiModuleType::TRIGGER_SINGLE : MidiModuleType::CONTINUOUS);
    if (trigger)
        m.SetTriggerType(layout - TController);
    else
        m.SetContinuousType(layout - CController);
    // The defaults depend on the message type, so the types are set first. Both groups are filled,
    // whichever of them the layout uses.
    SetTriggerDefaults(m);
    SetContinuousDefaults(m);
}

TEST_F(ControlTablesTest, EveryMidiEditGivesTheModuleItsBytes)
{
    // A continuous row holds enabled, input, channel, mode 1 and the message type, then the
    // control number for a controller alone, then minimum and maximum. Choosing aftertouch in the
    // controller layout therefore shortens the message from 8 bytes to 7.
    const struct {
        Layout layout;
        Edit edit;
        int id;
        int input;
        // A trigger row begins with enabled, input, channel, mode, threshold, ramp time, direction
        // and message type; the start and stop data follow. A pitch-bend value takes two bytes,
        // high byte first, and is edited in steps of 128: 64 * 128 = 8192 = 0x2000 gives 0x20, 0.
        // Partners limit each other: a start of 120 becomes the stop's 100, and an OFF velocity of
        // 90 ends at the ON velocity's 100.
        Bytes bytes;
    } cases[] = {
        {TController, Edit::Type, M::ID_CONTROLLER_NUMBER, 11, {1, 2, 3, 0, 40, 5, 0, 0, 11, 0, 7, 100}},
        {TController, Edit::Type, M::ID_CONTROLLER_START, 120, {1, 2, 3, 0, 40, 5, 0, 0, 7, 100, 7, 100}},
        {TController, Edit::Type, M::ID_CONTROLLER_STOP, 50, {1, 2, 3, 0, 40, 5, 0, 0, 7, 0, 7, 50}},
        {TController, Edit::Type, M::ID_RAMP_TIME_SPIN, 64, {1, 2, 3, 0, 40, 64, 0, 0, 7, 0, 7, 100}},
        {TController, Edit::Knob, M::ID_RAMP_TIME_KNOB, 9, {1, 2, 3, 0, 40, 9, 0, 0, 7, 0, 7, 100}},
        {TController, Edit::GaugeFirst, M::ID_THRESHOLD_GAUGE, 90, {1, 2, 3, 0, 90, 5, 0, 0, 7, 0, 7, 100}},
        {TController, Edit::Click, M::ID_DIRECTION, 0, {1, 2, 3, 0, 40, 5, 1, 0, 7, 0, 7, 100}},
        {TController, Edit::Type, M::ID_CHANNEL, 16, {1, 2, 15, 0, 40, 5, 0, 0, 7, 0, 7, 100}},
        {TController, Edit::Choose, M::ID_INPUT, 5, {1, 5, 3, 0, 40, 5, 0, 0, 7, 0, 7, 100}},
        {TController, Edit::Click, M::ID_ENABLE, 0, {0, 2, 3, 0, 40, 5, 0, 0, 7, 0, 7, 100}},
        {TController, Edit::Choose, M::ID_TRIGGER_TYPE, 3, {1, 2, 3, 0, 40, 5, 0, 3, 60, 1, 100, 60, 0, 100}},
        {TController, Edit::Choose, M::ID_MODE, 2, {1, 2, 3, 2, 40, 5, 0, 0, 7, 0, 7, 100}},
        {TPitchBend, Edit::Type, M::ID_PITCHBEND_START, 64, {1, 2, 3, 0, 40, 5, 0, 1, 0x20, 0, 0x3F, 0xFF}},
        {TPitchBend, Edit::Type, M::ID_PITCHBEND_STOP, 64, {1, 2, 3, 0, 40, 5, 0, 1, 0, 0, 0x20, 0}},
        {TAfterTouch, Edit::Type, M::ID_AFTERTOUCH_START, 30, {1, 2, 3, 0, 40, 5, 0, 2, 30, 127}},
        {TAfterTouch, Edit::Type, M::ID_AFTERTOUCH_STOP, 20, {1, 2, 3, 0, 40, 5, 0, 2, 0, 20}},
        {TNote, Edit::Type, M::ID_NOTE_NUMBER, 64, {1, 2, 3, 0, 40, 5, 0, 3, 64, 1, 100, 60, 0, 100}},
        {TNote, Edit::Type, M::ID_NOTE_ON_VELOCITY, 80, {1, 2, 3, 0, 40, 5, 0, 3, 60, 1, 80, 60, 0, 100}},
        {TNote, Edit::Type, M::ID_NOTE_ON_VELOCITY, 120, {1, 2, 3, 0, 40, 5, 0, 3, 60, 1, 100, 60, 0, 100}},
        {TNote, Edit::Type, M::ID_NOTE_OFF_VELOCITY, 110, {1, 2, 3, 0, 40, 5, 0, 3, 60, 1, 100, 60, 0, 110}},
        {TNote, Edit::Type, M::ID_NOTE_OFF_VELOCITY, 90, {1, 2, 3, 0, 40, 5, 0, 3, 60, 1, 100, 60, 0, 100}},
        {CController, Edit::Type, M::ID_CONTROLLER_MAX, 100, {1, 2, 3, 1, 0, 0, 0, 100}},
        {CController, Edit::Type, M::ID_CONTROLLER_MIN, 20, {1, 2, 3, 1, 0, 0, 20, 127}},
        {CController, Edit::Type, M::ID_CONTROLLER_CONTROL_NUMBER, 11, {1, 2, 3, 1, 0, 11, 0, 127}},
        {CController, Edit::GaugeFirst, M::ID_CONTROLLER_RANGE, 90, {1, 2, 3, 1, 0, 0, 0, 90}},
        {CController, Edit::GaugeSecond, M::ID_CONTROLLER_RANGE, 10, {1, 2, 3, 1, 0, 0, 10, 127}},
        {CController, Edit::Choose, M::ID_CONTINUOUS_TYPE, 2, {1, 2, 3, 1, 2, 0, 127}},
        {CPitchBend, Edit::Type, M::ID_PITCHBEND_MAX, 64, {1, 2, 3, 1, 1, 0, 0, 0x20, 0}},
        {CPitchBend, Edit::Type, M::ID_PITCHBEND_MIN, 32, {1, 2, 3, 1, 1, 0x10, 0, 0x3F, 0xFF}},
        {CPitchBend, Edit::GaugeFirst, M::ID_PITCHBEND_RANGE, 96, {1, 2, 3, 1, 1, 0, 0, 0x30, 0}},
        {CPitchBend, Edit::GaugeSecond, M::ID_PITCHBEND_RANGE, 16, {1, 2, 3, 1, 1, 0x08, 0, 0x3F, 0xFF}},
        {CAfterTouch, Edit::Type, M::ID_AFTERTOUCH_MAX, 90, {1, 2, 3, 1, 2, 0, 90}},
        {CAfterTouch, Edit::Type, M::ID_AFTERTOUCH_MIN, 30, {1, 2, 3, 1, 2, 30, 127}},
        {CAfterTouch, Edit::GaugeFirst, M::ID_AFTERTOUCH_RANGE, 100, {1, 2, 3, 1, 2, 0, 100}},
        {CAfterTouch, Edit::GaugeSecond, M::ID_AFTERTOUCH_RANGE, 5, {1, 2, 3, 1, 2, 5, 127}},
    };
    ModuleMidi module;
    auto* panel = new KDGYMIDI_Panel(m_frame, &module, 6, &m_theme);
    panel->vSetExpanded(true, false);
    for (const auto& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + ", control " + std::to_string(c.id) +
                     ", input " + std::to_string(c.input));
        // Changes the module without telling the panel; the refresh in ExpectEditGives then shows
        // the right layout and makes its controls if they don't exist yet.
        SetLayout(module, c.layout);
        ExpectEditGives(panel, module, c.edit, c.id, c.input, c.bytes);
    }
}

// The six bytes are enabled, input, invert, calibration, smooth and depth, in that order. Smooth
// and depth have two rows each, because a knob and a spin control write the same byte.
TEST_F(ControlTablesTest, EveryProcessEditGivesTheModuleItsBytes)
{
    const struct {
        Edit edit;
        int id;
        int input;
        Bytes bytes;
    } cases[] = {
        {Edit::Type, P::ID_CALIBRATION, 200, {1, 0, 0, 200, 3, 4}},
        {Edit::Knob, P::ID_SMOOTH_KNOB, 17, {1, 0, 0, 128, 17, 4}},
        {Edit::Type, P::ID_SMOOTH_SPIN, 20, {1, 0, 0, 128, 20, 4}},
        {Edit::Knob, P::ID_DEPTH_KNOB, 9, {1, 0, 0, 128, 3, 9}},
        {Edit::Type, P::ID_DEPTH_SPIN, 31, {1, 0, 0, 128, 3, 31}},
        {Edit::Choose, P::ID_INPUT, 2, {1, 2, 0, 128, 3, 4}},
        {Edit::Toggle, P::ID_INVERT, 1, {1, 0, 1, 128, 3, 4}},
        {Edit::Click, P::ID_ENABLE, 0, {0, 0, 0, 128, 3, 4}},
    };
    ModuleProcess module;
    auto* panel = new KDGYProcess_Panel(m_frame, &module, 1, &m_theme);
    panel->vSetExpanded(true, false);
    for (const auto& c : cases) {
        SCOPED_TRACE("control " + std::to_string(c.id) + ", input " + std::to_string(c.input));
        // All six fields go back to {1, 0, 0, 128, 3, 4} before a row, so its expected bytes
        // differ from these in one place and don't depend on the row before.
        module.SetEnabled(1);
        module.SetInput(0);
        module.SetInvert(0);
        module.SetCalibration(128);
        module.SetSmooth(3);
        module.SetDepth(4);
        ExpectEditGives(panel, module, c.edit, c.id, c.input, c.bytes);
    }
}

}
