/*
 * Turns clicks, drags, wheel turns and arrow keys into changes of an integer value and paints the
 * control that shows it. The input handlers go through ChangeByUser(), which lets m_model work out
 * the new value and, when it differs, sends the event and asks for a repaint. OnPaint() calls
 * Draw(), which chooses a drawing surface and puts the plate down before the face. Angles and
 * click positions are left to m_model.
 */
#include "wxkd_knob.h"

#include "wxkd_knob_filmstrip.h"
#include "wxkd_pointer_math.h"
#include "wxkd_wheel.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/log.h>

wxDEFINE_EVENT(wxEVT_KNOB_VALUE, wxCommandEvent);

wxBEGIN_EVENT_TABLE(wxkdKnob, wxkdPointerWindow<wxKDPanel>)
    EVT_PAINT(wxkdKnob::OnPaint)
    EVT_ERASE_BACKGROUND(wxkdKnob::OnEraseBackground)
    EVT_MOUSE_EVENTS(wxkdKnob::OnMouse)
    EVT_KEY_DOWN(wxkdKnob::OnKeyDown)
wxEND_EVENT_TABLE()

namespace {

// Pixels from the centre, whatever the size of the control. The indicator dot reaches 18 + 3 + 2 =
// 23, which fits the 27 pixels from the centre to the edge at the best size of 54.
constexpr int kArcRadius = 18;
constexpr int kNeedleLength = 16;
constexpr int kPointerLength = 10;

// The round cap adds half the width past each end, so the 5 pixel value arc still shows as a dot
// at the minimum, where it is only about 0.1 degree long.
wxPen RoundPen(const wxColour& colour, int width)
{
    wxPen pen(colour, width, wxPENSTYLE_SOLID);
    pen.SetCap(wxCAP_ROUND);
    return pen;
}

}

// m_model is declared first and so is built before the range bounds, which read its corrected
// minimum and maximum: with 0 to 127, bounds of 20 and 100 become 0 and 127.
wxkdKnob::wxkdKnob(wxWindow* parent, wxWindowID id, int min, int max, std::uint32_t steps,
                   double startAngle, double spanAngle, int value,
                   const wxColour& indicatorColour, bool wrapAround, bool showRange,
                   int rangeLow, int rangeHigh, const wxColour& rangeColour,
                   const wxColour& backgroundColour, const wxPoint& pos, const wxSize& size,
                   long style)
    : m_model(min, max, steps, startAngle, spanAngle, value, wrapAround),
      m_colourBackground(backgroundColour),
      m_colourIndicator(indicatorColour),
      m_colourRange(rangeColour),
      m_showRange(showRange),
      m_rangeLow(std::min(rangeLow, m_model.GetMin())),
      m_rangeHigh(std::max(rangeHigh, m_model.GetMax()))
{
    // wxAutoBufferedPaintDC in OnPaint() requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!Create(parent, id, pos, size, style, wxPanelNameStr)) {
        wxLogError(" couldn't create knob %d\n", id);
        return;
    }
    SetInitialSize(size);
    BindPointerEvents();
}

void wxkdKnob::Draw(wxDC& target)
{
    // Anti-aliased through a graphics context when the device offers one.
    wxGraphicsContext* context = wxGraphicsContext::CreateFromUnknownDC(target);
    if (!context) {
        DrawPlate(target);
        DrawFace(target);
        return;
    }
    // wxGCDC takes ownership of the context and deletes it, so it must not be deleted here.
    wxGCDC dc(context);
    DrawPlate(dc);
    DrawFace(dc);
}

void wxkdKnob::DrawPlate(wxDC& dc)
{
    const wxSize client = GetClientSize();
    dc.SetBrush(wxBrush(m_colourBackground));
    dc.SetPen(*wxTRANSPARENT_PEN);
    // When no picture was drawn the whole rectangle is filled, so the corners outside the rounded
    // plate do not stay unpainted.
    if (!DrawBackgroundBitmap(dc))
        dc.DrawRectangle(wxRect(GetClientAreaOrigin(), GetSize()));
    dc.DrawRoundedRectangle(0, 0, client.x, client.y, 5);
    if (m_hasFocus) {
        // A thin outline in the track colour tells keyboard users where the arrows go.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(m_colourTrack, 1, wxPENSTYLE_DOT));
        dc.DrawRoundedRectangle(1, 1, client.x - 2, client.y - 2, 5);
    }
}

