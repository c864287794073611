/*
 * Both paint routes, the paint event and Draw on a device context, end in the wxkdLivePaint
 * overload of Draw, and both input routes, mouse and keyboard, end in SendClick. A left press sets
 * m_pressed and captures the mouse, so the release arrives here even when it happens outside the
 * window. That release clears both and clicks only if it lies inside the client area.
 */
#include "wxkd_bitmap_button.h"

#include "wxkd_label.h"


wxIMPLEMENT_DYNAMIC_CLASS(wxKDBitmapButton, wxControl);

wxBEGIN_EVENT_TABLE(wxKDBitmapButton, wxControl)
    EVT_PAINT(wxKDBitmapButton::OnPaint)
    EVT_ERASE_BACKGROUND(wxKDBitmapButton::OnEraseBackground)
    EVT_MOUSE_EVENTS(wxKDBitmapButton::OnMouse)
    EVT_KEY_DOWN(wxKDBitmapButton::OnKeyDown)
    EVT_MOUSE_CAPTURE_LOST(wxKDBitmapButton::OnCaptureLost)
wxEND_EVENT_TABLE()

wxKDBitmapButton::wxKDBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                   const wxPoint& pos, const wxSize& size, long style,
                                   const wxValidator& validator, const wxString& name)
{
    Create(parent, id, bitmap, pos, size, style, validator, name);
}

bool wxKDBitmapButton::Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                              const wxPoint& pos, const wxSize& size, long style,
                              const wxValidator& validator, const wxString& name)
{
    // Stored before the window exists because SetInitialSize below asks for the best size, which
    // comes from this picture.
    m_bitmapNormal = bitmap;
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, validator, name))
        return false;
    SetLabel(wxEmptyString);
    SetInitialSize(size);
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    return true;
}

void wxKDBitmapButton::SetBitmapLabel(const wxBitmap& bitmap)
{
    m_bitmapNormal = bitmap;
    Refresh();
}

wxSize wxKDBitmapButton::DoGetBestClientSize() const
{
    if (m_bitmapNormal.IsOk())
        return m_bitmapNormal.GetSize();
    // Without a valid picture the button still gets a size, so it does not collapse to nothing.
    return wxSize(16, 16);
}

void wxKDBitmapButton::Draw(wxDC& dc)
{
    wxkdLivePaint paint(dc);
    Draw(paint);
}

void wxKDBitmapButton::Draw(wxkdLivePaint& paint)
{
    // The background goes first, as the picture's mask lets it show through.
    DrawBackgroundBitmap(paint);
    if (m_bitmapNormal.IsOk())
        paint.DrawBitmap(m_bitmapNormal, 0, 0, true);
    if (!GetLabel().empty())
        wxKDDrawLabel(paint.DC(), *this, GetLabel(), wxRect(GetClientAreaOrigin(), GetSize()));
}

// The pictures are drawn straight on GTK's surface: a device context would
// cost more to make than they cost to draw, and a window of panels shows some
// forty of these buttons at once.
void wxKDBitmapButton::OnPaint(wxPaintEvent&)
{
    wxkdLivePaint paint(*this);
    Draw(paint);
}

void wxKDBitmapButton::OnEraseBackground(wxEraseEvent&)
{
}

void wxKDBitmapButton::OnMouse(wxMouseEvent& event)
{
    if (event.LeftDown()) {
        m_pressed = true;
        if (!HasCapture())
            CaptureMouse();
    } else if (event.LeftUp() && m_pressed) {
        m_pressed = false;
        // The capture ends before the click is sent, so a handler that opens a dialog does not run
        // with the mouse still held here.
        if (HasCapture())
            ReleaseMouse();
        if (wxRect(GetClientSize()).Contains(event.GetPosition()))
            SendClick();
    }
    event.Skip();
}

void wxKDBitmapButton::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
        SendClick();
    else
        event.Skip();
}

void wxKDBitmapButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone, so only the flag is cleared; a later release then sends no
    // click.
    m_pressed = false;
}

void wxKDBitmapButton::SendClick()
{
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}
