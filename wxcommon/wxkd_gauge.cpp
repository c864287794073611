#include "wxkd_gauge.h"

#include "wxkd_live_paint.h"
#include "wxkd_pointer_math.h"
#include "wxkd_wheel.h"

#include <wx/log.h>

wxDEFINE_EVENT(wxEVT_GAUGE_VALUE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_GAUGE_SECOND_VALUE, wxCommandEvent);

wxBEGIN_EVENT_TABLE(wxkdGauge, wxkdPointerWindow<wxkdCachedDefaultAttributes<wxPanel>>)
    EVT_PAINT(wxkdGauge::OnPaint)
    EVT_ERASE_BACKGROUND(wxkdGauge::OnEraseBackground)
    EVT_MOUSE_EVENTS(wxkdGauge::OnMouse)
    EVT_KEY_DOWN(wxkdGauge::OnKeyDown)
wxEND_EVENT_TABLE()

namespace {

wxColour Greyed(const wxColour& colour)
{
    const unsigned char g = wxkdGaugeModel::GreyLevel(colour.Red(), colour.Green(), colour.Blue());
    return wxColour(g, g, g);
}

// A band is its colour inside a one-pixel frame of the outline colour, which
// the outline under the whole gauge already is: only the inside is filled,
// with no pen, as outlining each band costs more than all the filling. A band
// thinner than three pixels is all frame.
void FillBand(wxkdLivePaint& paint, const wxColour& fill, const wxRect& band)
{
    if (band.width < 3 || band.height < 3)
        return;
    paint.FillRectangle(wxRect(band).Deflate(1), fill);
}

}

wxkdGauge::wxkdGauge(wxWindow* parent, wxWindowID id, int min, int max, int value,
                     const wxPoint& pos, const wxSize& size)
    : m_model(min, max, value)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!Create(parent, id, pos, size, wxWANTS_CHARS, wxPanelNameStr)) {
        wxLogError(" couldn't create gauge %d\n", id);
        return;
    }
    SetInitialSize(size);
    BindPointerEvents();
}

void wxkdGauge::SetFirstColour(const wxColour& colour)
{
    if (colour.IsOk())
        m_colourFirst = colour;
}

void wxkdGauge::SetSecondColour(const wxColour& colour)
{
    if (colour.IsOk())
        m_colourSecond = colour;
}

void wxkdGauge::SetThirdColour(const wxColour& colour)
{
    if (colour.IsOk())
        m_colourThird = colour;
}

// The bands are drawn straight onto the target: a gauge repaints with every
// live value, so it builds no bitmap. Along the bar, 0 is the maximum end: the
// top of a vertical gauge, the right end of a horizontal one (the vertical bar
// turned a quarter clockwise).
void wxkdGauge::Draw(wxkdLivePaint& paint)
{
    const wxSize size = GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    const int length = m_horizontal ? size.x : size.y;
    const auto band = [this, size, length](int start, int extent) {
        return m_horizontal ? wxRect(length - start - extent, 0, extent, size.y)
                            : wxRect(0, start, size.x, extent);
    };

    const wxColour outline = m_active ? *wxBLACK : wxColour(127, 127, 127);
    const wxColour first = m_active ? m_colourFirst : Greyed(m_colourFirst);
    const wxColour second = m_active ? m_colourSecond : Greyed(m_colourSecond);
    const wxColour third = m_active ? m_colourThird : Greyed(m_colourThird);

    paint.FillRectangle(wxRect(size), outline);
    const int y1 = m_model.BarY(m_model.GetValue(), length);
    FillBand(paint, first, band(0, y1));
    if (m_model.HasTwoValues()) {
        const int y2 = m_model.BarY(m_model.GetSecondValue(), length);
        FillBand(paint, second, band(y1, y2 - y1));
        FillBand(paint, third, band(y2, length - y2));
    } else {
        FillBand(paint, second, band(y1, length - y1));
    }
}

void wxkdGauge::Draw(wxDC& dc)
{
    wxkdLivePaint paint(dc);
    Draw(paint);
}

void wxkdGauge::OnPaint(wxPaintEvent&)
{
    wxkdLivePaint paint(*this);
    Draw(paint);
}

void wxkdGauge::OnEraseBackground(wxEraseEvent&)
{
}

void wxkdGauge::OnMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        OnWheel(event);
        return;
    }
    if (m_readOnly)
        return;

    const wxSize client = GetClientSize();
    const wxkdGaugeModel::BarPoint at =
        wxkdGaugeModel::ToBar(event.GetX(), event.GetY(), client.x, client.y, m_horizontal);
    if (event.GetEventType() == wxEVT_MOTION && event.LeftIsDown()) {
        MoveSelected(m_model.DragSteps(at.across - m_lastX, at.along - m_lastY, at.length,
                                       event.AltDown()));
        m_lastX = at.across;
        m_lastY = at.along;
    } else if (event.LeftDown()) {
        OnLeftDown(at);
    }
    EndDragOnRelease(event);
}

// A monitor gauge never takes the wheel, and an editing gauge only once the
// user clicked into it (or tabbed to it): otherwise the wheel scrolls the area
// around the gauge.
void wxkdGauge::OnWheel(wxMouseEvent& event)
{
    if (m_readOnly || !HasFocus()) {
        if (!wxkdScrollAncestor(this, event))
            event.Skip();
        return;
    }
    const int notches = wxkdWheelNotches(event.GetWheelRotation(), event.GetWheelDelta());
    if (notches != 0)
        MoveSelected(notches);
}

void wxkdGauge::OnLeftDown(const wxkdGaugeModel::BarPoint& at)
{
    StartDrag(at.across, at.along);
    const int first = GetValue();
    const int second = GetSecondValue();
    SendValueEventIfMoved(m_model.ClickAt(at.along, at.length), first, second);
    Refresh();
}

void wxkdGauge::OnKeyDown(wxKeyEvent& event)
{
    HandleArrowKey(event, [this](int step) { MoveSelected(step); });
}

void wxkdGauge::MoveSelected(int d)
{
    const int first = GetValue();
    const int second = GetSecondValue();
    SendValueEventIfMoved(m_model.MoveSelected(d), first, second);
    Refresh();
}

// A drag or key past either end leaves the value where it was: that is no
// edit, and reports nothing.
void wxkdGauge::SendValueEventIfMoved(wxkdGaugeModel::Marker marker, int firstBefore, int secondBefore)
{
    const bool first = marker == wxkdGaugeModel::Marker::First;
    if (first ? GetValue() != firstBefore : GetSecondValue() != secondBefore)
        SendValueEvent(marker);
}

void wxkdGauge::SendValueEvent(wxkdGaugeModel::Marker marker)
{
    const bool first = marker == wxkdGaugeModel::Marker::First;
    wxCommandEvent event(first ? wxEVT_GAUGE_VALUE : wxEVT_GAUGE_SECOND_VALUE, GetId());
    event.SetEventObject(this);
    event.SetInt(first ? GetValue() : GetSecondValue());
    GetEventHandler()->ProcessEvent(event);
}
