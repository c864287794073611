#include "wxkd_spin_ctrl.h"

#include "wxkd_wheel.h"

#include <algorithm>

// The control is created at its natural size and given the wanted size only
// once it is compact: GTK complains about, and misplaces the parts of, a spin
// control made smaller than its style allows.
wxKDSpinCtrl::wxKDSpinCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, int min, int max, int initial)
    : wxSpinCtrl(parent, id, wxString::Format("%d", initial), pos, wxDefaultSize, style, min, max,
                 initial),
      m_reported(GetValue()),
      m_typingPause(this)
{
    ApplyCompactStyle();
    SetInitialSize(size);
    Bind(wxEVT_SPINCTRL, &wxKDSpinCtrl::OnSpin, this);
    Bind(wxEVT_TEXT, &wxKDSpinCtrl::OnText, this);
    Bind(wxEVT_KEY_DOWN, &wxKDSpinCtrl::OnKeyDown, this);
    Bind(wxEVT_KILL_FOCUS, &wxKDSpinCtrl::OnFocusLost, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TakeTypedValue(false); }, m_typingPause.GetId());
    wxkdWheelEditsOnlyWithFocus(this);
}

// The value is noted first: while GTK takes a typed number, setting the value
// makes GTK report it once more.
void wxKDSpinCtrl::SetValue(int value)
{
    m_reported = std::clamp(value, GetMin(), GetMax());
    wxSpinCtrl::SetValue(value);
}

// Reports reach the parents only for a value not reported before.
void wxKDSpinCtrl::OnSpin(wxSpinEvent& event)
{
    if (event.GetPosition() == m_reported)
        return;
    m_reported = event.GetPosition();
    event.Skip();
}

// Every key typed starts the pause again; a number set from code sends no
// text event.
void wxKDSpinCtrl::OnText(wxCommandEvent& event)
{
    m_typingPause.StartOnce(kTypingPauseMilliseconds);
    event.Skip();
}

void wxKDSpinCtrl::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
        TakeTypedValue(true);
    event.Skip();
}

void wxKDSpinCtrl::OnFocusLost(wxFocusEvent& event)
{
    TakeTypedValue(true);
    event.Skip();
}

void wxKDSpinCtrl::TakeTypedValue(bool restoreUnreadable)
{
    m_typingPause.Stop();
    long typed = 0;
    if (!GetTextValue().Trim(true).Trim(false).ToLong(&typed)) {
        if (restoreUnreadable)
            SetValue(m_reported);
        return;
    }
    const int value = static_cast<int>(std::clamp<long>(typed, GetMin(), GetMax()));
    wxSpinCtrl::SetValue(value);
    if (value == m_reported)
        return;
    wxSpinEvent changed(wxEVT_SPINCTRL, GetId());
    changed.SetEventObject(this);
    changed.SetPosition(value);
    ProcessWindowEvent(changed);
}
