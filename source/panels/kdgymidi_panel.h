// The editor of one MIDI module. A left column edits the feeding Process
// module, the MIDI channel and the mode; right of it the trigger layout (for
// the two trigger modes) or the continuous layout edits the message, each with
// one sub-panel per message type of which only the module's own shows.
// Every edit is written into the module record at once and announced with
// EVT_MIDI_MODULE_CHANGED. The solo button only asks the main window, with
// EVT_MIDI_SOLO_ON or EVT_MIDI_SOLO_OFF, to solo or un-solo the module.
//
// The implementation is split by concern: kdgymidi_panel.cpp (frame, left
// column, events, refresh), kdgymidi_panel_trigger.cpp and
// kdgymidi_panel_continuous.cpp (the two message layouts).
#pragma once

#include "kdgymodule_panel.h"
#include "module_midi.h"

#include <wx/event.h>

#include <initializer_list>

class wxSpinEvent;

// Command events of the MIDI panels; event object the panel, integer its
// index (0 for the resized event).
wxDECLARE_EVENT(EVT_MIDI_PANEL_RESIZED, wxCommandEvent);
wxDECLARE_EVENT(EVT_MIDI_MODULE_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(EVT_MIDI_SOLO_ON, wxCommandEvent);
wxDECLARE_EVENT(EVT_MIDI_SOLO_OFF, wxCommandEvent);

class KDGYMIDI_Panel : public KDGYModulePanel {
public:
    // Control ids; the handlers and the refreshes find the controls by them.
    enum {
        ID_INPUT = 1201,
        ID_CHANNEL = 1202,
        ID_MODE = 1203,
        ID_NAME = 1204,
        ID_HEADER = 1205,
        ID_LEFT_COLUMN = 1206,
        ID_TRIGGER_LAYOUT = 1207,
        ID_CONTINUOUS_LAYOUT = 1208,
        ID_HIDE = 1209,
        ID_ENABLE = 1211,
        ID_SOLO = 1212,
        ID_BODY = 1213,
        // Trigger layout
        ID_THRESHOLD_COLUMN = 1215,
        ID_TRIGGER_TYPE = 1217,
        ID_TRIGGER_CONTROLLER = 1218,
        ID_TRIGGER_PITCHBEND = 1219,
        ID_TRIGGER_AFTERTOUCH = 1220,
        ID_TRIGGER_NOTE = 1221,
        ID_THRESHOLD_GAUGE = 1222,
        ID_THRESHOLD_VALUE = 1223,
        ID_RAMP_TIME_LABEL = 1224,
        ID_RAMP_TIME_KNOB = 1225,
        ID_RAMP_TIME_SPIN = 1226,
        ID_DIRECTION = 1227,
        ID_DIRECTION_LABEL = 1228,
        ID_CONTROLLER_NUMBER = 1229,
        ID_CONTROLLER_START = 1230,
        ID_CONTROLLER_STOP = 1232,
        ID_PITCHBEND_START = 1233,
        ID_PITCHBEND_STOP = 1235,
        ID_AFTERTOUCH_START = 1237,
        ID_AFTERTOUCH_STOP = 1238,
        ID_NOTE_NUMBER = 1239,
        ID_NOTE_ON_VELOCITY = 1241,
        ID_NOTE_OFF_VELOCITY = 1244,
        // Continuous layout
        ID_CONTINUOUS_TYPE = 1245,
        ID_CONTINUOUS_CONTROLLER = 1246,
        ID_CONTINUOUS_PITCHBEND = 1247,
        ID_CONTINUOUS_AFTERTOUCH = 1248,
        ID_CONTROLLER_RANGE = 1249,
        ID_CONTROLLER_MAX = 1250,
        ID_CONTROLLER_MIN = 1251,
        ID_CONTROLLER_CONTROL_NUMBER = 1252,
        ID_PITCHBEND_RANGE = 1253,
        ID_PITCHBEND_MAX = 1254,
        ID_PITCHBEND_MIN = 1255,
        ID_AFTERTOUCH_RANGE = 1256,
        ID_AFTERTOUCH_MAX = 1257,
        ID_AFTERTOUCH_MIN = 1258,
        ID_OUTPUT_GAUGE = 1259,
        ID_OUTPUT_VALUE = 1260,
        ID_STEP_MARK = 1261,
    };

    KDGYMIDI_Panel() = default;
    // Builds the panel collapsed, showing `module` (which may be null: then
    // nothing is edited and the name reads "--").
    KDGYMIDI_Panel(wxWindow* parent, ModuleMidi* module, int index, ThemeRegistry* theme);

    // The caller follows a new module with vUpdateControls.
    void vSetModule(ModuleMidi* module) { m_module = module; }
    // Copies the module into every control and shows the layout of its mode;
    // raises no control events.
    void vUpdateControls() override;
    // One live output value (0 to 127); with onlyIfEnabled nothing changes for
    // a missing or disabled module.
    void vShowValue(int value, bool onlyIfEnabled);
    void vShowLiveValue(int value, bool onlyIfEnabled) override { vShowValue(value, onlyIfEnabled); }

    // The mode layouts and their message sub-panels get their controls when
    // first shown; this builds those of every layout and sub-panel now.
    void vBuildAllSubPanels();
    // Copy the module into the controls of one layout and show the sub-panel
    // of its message type.
    void vUpdateTriggerControls();
    void vUpdateContinuousControls();
    // Write the defaults of the module's current message type.
    void vSetTriggerDefaults();
    void vSetContinuousDefaults();

private:
    void vBuildBody() override;
    void vBuildLeftColumn(wxWindow* body);
    wxKDPanel* AddLayoutPanel(wxWindow* body, int id);
    void vShowOnly(std::initializer_list<int> ids, int shownId);
    // The layout or sub-panel `id` while it has no controls yet, else null.
    wxWindow* UnbuiltPanel(int id);
    void vBuildTriggerLayoutIfMissing();
    void vBuildContinuousLayoutIfMissing();
    void vBuildTriggerSubPanelIfMissing(int subPanelId);
    void vBuildRangeSubPanelIfMissing(int subPanelId);
    void vBuildAllTriggerSubPanels();
    void vBuildAllRangeSubPanels();
    void vBindHandlers();

    void vOnButtonClick(wxCommandEvent& event);
    void vOnChoice(wxCommandEvent& event);
    void vOnSpin(wxSpinEvent& event);
    void vOnGauge(wxCommandEvent& event);
    void vOnKnob(wxCommandEvent& event);
    void vTriggerEdited();
    void vContinuousEdited();

    // Each writes the field a layout control edits; false for an id the
    // layout does not own.
    bool bApplyTriggerValue(int id, int value);
    bool bApplyContinuousValue(int id, int value);
    bool bApplyRangeGauge(int id, bool firstValue, int value);

    ModuleMidi* m_module = nullptr;
    wxBitmap m_bmpSoloEnabled;
    wxBitmap m_bmpSoloDisabled;
    wxBitmap m_bmpArrowUp;
    wxBitmap m_bmpArrowDown;

    wxDECLARE_DYNAMIC_CLASS(KDGYMIDI_Panel);
};
