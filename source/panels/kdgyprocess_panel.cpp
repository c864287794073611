/*
 * Each edit takes the same path: a handler checks m_module, writes one field of the record, then
 * copies the whole record back into the controls and announces the change. The record is therefore
 * the only state, and the controls are just a view of it. Without a module the edit handlers
 * return before writing, while folding the panel and the calibration request still work. The
 * controls are found by id whenever they are needed, and a missing one is skipped.
 */
#include "kdgyprocess_panel.h"

#include "wxkd_bitmap_button.h"
#include "wxkd_wheel.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>

wxDEFINE_EVENT(EVT_PROCESS_PANEL_RESIZED, wxCommandEvent);
wxDEFINE_EVENT(EVT_PROCESS_MODULE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_PROCESS_CALIBRATE, wxCommandEvent);

// wxWidgets creates objects of this class by name through the default constructor, so that
// constructor has to stay.
wxIMPLEMENT_DYNAMIC_CLASS(KDGYProcess_Panel, wxPanel);

namespace {

// The minimums are used twice: as the lower limit given to the controls, and as the offset between
// record and spin in vUpdateControls and vOnSpin.
constexpr int kCalibrationMin = 0;
constexpr int kCalibrationMax = 255;
constexpr int kSmoothMin = 0;
constexpr int kSmoothMax = 31;
constexpr int kDepthMin = 0;
constexpr int kDepthMax = 31;

// The rectangles fit together with a margin of 10: 10 + 245 + 10 gives the width 265, the header
// ends at 10 + 20 = 30 where the body starts, and 30 + 110 + 10 gives the height 150. Change one
// number and the others must follow.
ModulePanelFrame ProcessFrame()
{
    ModulePanelFrame frame{};
    frame.size = wxSize(265, 150);
    frame.headerId = KDGYProcess_Panel::ID_HEADER;
    frame.header = wxRect(10, 10, 245, 20);
    frame.bodyId = KDGYProcess_Panel::ID_BODY;
    frame.body = wxRect(10, 30, 245, 110);
    frame.nameId = KDGYProcess_Panel::ID_NAME;
    frame.name = wxRect(5, 2, 50, 15);
    frame.gaugeId = KDGYProcess_Panel::ID_OUTPUT_GAUGE;
    frame.gaugeMax = 255;
    frame.valueId = KDGYProcess_Panel::ID_OUTPUT_VALUE;
    frame.hideId = KDGYProcess_Panel::ID_HIDE;
    frame.hideX = 205;
    frame.enableId = KDGYProcess_Panel::ID_ENABLE;
    frame.stepMarkId = KDGYProcess_Panel::ID_STEP_MARK;
    frame.enableX = 225;
    frame.resizedEvent = EVT_PROCESS_PANEL_RESIZED;
    frame.moduleChangedEvent = EVT_PROCESS_MODULE_CHANGED;
    return frame;
}

}

KDGYProcess_Panel::KDGYProcess_Panel(wxWindow* parent, ModuleProcess* module, int index,
                                     ThemeRegistry* theme)
{
    // After a failure m_module is still null and no handler is bound, so the object stays inert.
    if (!CreateModulePanel(parent, theme, index, ProcessFrame()))
        return;
    m_smallFont = ReadThemeFont(theme, "kd_font_verysmall", *wxSMALL_FONT);
    m_smallFont.SetPointSize(m_smallFont.GetPointSize() - 1);
    m_module = module;
    // The name is passed in here because vUpdateControls returns early for a null module and would
    // never write the "--".
    BuildHeader(module ? NameText(module->GetName()) : wxString("--"));
    Layout();
    Fit();
    // The controls are filled before the handlers are bound, so this first fill cannot be taken
    // for an edit.
    vUpdateControls();
    vBindHandlers();
}

