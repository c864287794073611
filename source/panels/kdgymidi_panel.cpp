/*
 * Builds the frame, header and left column of a MIDI module's editor and routes its control
 * events. A handler writes the edited field into the module, refreshes the controls that depend on
 * it and posts EVT_MIDI_MODULE_CHANGED; solo is only requested by event. The module is the single
 * source of state: vUpdateControls copies it into whatever controls exist and picks the layout to
 * show. The module pointer may be null, so handlers and refreshes test it before use.
 */
#include "kdgymidi_panel.h"

#include "midi_panel_rules.h"
#include "wxkd_bitmap_button.h"
#include "wxkd_choice.h"

#include <wx/spinctrl.h>

wxDEFINE_EVENT(EVT_MIDI_PANEL_RESIZED, wxCommandEvent);
wxDEFINE_EVENT(EVT_MIDI_MODULE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_MIDI_SOLO_ON, wxCommandEvent);
wxDEFINE_EVENT(EVT_MIDI_SOLO_OFF, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(KDGYMIDI_Panel, wxPanel);

namespace {

constexpr int kProcessModules = 6;
constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 16;
const wxRect kLayoutArea(95, 0, 225, 142);

// Gives the shared base panel the ids, rectangles and events it needs to build and run the common
// parts of the frame.
ModulePanelFrame MidiFrame()
{
    ModulePanelFrame frame{};
    frame.size = wxSize(340, 188);
    frame.headerId = KDGYMIDI_Panel::ID_HEADER;
    frame.header = wxRect(10, 10, 320, 20);
    frame.bodyId = KDGYMIDI_Panel::ID_BODY;
    frame.body = wxRect(10, 30, 320, 148);
    frame.nameId = KDGYMIDI_Panel::ID_NAME;
    frame.name = wxRect(5, 2, 40, 15);
    frame.gaugeId = KDGYMIDI_Panel::ID_OUTPUT_GAUGE;
    frame.gaugeMax = 127;
    frame.valueId = KDGYMIDI_Panel::ID_OUTPUT_VALUE;
    frame.hideId = KDGYMIDI_Panel::ID_HIDE;
    frame.hideX = 260;
    frame.enableId = KDGYMIDI_Panel::ID_ENABLE;
    frame.stepMarkId = KDGYMIDI_Panel::ID_STEP_MARK;
    frame.enableX = 280;
    frame.resizedEvent = EVT_MIDI_PANEL_RESIZED;
    frame.moduleChangedEvent = EVT_MIDI_MODULE_CHANGED;
    return frame;
}

}

KDGYMIDI_Panel::KDGYMIDI_Panel(wxWindow* parent, ModuleMidi* module, int index,
                               ThemeRegistry* theme)
{
    // When the window cannot be created, the constructor stops before making any child control or
    // binding a handler.
    if (!CreateModulePanel(parent, theme, index, MidiFrame()))
        return;
    m_bmpSoloEnabled = LoadThemeBitmap(theme, "button_solo_enabled");
    m_bmpSoloDisabled = LoadThemeBitmap(theme, "button_solo_disabled");
    m_bmpArrowUp = LoadThemeBitmap(theme, "button_arrow_up");
    m_bmpArrowDown = LoadThemeBitmap(theme, "button_arrow_down");
    // Must be set before the controls are filled, since vUpdateControls and vBuildBody both read
    // it.
    m_module = module;

    wxKDPanel* header = BuildHeader(module ? NameText(module->GetName()) : wxString("--"));
    // Starts with the "off" picture; vUpdateControls below replaces it if the module is soloed.
    auto* solo = new wxKDBitmapButton(header, ID_SOLO, m_bmpSoloDisabled, wxPoint(300, 0),
                                      wxSize(15, 15));
    solo->SetBitmapPressed(m_bmpSoloDisabled);
    SkinButton(solo);


    Layout();
    Fit();
    // The first fill runs before the handlers are bound, so nothing it raises can be taken for a
    // user's edit.
    vUpdateControls();
    vBindHandlers();
}

void KDGYMIDI_Panel::vBuildBody()
{
    // Both layout panels are added without controls. vUpdateControls later fills and shows the one
    // that fits the module's mode.
    wxKDPanel* body = BuildBody(wxTAB_TRAVERSAL);
    vBuildLeftColumn(body);
    AddLayoutPanel(body, ID_TRIGGER_LAYOUT);
    AddLayoutPanel(body, ID_CONTINUOUS_LAYOUT);
    // Without a module no layout or sub-panel is chosen, so all of them show.
    if (!m_module)
        vBuildAllSubPanels();
}

void KDGYMIDI_Panel::vBuildAllSubPanels()
{
    vBuildTriggerLayoutIfMissing();
    vBuildContinuousLayoutIfMissing();
    vBuildAllTriggerSubPanels();
    vBuildAllRangeSubPanels();
}

void KDGYMIDI_Panel::vBuildLeftColumn(wxWindow* body)
{
    wxKDPanel* column = AddSubPanel(body, ID_LEFT_COLUMN, wxRect(0, 0, 90, 145));

    AddLabel(column, wxID_ANY, "Input", wxRect(0, 0, 80, 15));
    std::vector<wxString> processes;
    for (int process = 1; process <= kProcessModules; ++process)
        processes.push_back(wxString::Format("Proc: %d", process));
    // The list position is the stored value: "Proc: 1" is selection 0 and is written as input
    // process 0.
    AddChoice(column, ID_INPUT, wxRect(0, 20, 80, 23), processes);

    AddLabel(column, wxID_ANY, "MIDI Channel", wxRect(0, 48, 80, 15));
    AddSpin(column, ID_CHANNEL, wxRect(0, 68, 80, 23), kFirstChannel, kLastChannel, kFirstChannel);

    AddLabel(column, wxID_ANY, "Mode", wxRect(0, 96, 80, 15));
    // The order of these entries is what ModeChoiceOfModuleType and ModuleTypeOfModeChoice
    // translate, so change them together.
    AddChoice(column, ID_MODE, wxRect(0, 116, 80, 23), {"Continuous", "Trig. Single", "Trig. Double"});
}

wxWindow* KDGYMIDI_Panel::UnbuiltPanel(int id)
{
    // Having children is the sign of being built, so no separate flag is needed. An id that is not
    // found also gives null, which callers treat as nothing to build.
    wxWindow* panel = FindWindow(id);
    return panel && panel->GetChildren().IsEmpty() ? panel : nullptr;
}

wxKDPanel* KDGYMIDI_Panel::AddLayoutPanel(wxWindow* body, int id)
{
    // Both layouts take the same rectangle, so only one may be visible at a time.
    return AddSubPanel(body, id, kLayoutArea);
}

void KDGYMIDI_Panel::vBindHandlers()
{
    for (const int id : {ID_HIDE, ID_ENABLE, ID_SOLO, ID_DIRECTION})
        Bind(wxEVT_BUTTON, &KDGYMIDI_Panel::vOnButtonClick, this, id);
    // Bound without an id: command events travel up from the child controls, so one binding serves
    // every choice, and the handler sorts them by id. Spins and knobs work the same way.
    Bind(wxEVT_CHOICE, &KDGYMIDI_Panel::vOnChoice, this);
    Bind(wxEVT_SPINCTRL, &KDGYMIDI_Panel::vOnSpin, this);
    // A range gauge carries two values and reports each with its own event type, so both are
    // bound; the threshold gauge below needs only the first.
    for (const int id : {ID_CONTROLLER_RANGE, ID_AFTERTOUCH_RANGE, ID_PITCHBEND_RANGE}) {
        Bind(wxEVT_GAUGE_VALUE, &KDGYMIDI_Panel::vOnGauge, this, id);
        Bind(wxEVT_GAUGE_SECOND_VALUE, &KDGYMIDI_Panel::vOnGauge, this, id);
    }
    Bind(wxEVT_KNOB_VALUE, &KDGYMIDI_Panel::vOnKnob, this);
    Bind(wxEVT_GAUGE_VALUE, &KDGYMIDI_Panel::vOnGauge, this, ID_THRESHOLD_GAUGE);
}

void KDGYMIDI_Panel::vUpdateControls()
{
    if (!m_module)
        return;
    // Each lookup may give null, because body controls need not exist yet; a control that is
    // missing is simply skipped.
    if (auto* name = Find<wxKDStaticText>(ID_NAME))
        name->SetLabel(NameText(m_module->GetName()));
    // Channels are stored from 0 and shown from 1: a stored 9 appears as 10. vOnSpin subtracts the
    // 1 again.
    if (auto* channel = Find<wxKDSpinCtrl>(ID_CHANNEL))
        channel->SetValue(m_module->GetChannel() + 1);
    if (auto* input = Find<wxKDChoice>(ID_INPUT))
        input->SetSelection(m_module->GetInputProcess());

    vShowEnabled(m_module->GetEnabled() != 0);
    if (auto* solo = Find<wxKDBitmapButton>(ID_SOLO))
        solo->SetBitmapLabel(m_module->GetSolo() != 0 ? m_bmpSoloEnabled : m_bmpSoloDisabled);

    if (auto* mode = Find<wxKDChoice>(ID_MODE))
        mode->SetSelection(ModeChoiceOfModuleType(m_module->GetModuleType()));

    // Stays wxID_NONE for a type without a layout; that matches neither panel, so vShowOnly hides
    // both.
    int shownLayout = wxID_NONE;
    switch (LayoutOfModuleType(m_module->GetModuleType())) {
    case MidiLayout::Trigger:
        shownLayout = ID_TRIGGER_LAYOUT;
        // The chosen layout is refreshed before vShowOnly reveals it, so it does not appear with
        // old values.
        vUpdateTriggerControls();
        break;
    case MidiLayout::Continuous:
        shownLayout = ID_CONTINUOUS_LAYOUT;
        vUpdateContinuousControls();
        break;
    case MidiLayout::None:
        break;
    }
    vShowOnly({ID_TRIGGER_LAYOUT, ID_CONTINUOUS_LAYOUT}, shownLayout);
}

// Of the sibling panels `ids`, shows `shownId` (refreshed) and hides the rest;
// wxID_NONE hides them all.
void KDGYMIDI_Panel::vShowOnly(std::initializer_list<int> ids, int shownId)
{
    for (const int id : ids) {
        wxWindow* panel = FindWindow(id);
        if (!panel)
            continue;
        panel->Show(id == shownId);
        if (id == shownId)
            panel->Refresh();
    }
}

void KDGYMIDI_Panel::vShowValue(int value, bool onlyIfEnabled)
{
    // Without onlyIfEnabled the value is shown even for a null or disabled module.
    if (onlyIfEnabled && (!m_module || m_module->GetEnabled() == 0))
        return;
    vShowOutputValue(value, true);
}

void KDGYMIDI_Panel::vOnButtonClick(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Handled before the module test, so a panel without a module can still be expanded and
    // collapsed.
    if (id == ID_HIDE) {
        vToggleExpanded();
        return;
    }
    if (!m_module)
        return;
    switch (id) {
    case ID_ENABLE:
        // Any nonzero state counts as on and becomes 0; zero becomes 1.
        m_module->SetEnabled(m_module->GetEnabled() != 0 ? 0 : 1);
        vUpdateControls();
        Refresh();
        vNotifyModuleChanged();
        break;
    case ID_SOLO:
        // The module's solo flag is left alone here, so the button keeps its picture until
        // vUpdateControls runs after the flag has changed.
        vPostPanelEvent(m_module->GetSolo() != 0 ? EVT_MIDI_SOLO_OFF : EVT_MIDI_SOLO_ON, m_index);
        break;
    case ID_DIRECTION:
        m_module->SetDirection(m_module->GetDirection() != 0 ? 0 : 1);
        vTriggerEdited();
        break;
    default:
        break;
    }
}

void KDGYMIDI_Panel::vOnChoice(wxCommandEvent& event)
{
    if (!m_module)
        return;
    const int selection = event.GetSelection();
    switch (event.GetId()) {
    case ID_INPUT:
        m_module->SetInputProcess(selection);
        vUpdateControls();
        vNotifyModuleChanged();
        break;
    case ID_MODE: {
        const int moduleType = ModuleTypeOfModeChoice(selection);
        // A selection that stands for no module type leaves the module unchanged and announces
        // nothing.
        if (moduleType < 0)
            return;
        // The new type goes in first, then the defaults for both layouts, including the one that
        // stays hidden. The full refresh is needed because the mode decides which layout shows.
        m_module->SetModuleType(moduleType);
        vSetTriggerDefaults();
        vSetContinuousDefaults();
        vUpdateControls();
        vNotifyModuleChanged();
        break;
    }
    case ID_TRIGGER_TYPE:
        // The type must be stored before the defaults are written, since they depend on the
        // module's current message type. Values edited for the previous type may be overwritten.
        m_module->SetTriggerType(selection);
        vSetTriggerDefaults();
        vTriggerEdited();
        break;
    case ID_CONTINUOUS_TYPE:
        m_module->SetContinuousType(selection);
        vSetContinuousDefaults();
        vContinuousEdited();
        break;
    default:
        break;
    }
}

void KDGYMIDI_Panel::vOnSpin(wxSpinEvent& event)
{
    if (!m_module || !IsFromShownControl(event))
        return;
    const int id = event.GetId();
    const int value = event.GetPosition();
    // The channel belongs to neither layout and is tested first. After that, each bApply function
    // writes the field and returns true only for its own ids, so one spin refreshes one layout,
    // and an unknown id neither changes nor announces anything.
    if (id == ID_CHANNEL) {
        m_module->SetChannel(value - 1);
        vUpdateControls();
        vNotifyModuleChanged();
    } else if (bApplyTriggerValue(id, value)) {
        vTriggerEdited();
    } else if (bApplyContinuousValue(id, value)) {
        vContinuousEdited();
    }
}

void KDGYMIDI_Panel::vOnGauge(wxCommandEvent& event)
{
    if (!m_module)
        return;
    const int id = event.GetId();
    // The event type tells which end of a range gauge moved; the id alone cannot.
    const bool firstValue = event.GetEventType() == wxEVT_GAUGE_VALUE;
    if (id == ID_THRESHOLD_GAUGE && firstValue) {
        m_module->SetThreshold(event.GetInt());
        vTriggerEdited();
    } else if (bApplyRangeGauge(id, firstValue, event.GetInt())) {
        vContinuousEdited();
    }
}

void KDGYMIDI_Panel::vOnKnob(wxCommandEvent& event)
{
    // The knob binding covers the whole panel, so the id is checked here.
    if (!m_module || event.GetId() != ID_RAMP_TIME_KNOB)
        return;
    m_module->SetSpeed(event.GetInt());
    vTriggerEdited();
}

// Closes every edit in the trigger layout. Refreshing first brings other controls of the same
// field into line, and listeners are told only once the module and the display agree.
void KDGYMIDI_Panel::vTriggerEdited()
{
    vUpdateTriggerControls();
    vNotifyModuleChanged();
}

// The counterpart for the continuous layout; like vTriggerEdited it refreshes one layout, which is
// enough while the mode stays the same.
void KDGYMIDI_Panel::vContinuousEdited()
{
    vUpdateContinuousControls();
    vNotifyModuleChanged();
}

// Changes the module only: the caller must refresh the controls and announce the change. Does
// nothing without a module.
void KDGYMIDI_Panel::vSetTriggerDefaults()
{
    if (m_module)
        SetTriggerDefaults(*m_module);
}

// Follows the same contract as vSetTriggerDefaults. A mode change calls both, a change of
// continuous type only this one.
void KDGYMIDI_Panel::vSetContinuousDefaults()
{
    if (m_module)
        SetContinuousDefaults(*m_module);
}