void wxkdKnob::DrawFace(wxDC& dc)
{
    const wxSize client = GetClientSize();
    const wxPoint centre(client.x / 2, client.y / 2);
    if (m_showRange)
        DrawRangeSector(dc, centre);

    if (m_drawMode == DRAW_FILMSTRIP)
        DrawFilmstripFrame(dc, centre);
    else
        DrawArcs(dc, centre);

    if (m_showIndicator)
        DrawIndicator(dc, centre);

    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void wxkdKnob::DrawFilmstripFrame(wxDC& dc, const wxPoint& centre)
{
    const wxBitmap& strip = wxkdKnobFilmstrip();
    const wxRect cell = wxkdFilmstripCell(m_model.FilmstripFrame());
    if (!strip.IsOk() || !wxRect(strip.GetSize()).Contains(cell))
        return;
    dc.DrawBitmap(strip.GetSubBitmap(cell), centre.x - 24, centre.y - 24, true);
}

void wxkdKnob::DrawArcs(wxDC& dc, const wxPoint& centre)
{
    const double start = m_model.GetStartAngle();
    const int side = 2 * kArcRadius;
    const int left = centre.x - kArcRadius;
    const int top = centre.y - kArcRadius;

    // DrawEllipticArc() also fills the sector with the current brush; a fully transparent one
    // keeps the arcs hollow.
    dc.SetBrush(wxBrush(wxColour(0, 0, 0, 0)));
    dc.SetPen(RoundPen(m_colourTrack, 3));
    // wx draws arcs counter-clockwise from the first angle to the second, while values run
    // clockwise, so the far end comes first: a start of 225 and a span of 270 give -45 to 225.
    dc.DrawEllipticArc(left, top, side, side, start - m_model.GetSpanAngle(), start);

    dc.SetPen(RoundPen(m_colourTrack, 1));
    dc.DrawLine(centre, PointerEnd(centre, kNeedleLength));

    dc.SetPen(RoundPen(m_colourValue, 5));
    dc.DrawEllipticArc(left, top, side, side, m_model.ValueArcStart(), start);
    dc.DrawLine(centre, PointerEnd(centre, kPointerLength));
}

// The range sector: a translucent wedge from the low to the high bound,
// under the arcs.
void wxkdKnob::DrawRangeSector(wxDC& dc, const wxPoint& centre)
{
    const int radius = kArcRadius + 4;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_colourRange));
    dc.DrawEllipticArc(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius,
                       m_model.AngleOf(m_rangeHigh), m_model.AngleOf(m_rangeLow));
}

// The indicator: a small dot on the rim where the pointer points.
void wxkdKnob::DrawIndicator(wxDC& dc, const wxPoint& centre)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_colourIndicator));
    dc.DrawCircle(PointerEnd(centre, kArcRadius + 3), 2);
}

wxPoint wxkdKnob::PointerEnd(const wxPoint& centre, int length) const
{
    const wxkdPixel end = m_model.PointerEnd(centre.x, centre.y, length);
    return wxPoint(end.x, end.y);
}

void wxkdKnob::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void wxkdKnob::OnEraseBackground(wxEraseEvent&)
{
}

void wxkdKnob::OnMouse(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    if (event.GetEventType() == wxEVT_MOTION && event.LeftIsDown()) {
        const int d = wxkdDragDelta(at.x - m_lastX, at.y - m_lastY);
        ChangeByUser(d, true);
        // Moved on even when the value stays put, so each motion counts only the distance since
        // the one before.
        m_lastX = at.x;
        m_lastY = at.y;
    } else if (event.LeftDown()) {
        OnLeftDown(event);
    } else if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        OnWheel(event);
    }
    EndDragOnRelease(event);
}

// Only a knob the user clicked into (or tabbed to) turns with the wheel;
// otherwise the wheel scrolls the area around it.
void wxkdKnob::OnWheel(wxMouseEvent& event)
{
    if (!HasFocus()) {
        if (!wxkdScrollAncestor(this, event))
            event.Skip();
        return;
    }
    const int notches = wxkdWheelNotches(event.GetWheelRotation(), event.GetWheelDelta());
    // Zero is held back because even a relative change of 0 snaps, which would move a value that
    // code had set between two snap positions.
    if (notches != 0)
        ChangeByUser(notches, true);
}

void wxkdKnob::OnLeftDown(wxMouseEvent& event)
{
    StartDrag(event.GetX(), event.GetY());
    const wxSize client = GetClientSize();
    ChangeByUser(m_model.ValueAtPoint(event.GetX(), event.GetY(), client.x, client.y), false);
}

void wxkdKnob::OnKeyDown(wxKeyEvent& event)
{
    // The default style wxWANTS_CHARS lets the arrow keys arrive here instead of moving the focus.
    HandleArrowKey(event, [this](int step) { ChangeByUser(step, true); });
}

// A turn past either end leaves the value where it was: that is no edit, and
// reports nothing.
void wxkdKnob::ChangeByUser(int v, bool relative)
{
    const int before = GetValue();
    m_model.SetValue(v, relative, true);
    if (GetValue() == before)
        return;
    // Handlers run before this returns and may call SetValue() themselves; the repaint queued
    // afterwards then shows their value.
    SendValueEvent();
    Refresh();
}

void wxkdKnob::SendValueEvent()
{
    wxCommandEvent event(wxEVT_KNOB_VALUE, GetId());
    event.SetEventObject(this);
    event.SetInt(GetValue());
    GetEventHandler()->ProcessEvent(event);
}
