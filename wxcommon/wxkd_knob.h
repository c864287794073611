// A small round control for an integer value: a track arc, an arc showing how
// far the value has come, a needle and a pointer, over a rounded plate. The
// user sets it by clicking on the rim, dragging, turning the wheel (once it
// has the focus) or pressing the arrow keys; every user action sends wxEVT_KNOB_VALUE (a command event
// whose integer is the value afterwards), even when the value stayed put.
// Values set from code send nothing.
#pragma once

#include "wxkd_knob_model.h"
#include "wxkd_panel.h"
#include "wxkd_pointer_window.h"

#include <cstdint>
#include <wx/event.h>

wxDECLARE_EVENT(wxEVT_KNOB_VALUE, wxCommandEvent);

class wxkdKnob : public wxkdPointerWindow<wxKDPanel>
{
public:
    // Draw modes: a frame of the shared filmstrip picture chosen by the
    // pointer angle, or the vector-drawn arcs and pointer.
    static constexpr int DRAW_FILMSTRIP = 0;
    static constexpr int DRAW_VECTOR = 1;

    // Steps: the number of snap positions across the range; 0 means one per
    // value, and (uint32_t)-1 gives a step of 1. The range sector bounds are
    // widened to cover at least [min, max]. If the window cannot be created the
    // failure is logged and the knob stays unusable.
    wxkdKnob(wxWindow* parent, wxWindowID id, int min, int max, std::uint32_t steps,
             double startAngle, double spanAngle, int value, const wxColour& indicatorColour,
             bool wrapAround, bool showRange, int rangeLow, int rangeHigh,
             const wxColour& rangeColour, const wxColour& backgroundColour,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxWANTS_CHARS);

    // Sets the value without sending an event or repainting.
    void SetValue(int v, bool relative = false, bool snap = false) { m_model.SetValue(v, relative, snap); }
    int GetValue() const { return m_model.GetValue(); }
    const wxkdKnobModel& GetModel() const { return m_model; }

    void SetDrawMode(int mode) { m_drawMode = mode; }
    int GetDrawMode() const { return m_drawMode; }
    void SetValueColour(const wxColour& colour) { m_colourValue = colour; }
    void SetTrackColour(const wxColour& colour) { m_colourTrack = colour; }
    void SetShowIndicator(bool show) { m_showIndicator = show; }

    // Paints the knob onto any device context: what the paint handler draws.
    void Draw(wxDC& dc);

protected:
    wxSize DoGetBestSize() const override { return wxSize(54, 54); }

private:
    void DrawPlate(wxDC& dc);
    void DrawFace(wxDC& dc);
    void DrawFilmstripFrame(wxDC& dc, const wxPoint& centre);
    void DrawArcs(wxDC& dc, const wxPoint& centre);
    void DrawRangeSector(wxDC& dc, const wxPoint& centre);
    void DrawIndicator(wxDC& dc, const wxPoint& centre);
    wxPoint PointerEnd(const wxPoint& centre, int length) const;

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void ChangeByUser(int v, bool relative);
    void SendValueEvent();

    wxkdKnobModel m_model;
    int m_drawMode = DRAW_FILMSTRIP;
    wxColour m_colourValue{255, 153, 0};
    wxColour m_colourTrack{0, 108, 255};
    wxColour m_colourBackground;
    wxColour m_colourIndicator;
    wxColour m_colourRange;
    bool m_showRange;
    int m_rangeLow;
    int m_rangeHigh;
    bool m_showIndicator = true;

    wxDECLARE_EVENT_TABLE();
};
