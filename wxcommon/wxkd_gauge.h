// A bar that shows an integer value as a filled part of its length, in three
// colours; or, in two-value mode, a band between a first (upper) and a second
// (lower) value that the user drags at either end, or moves with the wheel
// once the gauge has the focus (the wheel over a read-only or unfocused gauge
// scrolls the area around it). Every user change sends
// wxEVT_GAUGE_VALUE or wxEVT_GAUGE_SECOND_VALUE (command events whose integer
// is the value afterwards); values set from code send nothing.
#pragma once

#include "wxkd_cached_attributes.h"
#include "wxkd_gauge_model.h"
#include "wxkd_live_paint.h"
#include "wxkd_pointer_window.h"

#include <wx/event.h>
#include <wx/panel.h>

wxDECLARE_EVENT(wxEVT_GAUGE_VALUE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_GAUGE_SECOND_VALUE, wxCommandEvent);

class wxkdGauge : public wxkdPointerWindow<wxkdCachedDefaultAttributes<wxPanel>>
{
public:
    // If the window cannot be created the failure is logged and the gauge
    // stays unusable.
    wxkdGauge(wxWindow* parent, wxWindowID id, int min, int max, int value,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // Set a value without an event or a repaint; keepOrder keeps the band
    // ordered in two-value mode.
    void SetValue(int v, bool relative = false, bool keepOrder = false) { m_model.SetValue(v, relative, keepOrder); }
    void SetSecondValue(int v, bool relative = false, bool keepOrder = false) { m_model.SetSecondValue(v, relative, keepOrder); }
    int GetValue() const { return m_model.GetValue(); }
    int GetSecondValue() const { return m_model.GetSecondValue(); }
    const wxkdGaugeModel& GetModel() const { return m_model; }

    // An invalid colour leaves the old one.
    void SetFirstColour(const wxColour& colour);
    void SetSecondColour(const wxColour& colour);
    void SetThirdColour(const wxColour& colour);

    // These store the flag only; the owner refreshes.
    void SetTwoValues(bool twoValues) { m_model.SetTwoValues(twoValues); }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsHorizontal() const { return m_horizontal; }

    // Paints the gauge onto any device context: what the paint handler draws.
    void Draw(wxDC& dc);

private:
    void Draw(wxkdLivePaint& paint);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDown(const wxkdGaugeModel::BarPoint& at);
    void OnKeyDown(wxKeyEvent& event);
    void MoveSelected(int d);
    void SendValueEventIfMoved(wxkdGaugeModel::Marker marker, int firstBefore, int secondBefore);
    void SendValueEvent(wxkdGaugeModel::Marker marker);

    wxkdGaugeModel m_model;
    wxColour m_colourFirst{51, 253, 155};
    wxColour m_colourSecond{141, 176, 136};
    wxColour m_colourThird{55, 176, 22};
    bool m_readOnly = false;
    bool m_horizontal = false;
    bool m_active = true;

    wxDECLARE_EVENT_TABLE();
};
