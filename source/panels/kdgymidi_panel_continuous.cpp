/*
 * Builds, fills and reads back the controls for a MIDI module's continuous messages: a type choice
 * and, for each of three types, a sub-panel with a two-valued range gauge and spins for its ends.
 * One static table ties a type to its control ids, and building, refreshing and showing work from
 * its rows. vUpdateContinuousControls carries values from the module to the controls, building
 * what it needs first; the two bApply methods carry an edit from a control id back to the module
 * and need m_module to be set. Pitch bend is converted both ways, because its controls keep to 0
 * to 127.
 */
#include "kdgymidi_panel.h"

#include "midi_panel_rules.h"
#include "wxkd_choice.h"

namespace {

constexpr int kMidiMax = 127;
// Passed to AddGauge only; kRangeFirst replaces it before the sub-panel is finished.
constexpr int kRangeInitial = 63;
// The first value is the upper end and the second the lower. 107 and 20 leave the same margin of
// 20 at both ends of 0 to 127.
constexpr int kRangeFirst = 107;
constexpr int kRangeSecond = 20;
// Starts below the type choice, which ends at y = 43 (20 + 23). The three sub-panels share this
// area, so only one may be on view at a time.
const wxRect kSubPanelArea(0, 48, 220, 92);

// The controls of one continuous message sub-panel.
struct RangeSubPanel {
    int id;
    int gaugeId;
    int maxId;
    int minId;
};

// RangeSubPanelOf picks these rows by index, so a reordered table needs the same change there.
const RangeSubPanel kRangeSubPanels[] = {
    {KDGYMIDI_Panel::ID_CONTINUOUS_CONTROLLER, KDGYMIDI_Panel::ID_CONTROLLER_RANGE,
     KDGYMIDI_Panel::ID_CONTROLLER_MAX, KDGYMIDI_Panel::ID_CONTROLLER_MIN},
    {KDGYMIDI_Panel::ID_CONTINUOUS_PITCHBEND, KDGYMIDI_Panel::ID_PITCHBEND_RANGE,
     KDGYMIDI_Panel::ID_PITCHBEND_MAX, KDGYMIDI_Panel::ID_PITCHBEND_MIN},
    {KDGYMIDI_Panel::ID_CONTINUOUS_AFTERTOUCH, KDGYMIDI_Panel::ID_AFTERTOUCH_RANGE,
     KDGYMIDI_Panel::ID_AFTERTOUCH_MAX, KDGYMIDI_Panel::ID_AFTERTOUCH_MIN},
};

// Points into the static table, so the caller frees nothing. An unknown type gives null, which the
// caller has to test.
const RangeSubPanel* RangeSubPanelOf(int continuousType)
{
    switch (continuousType) {
    case MidiContinuousType::CONTROLLER:
        return &kRangeSubPanels[0];
    case MidiContinuousType::PITCHBEND:
        return &kRangeSubPanels[1];
    case MidiContinuousType::AFTERTOUCH:
        return &kRangeSubPanels[2];
    default:
        return nullptr;
    }
}

}

// Built when first shown, as the trigger layout is.
void KDGYMIDI_Panel::vBuildContinuousLayoutIfMissing()
{
    wxWindow* layout = UnbuiltPanel(ID_CONTINUOUS_LAYOUT);
    if (!layout)
        return;
    AddLabel(layout, wxID_ANY, "Message Type", wxRect(0, 0, 80, 15));
    // The items must stand in the order of the MidiContinuousType values, because
    // vUpdateContinuousControls passes the type straight to SetSelection.
    AddChoice(layout, ID_CONTINUOUS_TYPE, wxRect(0, 20, 80, 23),
              {"Controller", "Pitch Bend", "AfterTouch"});

    for (const RangeSubPanel& sub : kRangeSubPanels)
        AddSubPanel(layout, sub.id, kSubPanelArea);
}

