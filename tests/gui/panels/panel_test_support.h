// What the panel tests share: the editor's own theme, the user's actions on
// the panels' controls sent as the controls send them, and picture checks.
#pragma once

#include "theme_registry.h"
#include "widget_test_support.h"

#include <wx/bitmap.h>
#include <wx/window.h>

class PanelTest : public WidgetTest {
protected:
    void SetUp() override;

    // Records the events the panels' controls send when the user changes them.
    void RecordControlEvents();

    // The bitmap the theme names under `key`.
    wxBitmap ThemePicture(const wxString& key);

    ThemeRegistry m_theme;
};

// The window `id` inside `panel`, or null. A module panel builds its body
// first, as it does the first time the body is needed.
wxWindow* WindowIn(wxWindow* panel, int id);

// The control `id` inside `panel`, which must exist.
template <class Control>
Control* ControlIn(wxWindow* panel, int id)
{
    auto* control = dynamic_cast<Control*>(WindowIn(panel, id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// A click on a button (skinned or native) as the button reports it.
void ClickButton(wxWindow* panel, int id);
// A toggle button pressed (true) or released (false).
void ToggleButton(wxWindow* panel, int id, bool pressed);
// A value typed or stepped into a spin control.
void TypeIntoSpin(wxWindow* panel, int id, int value);
// An entry chosen in a choice, native or drawn.
void Choose(wxWindow* panel, int id, int selection);
// A knob turned to `value` by one step of the up arrow.
void TurnKnobTo(wxWindow* panel, int id, int value);

int SpinValue(wxWindow* panel, int id);
int Selection(wxWindow* panel, int id);
wxString LabelText(wxWindow* panel, int id);
bool IsShownIn(wxWindow* panel, int id);

// True when both bitmaps hold the same pixels.
bool SamePicture(const wxBitmap& a, const wxBitmap& b);
