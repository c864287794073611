/*
 * Builds and runs the controls for a MIDI module's trigger messages: a column with threshold,
 * direction, message type and ramp time, and beside it one of four sub-panels of labelled spins. A
 * static table describes the sub-panels, which start empty and get their spins on first use.
 * vUpdateTriggerControls copies the module into the controls, building the layout and the
 * sub-panel of the current type before it writes to them. bApplyTriggerValue does the reverse for
 * one spin and keeps each start and stop pair in order, so the module may end up with another
 * value than the one typed.
 */
#include "kdgymidi_panel.h"

#include "midi_panel_rules.h"
#include "wxkd_bitmap_button.h"
#include "wxkd_choice.h"

#include <algorithm>

namespace {

constexpr int kThresholdMax = 255;
constexpr int kMidiMax = 127;
// Stands on the gauge only until vUpdateTriggerControls writes the module's threshold.
constexpr int kGaugeInitial = 30;
// Begins 5 pixels right of the 140-pixel threshold column. The four sub-panels share this area, so
// only one may be on view at a time.
const wxRect kSubPanelArea(145, 0, 80, 142);

// A label and a spin control, one row of a message sub-panel.
struct SpinRow {
    const char* label;
    int spinId;
    int initial;
};

// The rows of a message sub-panel at y = 0, 48 and 96; a row without a label
// stays empty.
struct TriggerSubPanel {
    int id;
    SpinRow rows[3];
};

// The empty first rows of pitch bend and aftertouch hold their place, so Ramp Start stays at y =
// 48 and Ramp Stop at y = 96, as for a controller.
const TriggerSubPanel kTriggerSubPanels[] = {
    {KDGYMIDI_Panel::ID_TRIGGER_CONTROLLER,
     {{"Controller #", KDGYMIDI_Panel::ID_CONTROLLER_NUMBER, 7},
      {"Ramp Start", KDGYMIDI_Panel::ID_CONTROLLER_START, 0},
      {"Ramp Stop", KDGYMIDI_Panel::ID_CONTROLLER_STOP, 100}}},
    {KDGYMIDI_Panel::ID_TRIGGER_PITCHBEND,
     {{nullptr, 0, 0},
      {"Ramp Start", KDGYMIDI_Panel::ID_PITCHBEND_START, 0},
      {"Ramp Stop", KDGYMIDI_Panel::ID_PITCHBEND_STOP, 127}}},
    {KDGYMIDI_Panel::ID_TRIGGER_AFTERTOUCH,
     {{nullptr, 0, 0},
      {"Ramp Start", KDGYMIDI_Panel::ID_AFTERTOUCH_START, 0},
      {"Ramp Stop", KDGYMIDI_Panel::ID_AFTERTOUCH_STOP, 100}}},
    {KDGYMIDI_Panel::ID_TRIGGER_NOTE,
     {{"Note #", KDGYMIDI_Panel::ID_NOTE_NUMBER, 60},
      {"ON Vel.", KDGYMIDI_Panel::ID_NOTE_ON_VELOCITY, 100},
      {"OFF Vel.", KDGYMIDI_Panel::ID_NOTE_OFF_VELOCITY, 100}}},
};

// An unknown type gives wxID_NONE, which matches no table row, so nothing is built and no
// sub-panel is named to show.
int TriggerSubPanelOf(int triggerType)
{
    switch (triggerType) {
    case MidiTriggerType::CONTROLLER:
        return KDGYMIDI_Panel::ID_TRIGGER_CONTROLLER;
    case MidiTriggerType::PITCHBEND:
        return KDGYMIDI_Panel::ID_TRIGGER_PITCHBEND;
    case MidiTriggerType::AFTERTOUCH:
        return KDGYMIDI_Panel::ID_TRIGGER_AFTERTOUCH;
    case MidiTriggerType::NOTE:
        return KDGYMIDI_Panel::ID_TRIGGER_NOTE;
    default:
        return wxID_NONE;
    }
}

// The 60-pixel rows sit in the middle of their 80-pixel sub-panel.
constexpr int kRowX = 10;
constexpr int kRowWidth = 60;
// A row's spin starts 20 below the label and is 23 high, so a row takes 43 pixels and leaves 5
// before the next.
constexpr int kRowPitch = 48;

}