void KDGYProcess_Panel::vBuildBody()
{
    wxKDPanel* body = BuildBody(wxTAB_TRAVERSAL);

    AddLabel(body, wxID_ANY, "Input", wxRect(5, 0, 90, 15));
    auto* input = new wxChoice(body, ID_INPUT, wxPoint(5, 20), wxSize(90, 33));
    input->SetFont(m_panelFont);
    // The position in the list is the stored value: X is 0, Y is 1, Z is 2. vOnChoice writes the
    // selection as it is, so reordering the entries would change what existing records mean.
    for (const char axis : {'X', 'Y', 'Z'})
        input->Append(wxString::Format("Axis %c", axis));
    input->SetSelection(0);
    wxkdWheelEditsOnlyWithFocus(input);

    auto* invert = new wxToggleButton(body, ID_INVERT, "Invert", wxPoint(5, 48), wxSize(90, 23));
    invert->SetFont(m_panelFont);
    // Button and spin share the first column's last row: the button ends at 5 + 40 = 45, where the
    // spin starts, and the spin ends at 45 + 60 = 105, where the Smooth column begins.
    auto* center = new wxButton(body, ID_CENTER, "Center", wxPoint(5, 77), wxSize(40, 23));
    center->SetFont(m_smallFont);
    AddSpin(body, ID_CALIBRATION, wxRect(45, 77, 60, 23), kCalibrationMin, kCalibrationMax,
            kCalibrationMin);

    AddLabel(body, wxID_ANY, "Smooth", wxRect(105, 0, 60, 15));
    AddKnob(body, ID_SMOOTH_KNOB, wxRect(105, 20, 60, 54), kSmoothMin, kSmoothMax);
    AddSpin(body, ID_SMOOTH_SPIN, wxRect(105, 77, 60, 23), kSmoothMin, kSmoothMax, kSmoothMin);

    AddLabel(body, wxID_ANY, "Depth", wxRect(175, 0, 60, 15));
    AddKnob(body, ID_DEPTH_KNOB, wxRect(175, 20, 60, 54), kDepthMin, kDepthMax);
    AddSpin(body, ID_DEPTH_SPIN, wxRect(175, 77, 60, 23), kDepthMin, kDepthMax, kDepthMin,
            wxTE_PROCESS_ENTER);
}

// Command events climb from a control to its parents, so binding on the panel is enough and the
// controls need not exist yet. The ids must match those given in vBuildBody.
void KDGYProcess_Panel::vBindHandlers()
{
    Bind(wxEVT_BUTTON, &KDGYProcess_Panel::vOnButtonClick, this, ID_HIDE);
    Bind(wxEVT_BUTTON, &KDGYProcess_Panel::vOnButtonClick, this, ID_ENABLE);
    Bind(wxEVT_TOGGLEBUTTON, &KDGYProcess_Panel::vOnButtonClick, this, ID_INVERT);
    Bind(wxEVT_CHOICE, &KDGYProcess_Panel::vOnChoice, this, ID_INPUT);
    Bind(wxEVT_KNOB_VALUE, &KDGYProcess_Panel::vOnKnob, this, ID_SMOOTH_KNOB);
    Bind(wxEVT_KNOB_VALUE, &KDGYProcess_Panel::vOnKnob, this, ID_DEPTH_KNOB);
    Bind(wxEVT_BUTTON, &KDGYProcess_Panel::vOnButtonClick, this, ID_CENTER);
    // Bound without an id, so every spin event that reaches the panel lands in vOnSpin, which
    // sorts them itself.
    Bind(wxEVT_SPINCTRL, &KDGYProcess_Panel::vOnSpin, this);
}

