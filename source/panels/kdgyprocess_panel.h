// The editor of one Process module: the axis it listens to, invert,
// calibration centre (typed, or taken from the live axis with "Center"),
// smoothing and depth. Every edit is written into the module record at once
// and announced with EVT_PROCESS_MODULE_CHANGED; "Center" only asks the main
// window, with EVT_PROCESS_CALIBRATE, to calibrate from the live axis value.
// The panel never talks to the receiver and owns neither module nor theme.
#pragma once

#include "kdgymodule_panel.h"
#include "module_process.h"

#include <wx/event.h>

class wxSpinEvent;

// Command events of the Process panels; event object the panel, integer its
// index (0 for the resized event).
wxDECLARE_EVENT(EVT_PROCESS_PANEL_RESIZED, wxCommandEvent);
wxDECLARE_EVENT(EVT_PROCESS_MODULE_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(EVT_PROCESS_CALIBRATE, wxCommandEvent);

class KDGYProcess_Panel : public KDGYModulePanel {
public:
    // Control ids; the handlers and vUpdateControls find the controls by them.
    enum {
        ID_HEADER = 301,
        ID_BODY = 302,
        ID_NAME = 303,
        ID_HIDE = 304,
        ID_ENABLE = 306,
        ID_INPUT = 307,
        ID_INVERT = 308,
        ID_CALIBRATION = 310,
        ID_SMOOTH_KNOB = 311,
        ID_SMOOTH_SPIN = 312,
        ID_DEPTH_KNOB = 313,
        ID_DEPTH_SPIN = 314,
        ID_OUTPUT_GAUGE = 315,
        ID_OUTPUT_VALUE = 316,
        ID_CENTER = 317,
        ID_STEP_MARK = 318,
    };

    KDGYProcess_Panel() = default;
    // Builds the panel collapsed, showing `module` (which may be null: then
    // nothing is edited and the name reads "--").
    KDGYProcess_Panel(wxWindow* parent, ModuleProcess* module, int index, ThemeRegistry* theme);

    // The caller follows a new module with vUpdateControls.
    void vSetModule(ModuleProcess* module) { m_module = module; }
    // Copies the module into the controls; raises no control events.
    void vUpdateControls() override;
    // One live output value (0 to 255); with onlyIfEnabled nothing changes for
    // a missing or disabled module; without redraw the gauge keeps its picture.
    void vShowValue(int value, bool onlyIfEnabled, bool redraw);
    void vShowLiveValue(int value, bool onlyIfEnabled) override { vShowValue(value, onlyIfEnabled, true); }

private:
    void vBuildBody() override;
    void vBindHandlers();
    void vOnButtonClick(wxCommandEvent& event);
    void vOnChoice(wxCommandEvent& event);
    void vOnKnob(wxCommandEvent& event);
    void vOnSpin(wxSpinEvent& event);
    void vShowKnobAndSpin(int knobId, int spinId, int value);
    void vEdited();

    ModuleProcess* m_module = nullptr;
    wxFont m_smallFont;

    wxDECLARE_DYNAMIC_CLASS(KDGYProcess_Panel);
};
