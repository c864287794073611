// What the knob and the gauge share as windows: the mouse capture held from a
// left press to the next left release, the last drag position, the focus flag,
// and the arrow keys' single steps.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

// +1 for the up and right arrows, -1 for the down and left arrows, 0 otherwise.
inline int wxkdArrowKeyStep(int keyCode)
{
    switch (keyCode) {
    case WXK_UP:
    case WXK_RIGHT:
        return +1;
    case WXK_DOWN:
    case WXK_LEFT:
        return -1;
    default:
        return 0;
    }
}

template <class Base>
class wxkdPointerWindow : public Base
{
protected:
    // Call once the window exists.
    void BindPointerEvents()
    {
        this->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_captured = false; });
        this->Bind(wxEVT_SET_FOCUS, &wxkdPointerWindow::OnFocus, this);
        this->Bind(wxEVT_KILL_FOCUS, &wxkdPointerWindow::OnFocus, this);
    }

    // A left press: take the focus and the mouse, and start a drag at (x, y).
    void StartDrag(int x, int y)
    {
        this->SetFocus();
        if (this->HasCapture())
            this->ReleaseMouse();
        this->CaptureMouse();
        m_captured = true;
        m_lastX = x;
        m_lastY = y;
    }

    // Every mouse event ends here: a left release lets the mouse go.
    void EndDragOnRelease(const wxMouseEvent& event)
    {
        if (!event.LeftUp() || !m_captured)
            return;
        if (this->HasCapture())
            this->ReleaseMouse();
        m_captured = false;
        m_lastX = 0;
        m_lastY = 0;
    }

    // Arrow keys move by one step; Tab still moves the focus on, so keyboard
    // users are not trapped, and keys held with Alt, Ctrl or Cmd go on to the
    // menus' shortcuts (the focused control sees keys before the menus do);
    // every other key is swallowed.
    template <class Move>
    void HandleArrowKey(wxKeyEvent& event, Move move)
    {
        if (const int step = wxkdArrowKeyStep(event.GetKeyCode()))
            move(step);
        else if (event.GetKeyCode() == WXK_TAB || event.HasAnyModifiers())
            event.Skip();
    }

    int m_lastX = -1;
    int m_lastY = -1;
    bool m_captured = false;
    bool m_hasFocus = false;

private:
    void OnFocus(wxFocusEvent& event)
    {
        m_hasFocus = event.GetEventType() == wxEVT_SET_FOCUS;
        this->Refresh();
        event.Skip();
    }
};
