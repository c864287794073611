#include "wxkd_gauge.h"

#include "wxkd_pointer_math.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>

wxDEFINE_EVENT(wxEVT_GAUGE_VALUE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_GAUGE_SECOND_VALUE, wxCommandEvent);

wxBEGIN_EVENT_TABLE(wxkdGauge, wxkdPointerWindow<wxPanel>)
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

void FillBand(wxDC& dc, const wxColour& outline, const wxColour& fill, int y, int width, int height)
{
    dc.SetPen(wxPen(outline, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, y, width, height);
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

// The bar upright, maximum at the top, as the vertical gauge shows it.
wxBitmap wxkdGauge::DrawUprightBar(int width, int height)
{
    wxBitmap bar(width, height, 24);
    wxMemoryDC dc(bar);
    if (!dc.IsOk())
        return wxBitmap();

    const wxColour outline = m_active ? *wxBLACK : wxColour(127, 127, 127);
    const wxColour first = m_active ? m_colourFirst : Greyed(m_colourFirst);
    const wxColour second = m_active ? m_colourSecond : Greyed(m_colourSecond);
    const wxColour third = m_active ? m_colourThird : Greyed(m_colourThird);

    const int y1 = m_model.BarY(m_model.GetValue(), height);
    FillBand(dc, outline, first, 0, width, y1);
    if (m_model.HasTwoValues()) {
        const int y2 = m_model.BarY(m_model.GetSecondValue(), height);
        FillBand(dc, outline, second, y1, width, y2 - y1);
        FillBand(dc, outline, third, y2, width, height - y2);
    } else {
        FillBand(dc, outline, second, y1, width, height - y1);
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SelectObject(wxNullBitmap);
    return bar;
}

void wxkdGauge::Draw(wxDC& dc)
{
    const wxSize size = GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    const wxBitmap bar = m_horizontal ? DrawUprightBar(size.y, size.x) : DrawUprightBar(size.x, size.y);
    if (!bar.IsOk())
        return;
    if (m_horizontal)
        dc.DrawBitmap(wxBitmap(bar.ConvertToImage().Rotate90(true)), 0, 0);
    else
        dc.DrawBitmap(bar, 0, 0);
}

void wxkdGauge::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void wxkdGauge::OnEraseBackground(wxEraseEvent&)
{
}

void wxkdGauge::OnMouse(wxMouseEvent& event)
{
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
    } else {
        const int notches = wxkdWheelNotches(event.GetWheelRotation(), event.GetWheelDelta());
        if (notches != 0)
            MoveSelected(notches);
    }
    EndDragOnRelease(event);
}

void wxkdGauge::OnLeftDown(const wxkdGaugeModel::BarPoint& at)
{
    StartDrag(at.across, at.along);
    SendValueEvent(m_model.ClickAt(at.along, at.length));
    Refresh();
}

void wxkdGauge::OnKeyDown(wxKeyEvent& event)
{
    HandleArrowKey(event, [this](int step) { MoveSelected(step); });
}

void wxkdGauge::MoveSelected(int d)
{
    SendValueEvent(m_model.MoveSelected(d));
    Refresh();
}

void wxkdGauge::SendValueEvent(wxkdGaugeModel::Marker marker)
{
    const bool first = marker == wxkdGaugeModel::Marker::First;
    wxCommandEvent event(first ? wxEVT_GAUGE_VALUE : wxEVT_GAUGE_SECOND_VALUE, GetId());
    event.SetEventObject(this);
    event.SetInt(first ? GetValue() : GetSecondValue());
    GetEventHandler()->ProcessEvent(event);
}
