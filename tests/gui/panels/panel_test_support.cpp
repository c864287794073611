/*
 * Plays the user's part on a panel: an action finds its control by id, leaves the control in the
 * state the user's input would give it, and sends the matching event through the control's own
 * handler. Lookups end in WindowIn, so controls in a module panel's body can be reached before the
 * panel was ever opened. Setting a value from code is expected to be silent, which is why the
 * events are built by hand. What RecordControlEvents hears goes into m_events, the list the tests
 * read.
 */
#include "panel_test_support.h"

#include "editor_theme.h"
#include "kdgymodule_panel.h"
#include "wxkd_bitmap_button.h"
#include "wxkd_choice.h"
#include "wxkd_gauge.h"
#include "wxkd_knob.h"

#include <cstring>
#include <wx/frame.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

// The panels are built in a window that has not been shown yet, as the editor
// builds them; a test that needs them on screen shows the window.
void PanelTest::SetUp()
{
    m_frame = new wxFrame(nullptr, wxID_ANY, "panel test", wxPoint(0, 0), wxSize(400, 300));
    // The theme is filled here so that a derived fixture can build its panels from it right after
    // this call.
    RegisterThemeColoursAndFonts(m_theme);
    RegisterThemeBitmapFiles(m_theme, GY_RESOURCES_DIR);
}

void PanelTest::RecordControlEvents()
{
    const auto record = [this](wxCommandEvent& event) {
        m_events.push_back({event.GetEventType(), event.GetId(), event.GetInt(), event.GetEventObject()});
    };
    // Bound apart from the others because the spin event's tag carries wxSpinEvent, so it does not
    // fit the list below. The lambda still takes it, as wxSpinEvent derives from wxCommandEvent.
    m_frame->Bind(wxEVT_SPINCTRL, record);
    for (const auto& type : {wxEVT_CHOICE, wxEVT_TOGGLEBUTTON, wxEVT_KNOB_VALUE, wxEVT_GAUGE_VALUE,
                             wxEVT_GAUGE_SECOND_VALUE})
        m_frame->Bind(type, record);
}

wxBitmap PanelTest::ThemePicture(const wxString& key)
{
    return wxBitmap(wxImage(m_theme.GetBitmapFile(key), wxBITMAP_TYPE_PNG));
}

wxWindow* WindowIn(wxWindow* panel, int id)
{
    // A window that is not a module panel has no body to build and is searched as it is.
    if (auto* modulePanel = dynamic_cast<KDGYModulePanel*>(panel))
        modulePanel->vBuildBodyIfMissing();
    return panel->FindWindow(id);
}

void ClickButton(wxWindow* panel, int id)
{
    wxWindow* button = ControlIn<wxWindow>(panel, id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

void ToggleButton(wxWindow* panel, int id, bool pressed)
{
    auto* toggle = ControlIn<wxToggleButton>(panel, id);
    toggle->SetValue(pressed);
    wxCommandEvent click(wxEVT_TOGGLEBUTTON, id);
    click.SetEventObject(toggle);
    click.SetInt(pressed ? 1 : 0);
    toggle->ProcessWindowEvent(click);
}

void TypeIntoSpin(wxWindow* panel, int id, int value)
{
    auto* spin = ControlIn<wxSpinCtrl>(panel, id);
    spin->SetValue(value);
    wxSpinEvent changed(wxEVT_SPINCTRL, id);
    changed.SetEventObject(spin);
    // Reads the value back from the control, so the event carries what the spin really holds after
    // SetValue.
    changed.SetPosition(spin->GetValue());
    spin->ProcessWindowEvent(changed);
}

// A drawn choice is driven through the menu it pops up; a native one by the
// event it sends after the selection changed.
void Choose(wxWindow* panel, int id, int selection)
{
    if (auto* drawn = dynamic_cast<wxKDChoice*>(WindowIn(panel, id))) {
        wxCommandEvent picked(wxEVT_MENU, wxKDChoice::MenuId(selection));
        drawn->GetEventHandler()->ProcessEvent(picked);
        return;
    }
    auto* choice = ControlIn<wxChoice>(panel, id);
    choice->SetSelection(selection);
    wxCommandEvent chosen(wxEVT_CHOICE, id);
    chosen.SetEventObject(choice);
    chosen.SetInt(selection);
    choice->ProcessWindowEvent(chosen);
}

void TurnKnobTo(wxWindow* panel, int id, int value)
{
    auto* knob = ControlIn<wxkdKnob>(panel, id);
    // For 17 the knob is first set to 16 and the key makes the last step, so the change comes from
    // the knob's own key handling.
    knob->SetValue(value - 1);
    SendKey(knob, WXK_UP);
}

int SpinValue(wxWindow* panel, int id)
{
    return ControlIn<wxSpinCtrl>(panel, id)->GetValue();
}

int Selection(wxWindow* panel, int id)
{
    if (auto* drawn = dynamic_cast<wxKDChoice*>(WindowIn(panel, id)))
        return drawn->GetSelection();
    return ControlIn<wxChoice>(panel, id)->GetSelection();
}

wxString LabelText(wxWindow* panel, int id)
{
    return ControlIn<wxWindow>(panel, id)->GetLabel();
}

// Shown on screen: the control exists and it and every parent up to the panel
// are shown.
bool IsShownIn(wxWindow* panel, int id)
{
    wxWindow* control = WindowIn(panel, id);
    // A missing control skips the loop and gives false at the end. The panel itself is not asked,
    // so the result says nothing about whether the panel is shown.
    for (wxWindow* window = control; window && window != panel; window = window->GetParent())
        if (!window->IsShown())
            return false;
    return control != nullptr;
}

bool SamePicture(const wxBitmap& a, const wxBitmap& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const wxImage first = a.ConvertToImage();
    const wxImage second = b.ConvertToImage();
    // Three bytes per pixel, red, green and blue, so 15 by 15 pixels compare 675 bytes.
    // Transparency is kept apart in a wxImage and is not compared.
    const size_t bytes = static_cast<size_t>(first.GetWidth()) * first.GetHeight() * 3;
    return std::memcmp(first.GetData(), second.GetData(), bytes) == 0;
}
