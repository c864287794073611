// A picture button drawn by us: the background picture, then the normal-state
// picture with its mask, then the label if one was set. Its picture does not
// change when pressed; owners show a state by replacing the normal picture.
// Native buttons receive no paint events on GTK, so this one is a control of
// its own that behaves like a button: a left click released inside it, or
// Space or Return while it has the focus, sends wxEVT_BUTTON.
#pragma once

#include "wxkd_background_bitmap.h"

#include <wx/button.h>
#include <wx/control.h>

class wxKDBitmapButton : public wxKDBackgroundBitmap<wxControl>
{
public:
    wxKDBitmapButton() = default;
    wxKDBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0, const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = wxButtonNameStr);
    ~wxKDBitmapButton() override = default;

    // Creates the window of a button made by the default constructor (as when
    // created by class name), set up as by the full constructor.
    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxButtonNameStr);

    void SetBitmapLabel(const wxBitmap& bitmap);
    const wxBitmap& GetBitmapLabel() const { return m_bitmapNormal; }
    // Kept for the owners that set it; the button never draws it.
    void SetBitmapPressed(const wxBitmap& bitmap) { m_bitmapPressed = bitmap; }
    const wxBitmap& GetBitmapPressed() const { return m_bitmapPressed; }

    // Paints the control onto any device context: what the paint handler draws.
    void Draw(wxDC& dc);
    void Draw(wxkdLivePaint& paint);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void SendClick();

    wxBitmap m_bitmapNormal;
    wxBitmap m_bitmapPressed;
    bool m_pressed = false;

    wxDECLARE_DYNAMIC_CLASS(wxKDBitmapButton);
    wxDECLARE_EVENT_TABLE();
};