void KDGYProcess_Panel::vUpdateControls()
{
    // With no module the controls keep what they last showed; they are not cleared.
    if (!m_module)
        return;
    if (auto* name = Find<wxKDStaticText>(ID_NAME))
        name->SetLabel(NameText(m_module->GetName()));
    if (auto* input = Find<wxChoice>(ID_INPUT))
        input->SetSelection(m_module->GetInput());
    if (auto* invert = Find<wxToggleButton>(ID_INVERT))
        invert->SetValue(m_module->GetInvert() > 0);
    vShowEnabled(m_module->GetEnabled() != 0);
    // Spins show the distance from the minimum, and vOnSpin adds it back. Both directions must
    // change together.
    vSetSpin(ID_CALIBRATION, m_module->GetCalibration() - kCalibrationMin);
    vShowKnobAndSpin(ID_SMOOTH_KNOB, ID_SMOOTH_SPIN, m_module->GetSmooth() - kSmoothMin);
    vShowKnobAndSpin(ID_DEPTH_KNOB, ID_DEPTH_SPIN, m_module->GetDepth() - kDepthMin);
}

// The knob and its spin show the same field, so both are set or neither.
void KDGYProcess_Panel::vShowKnobAndSpin(int knobId, int spinId, int value)
{
    auto* knob = Find<wxkdKnob>(knobId);
    auto* spin = Find<wxKDSpinCtrl>(spinId);
    if (!knob || !spin)
        return;
    knob->SetValue(value);
    knob->Refresh();
    spin->SetValue(value);
}

// The live value goes to the display only and is never stored in the module. With onlyIfEnabled
// false it is shown even when there is no module.
void KDGYProcess_Panel::vShowValue(int value, bool onlyIfEnabled, bool redraw)
{
    if (onlyIfEnabled && (!m_module || m_module->GetEnabled() == 0))
        return;
    vShowOutputValue(value, redraw);
}

// The controls are refreshed before the change is announced, so listeners meet a panel that agrees
// with the record. This is also how a knob moves its spin: turning Smooth to 12 stores 12, and
// both controls are then set from GetSmooth.
void KDGYProcess_Panel::vEdited()
{
    vUpdateControls();
    vNotifyModuleChanged();
}

void KDGYProcess_Panel::vOnButtonClick(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_HIDE:
        vToggleExpanded();
        break;
    case ID_ENABLE:
        if (!m_module)
            return;
        // The new state comes from the record, not from the button: 0 becomes 1, and any other
        // value becomes 0.
        m_module->SetEnabled(m_module->GetEnabled() != 0 ? 0 : 1);
        vUpdateControls();
        Refresh();
        vNotifyModuleChanged();
        break;
    case ID_INVERT:
        if (!m_module)
            return;
        m_module->SetInvert(event.GetInt() != 0 ? 1 : 0);
        vEdited();
        break;
    case ID_CENTER:
        // The request goes out even without a module and carries only the index; neither the
        // record nor the calibration spin changes here.
        vPostPanelEvent(EVT_PROCESS_CALIBRATE, m_index);
        break;
    default:
        break;
    }
}

void KDGYProcess_Panel::vOnChoice(wxCommandEvent& event)
{
    if (event.GetId() != ID_INPUT || !m_module)
        return;
    m_module->SetInput(event.GetSelection());
    vEdited();
}

void KDGYProcess_Panel::vOnKnob(wxCommandEvent& event)
{
    if (!m_module)
        return;
    switch (event.GetId()) {
    case ID_DEPTH_KNOB:
        m_module->SetDepth(event.GetInt());
        break;
    case ID_SMOOTH_KNOB:
        m_module->SetSmooth(event.GetInt());
        break;
    default:
        // Returning here skips vEdited, so an unknown id announces no change.
        return;
    }
    vEdited();
}

void KDGYProcess_Panel::vOnSpin(wxSpinEvent& event)
{
    if (!m_module || !IsFromShownControl(event))
        return;
    switch (event.GetId()) {
    case ID_DEPTH_SPIN:
        m_module->SetDepth(event.GetPosition() + kDepthMin);
        break;
    case ID_SMOOTH_SPIN:
        m_module->SetSmooth(event.GetPosition() + kSmoothMin);
        break;
    case ID_CALIBRATION:
        m_module->SetCalibration(event.GetPosition() + kCalibrationMin);
        break;
    default:
        return;
    }
    vEdited();
}