// A message sub-panel gets its controls when it is first shown, as the
// trigger layout's do.
void KDGYMIDI_Panel::vBuildRangeSubPanelIfMissing(int subPanelId)
{
    for (const RangeSubPanel& sub : kRangeSubPanels) {
        wxWindow* panel = sub.id == subPanelId ? UnbuiltPanel(sub.id) : nullptr;
        if (!panel)
            continue;
        // Filling a sub-panel also shows it; the vShowOnly call in vUpdateContinuousControls
        // settles which one stays on view.
        panel->Show();
        wxkdGauge* range =
            AddGauge(panel, sub.gaugeId, wxRect(25, 0, 20, 91), 0, kMidiMax, kRangeInitial);
        range->SetHorizontal(false);
        range->SetReadOnly(false);
        range->SetTwoValues(true);
        range->SetValue(kRangeFirst);
        range->SetSecondValue(kRangeSecond);
        AddLabel(panel, wxID_ANY, "127", wxRect(0, 0, 20, 15), wxALIGN_RIGHT);
        AddLabel(panel, wxID_ANY, "0", wxRect(0, 76, 20, 15), wxALIGN_RIGHT);
        // Both spins start from what the gauge reports, so the three controls agree before any
        // module value arrives.
        AddSpin(panel, sub.maxId, wxRect(50, 0, 60, 23), 0, kMidiMax, range->GetValue());
        AddLabel(panel, wxID_ANY, "Max", wxRect(50, 28, 20, 15));
        AddSpin(panel, sub.minId, wxRect(50, 68, 60, 23), 0, kMidiMax, range->GetSecondValue());
        AddLabel(panel, wxID_ANY, "Min", wxRect(50, 47, 20, 15));
        if (sub.id == ID_CONTINUOUS_CONTROLLER) {
            AddLabel(panel, wxID_ANY, "Controller #", wxRect(115, 47, 60, 15));
            AddSpin(panel, ID_CONTROLLER_CONTROL_NUMBER, wxRect(115, 68, 60, 23), 0, kMidiMax, 7);
        }
    }
}

// Each sub-panel filled here is left shown, one over another, until vUpdateContinuousControls
// picks one.
void KDGYMIDI_Panel::vBuildAllRangeSubPanels()
{
    for (const RangeSubPanel& sub : kRangeSubPanels)
        vBuildRangeSubPanelIfMissing(sub.id);
}

// Returns false for an id that is not handled here and leaves the module untouched, so a caller
// can tell whether the edit was taken.
bool KDGYMIDI_Panel::bApplyContinuousValue(int id, int value)
{
    ModuleMidi& m = *m_module;
    switch (id) {
    case ID_CONTROLLER_MAX:
    case ID_AFTERTOUCH_MAX:
        m.SetMax(value);
        break;
    case ID_CONTROLLER_MIN:
    case ID_AFTERTOUCH_MIN:
        m.SetMin(value);
        break;
    case ID_PITCHBEND_MAX:
        m.SetMax(PitchBendAmount(value));
        break;
    case ID_PITCHBEND_MIN:
        m.SetMin(PitchBendAmount(value));
        break;
    case ID_CONTROLLER_CONTROL_NUMBER:
        m.SetControlNumber(value);
        break;
    default:
        return false;
    }
    return true;
}

// The range gauges edit the maximum with their first value and the minimum
// with their second; the pitch-bend gauge shows steps of 128.
bool KDGYMIDI_Panel::bApplyRangeGauge(int id, bool firstValue, int value)
{
    ModuleMidi& m = *m_module;
    int amount = value;
    // The id is checked before anything is written, and only pitch bend changes the amount on its
    // way to the module.
    switch (id) {
    case ID_CONTROLLER_RANGE:
    case ID_AFTERTOUCH_RANGE:
        break;
    case ID_PITCHBEND_RANGE:
        amount = PitchBendAmount(value);
        break;
    default:
        return false;
    }
    if (firstValue)
        m.SetMax(amount);
    else
        m.SetMin(amount);
    return true;
}

void KDGYMIDI_Panel::vUpdateContinuousControls()
{
    if (!m_module)
        return;
    const ModuleMidi& m = *m_module;
    vBuildContinuousLayoutIfMissing();
    if (auto* type = Find<wxKDChoice>(ID_CONTINUOUS_TYPE))
        type->SetSelection(m.GetContinuousType());

    const RangeSubPanel* shown = RangeSubPanelOf(m.GetContinuousType());
    if (shown)
        vBuildRangeSubPanelIfMissing(shown->id);
    // Converted once for pitch bend, then used for both the gauge and the spins, so they cannot
    // show different numbers.
    int max = m.GetMax();
    int min = m.GetMin();
    switch (m.GetContinuousType()) {
    case MidiContinuousType::CONTROLLER:
        vSetSpin(ID_CONTROLLER_CONTROL_NUMBER, m.GetControlNumber());
        break;
    case MidiContinuousType::PITCHBEND:
        max = PitchBendShown(max);
        min = PitchBendShown(min);
        break;
    default:
        break;
    }
    if (shown) {
        if (auto* range = Find<wxkdGauge>(shown->gaugeId)) {
            range->SetValue(max);
            range->SetSecondValue(min);
        }
        vSetSpin(shown->maxId, max);
        vSetSpin(shown->minId, min);
    }
    // For an unknown type wxID_NONE stands for no sub-panel, so none of the three is named to
    // show.
    vShowOnly({ID_CONTINUOUS_CONTROLLER, ID_CONTINUOUS_PITCHBEND, ID_CONTINUOUS_AFTERTOUCH},
              shown ? shown->id : wxID_NONE);
}