// The layout gets its controls when it is first shown: a module shows only
// the layout of its mode, and the threshold column holds a native spin control.
void KDGYMIDI_Panel::vBuildTriggerLayoutIfMissing()
{
    wxWindow* layout = UnbuiltPanel(ID_TRIGGER_LAYOUT);
    if (!layout)
        return;
    wxKDPanel* column = AddSubPanel(layout, ID_THRESHOLD_COLUMN, wxRect(0, 0, 140, 142));

    AddLabel(column, wxID_ANY, "Threshold", wxRect(0, 0, 50, 15));
    wxkdGauge* threshold =
        AddGauge(column, ID_THRESHOLD_GAUGE, wxRect(0, 20, 20, 119), 0, kThresholdMax, kGaugeInitial);
    threshold->SetHorizontal(false);
    threshold->SetReadOnly(false);
    AddLabel(column, ID_DIRECTION_LABEL, "Up", wxRect(25, 50, 30, 15));
    // The arrow pictures are round buttons of their own, drawn without the
    // system's frame, which would leave no room for them at 25 x 25.
    auto* direction = new wxKDBitmapButton(column, ID_DIRECTION, m_bmpArrowUp, wxPoint(25, 70),
                                           wxSize(25, 25));
    direction->SetBitmapPressed(m_bmpArrowUp);
    SkinButton(direction);
    AddLabel(column, ID_THRESHOLD_VALUE, "---", wxRect(25, 100, 25, 15));

    AddLabel(column, wxID_ANY, "Message Type", wxRect(55, 0, 80, 15));
    // The items must stand in the order of the MidiTriggerType values, because
    // vUpdateTriggerControls passes the type straight to SetSelection.
    AddChoice(column, ID_TRIGGER_TYPE, wxRect(55, 20, 80, 23),
              {"Controller", "Pitch Bend", "AfterTouch", "Note"});
    AddLabel(column, ID_RAMP_TIME_LABEL, "Ramp Time", wxRect(55, 48, 80, 15));
    // Knob and spin show the same module value, so they need the same range of 0 to 127.
    AddKnob(column, ID_RAMP_TIME_KNOB, wxRect(55, 63, 80, 53), 0, kMidiMax);
    AddSpin(column, ID_RAMP_TIME_SPIN, wxRect(55, 116, 80, 23), 0, kMidiMax, 0);

    // Created empty here, so that vBuildTriggerSubPanelIfMissing has a window to fill for each id.
    for (const TriggerSubPanel& sub : kTriggerSubPanels)
        AddSubPanel(layout, sub.id, kSubPanelArea);
}

// A message sub-panel gets its rows when it is first shown: most modules never
// show three of the four, and each row's spin control is a costly native one.
void KDGYMIDI_Panel::vBuildTriggerSubPanelIfMissing(int subPanelId)
{
    for (const TriggerSubPanel& sub : kTriggerSubPanels) {
        wxWindow* panel = sub.id == subPanelId ? UnbuiltPanel(sub.id) : nullptr;
        if (!panel)
            continue;
        // Filling a sub-panel also shows it; vShowOnly at the end of vUpdateTriggerControls
        // settles which one stays on view.
        panel->Show();
        for (int row = 0; row < 3; ++row) {
            const SpinRow& r = sub.rows[row];
            if (!r.label)
                continue;
            // The last row (2) gives y = 96: its spin runs from 116 to 139 and still fits the
            // 142-pixel sub-panel.
            const int y = row * kRowPitch;
            AddLabel(panel, wxID_ANY, r.label, wxRect(kRowX, y, kRowWidth, 15));
            AddSpin(panel, r.spinId, wxRect(kRowX, y + 20, kRowWidth, 23), 0, kMidiMax, r.initial);
        }
    }
}

// Leaves the sub-panels it fills shown, one over another, until vUpdateTriggerControls picks one.
void KDGYMIDI_Panel::vBuildAllTriggerSubPanels()
{
    for (const TriggerSubPanel& sub : kTriggerSubPanels)
        vBuildTriggerSubPanelIfMissing(sub.id);
}

// Needs m_module to be set. Returns false for an id that is not handled here, with the module
// untouched.
bool KDGYMIDI_Panel::bApplyTriggerValue(int id, int value)
{
    ModuleMidi& m = *m_module;
    switch (id) {
    case ID_RAMP_TIME_SPIN:
        m.SetSpeed(value);
        break;
    case ID_CONTROLLER_NUMBER:
    case ID_NOTE_NUMBER:
        // Controller and note number share the module's A number. With a nonzero link the B number
        // follows it, so both stay equal after the edit.
        m.SetANumber(value);
        if (m.GetLink() != 0)
            m.SetBNumber(value);
        break;
    // A controller's ramp lies in the A and B values, because its A number already holds the
    // controller number. The start cannot pass the stop: with a stop of 100, a start of 120 is
    // stored as 100, and the spin shows that once vUpdateTriggerControls has run.
    case ID_CONTROLLER_START:
        m.SetAValue(std::min(value, m.GetBValue()));
        break;
    case ID_CONTROLLER_STOP:
        m.SetBValue(std::max(value, m.GetAValue()));
        break;
    // Pitch bend and aftertouch keep their ramp ends in the A and B numbers. The typed value is
    // converted before the comparison, because the module's B number is already in module units.
    case ID_PITCHBEND_START:
        m.SetANumber(std::min(PitchBendAmount(value), m.GetBNumber()));
        break;
    case ID_PITCHBEND_STOP:
        m.SetBNumber(std::max(PitchBendAmount(value), m.GetANumber()));
        break;
    case ID_AFTERTOUCH_START:
        m.SetANumber(std::min(value, m.GetBNumber()));
        break;
    case ID_AFTERTOUCH_STOP:
        m.SetBNumber(std::max(value, m.GetANumber()));
        break;
    case ID_NOTE_ON_VELOCITY:
        m.SetAVelocity(std::min(value, m.GetBVelocity()));
        break;
    case ID_NOTE_OFF_VELOCITY:
        m.SetBVelocity(std::max(value, m.GetAVelocity()));
        break;
    default:
        return false;
    }
    return true;
}

