// The system's spin control, made compact enough for the skinned panels: at 23
// pixels high and 60 wide it still shows its number and both step buttons.
// GTK 3's own style pads the entry and the buttons so that a spin control wants
// 116 x 34 pixels, and at the panels' sizes only its number would show; this
// one trims that padding.
//
// A number typed into it is taken, clamped into the range as the control
// clamps it, on Return, when the focus leaves it and after a short pause in
// typing; the system's control takes it only when the focus leaves. Each new
// value is reported once with wxEVT_SPINCTRL: the system's control reports a
// clamped value more than once, and a report of the value the control already
// holds (set from code with SetValue, or reported before) is dropped. The
// wheel changes the value only while the control has the focus; otherwise it
// scrolls the area around the control.
//
// The compact style is one style for the whole screen, in place before the
// first control is made, so a control may be built at any time, also inside a
// window already on screen. It makes every spin button of the program compact.
#pragma once

#include <wx/spinctrl.h>
#include <wx/timer.h>

class wxKDSpinCtrl : public wxSpinCtrl
{
public:
    wxKDSpinCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style, int min, int max, int initial);

    // Shows `value` without an event; a later report of the same value is
    // dropped as well.
    using wxSpinCtrl::SetValue;
    void SetValue(int value);

    // The pause in typing after which a typed number is taken.
    static constexpr int kTypingPauseMilliseconds = 800;

    // Takes a typed number at once, as Return does, for whatever must not
    // wait for the pause (an undo, say); text that is no number is put back.
    void TakePendingTypedValue() { TakeTypedValue(true); }

private:
    void ApplyCompactStyle();
    void OnSpin(wxSpinEvent& event);
    void OnText(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocusLost(wxFocusEvent& event);
    // Takes the typed number; text that is no number is put back to the value
    // when `restoreUnreadable` is set and left for more typing otherwise.
    void TakeTypedValue(bool restoreUnreadable);

    int m_reported;
    wxTimer m_typingPause;
};