void KDGYMIDI_Panel::vUpdateTriggerControls()
{
    if (!m_module)
        return;
    const ModuleMidi& m = *m_module;
    vBuildTriggerLayoutIfMissing();

    auto* threshold = Find<wxkdGauge>(ID_THRESHOLD_GAUGE);
    auto* thresholdValue = Find<wxKDStaticText>(ID_THRESHOLD_VALUE);
    if (threshold && thresholdValue) {
        threshold->SetValue(m.GetThreshold());
        threshold->Refresh();
        thresholdValue->SetLabel(wxString::Format("%d", m.GetThreshold()));
    }
    if (auto* knob = Find<wxkdKnob>(ID_RAMP_TIME_KNOB)) {
        knob->SetValue(m.GetSpeed());
        knob->Refresh();
    }
    vSetSpin(ID_RAMP_TIME_SPIN, m.GetSpeed());

    // Zero means up and any other value down; the arrow and the word follow this one flag, so they
    // agree.
    const bool down = m.GetDirection() != 0;
    if (auto* direction = Find<wxKDBitmapButton>(ID_DIRECTION))
        direction->SetBitmapLabel(down ? m_bmpArrowDown : m_bmpArrowUp);
    if (auto* directionLabel = Find<wxKDStaticText>(ID_DIRECTION_LABEL))
        directionLabel->SetLabel(down ? "Down" : "Up");

    if (auto* type = Find<wxKDChoice>(ID_TRIGGER_TYPE))
        type->SetSelection(m.GetTriggerType());

    const int shown = TriggerSubPanelOf(m.GetTriggerType());
    // Must come before the vSetSpin calls below, which do nothing for a spin that does not exist
    // yet.
    vBuildTriggerSubPanelIfMissing(shown);
    // Each case reads the same module fields that bApplyTriggerValue writes for that type; a
    // change to one needs the same change in the other.
    switch (m.GetTriggerType()) {
    case MidiTriggerType::CONTROLLER:
        vSetSpin(ID_CONTROLLER_NUMBER, m.GetANumber());
        vSetSpin(ID_CONTROLLER_START, m.GetAValue());
        vSetSpin(ID_CONTROLLER_STOP, m.GetBValue());
        break;
    case MidiTriggerType::PITCHBEND:
        vSetSpin(ID_PITCHBEND_START, PitchBendShown(m.GetANumber()));
        vSetSpin(ID_PITCHBEND_STOP, PitchBendShown(m.GetBNumber()));
        break;
    case MidiTriggerType::AFTERTOUCH:
        vSetSpin(ID_AFTERTOUCH_START, m.GetANumber());
        vSetSpin(ID_AFTERTOUCH_STOP, m.GetBNumber());
        break;
    case MidiTriggerType::NOTE:
        vSetSpin(ID_NOTE_NUMBER, m.GetANumber());
        vSetSpin(ID_NOTE_ON_VELOCITY, m.GetAVelocity());
        vSetSpin(ID_NOTE_OFF_VELOCITY, m.GetBVelocity());
        break;
    default:
        break;
    }

    // The label, knob and spin of the ramp time are shown or hidden together, as the type demands.
    const bool rampTime = ShowsRampTime(m.GetTriggerType());
    for (const int id : {ID_RAMP_TIME_LABEL, ID_RAMP_TIME_KNOB, ID_RAMP_TIME_SPIN})
        if (wxWindow* control = FindWindow(id))
            control->Show(rampTime);

    vShowOnly({ID_TRIGGER_CONTROLLER, ID_TRIGGER_PITCHBEND, ID_TRIGGER_AFTERTOUCH, ID_TRIGGER_NOTE},
              shown);
}
