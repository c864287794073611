// The monitor of one motion axis of the ring: its name and a horizontal gauge
// with the axis's live value (0 to 255). It edits nothing and never collapses.
// Besides showing, it answers whether its monitor is on and what the value is,
// which the calibration of a Process module from its axis needs.
#pragma once

#include "panel_painter.h"
#include "theme_registry.h"
#include "wxkd_cached_attributes.h"
#include "wxkd_paint_pacer.h"

#include <wx/panel.h>

class ModuleAxis;
class wxStaticText;
class wxkdGauge;

class wxGYpanel_axis : public wxkdCachedDefaultAttributes<wxPanel> {
public:
    enum { ID_NAME = 5105, ID_GAUGE = 10001 };

    wxGYpanel_axis() = default;
    // Creates the panel window named "panel" and its two children; the best
    // size is the size the panel has then.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    void CreateControls();

    // Skins the panel from the theme (or its fallbacks without one) and shows
    // the axis name, or "--" without an axis. Called once, after Create.
    void vSetup(ModuleAxis* axis, ThemeRegistry* theme);
    // Replaces the axis record only: the label keeps the name it shows.
    void vSetAxis(ModuleAxis* axis) { m_axis = axis; }
    // Colours the gauge while monitoring is on, greys it otherwise.
    void vSetMonitor(bool active);
    // Shows a live value; an unchanged value redraws nothing.
    void vShowValue(int value);
    // Live values are repainted through `pacer` from now on; without one each
    // is repainted at once.
    void SetPaintPacer(wxkdPaintPacer* pacer) { m_paintPacer = pacer; }
    bool IsMonitorActive() const;
    int GetValue() const;
    // An axis panel is always expanded; the layout block of a preset file says so.
    bool IsExpanded() const { return true; }

protected:
    wxSize DoGetBestSize() const override { return m_bestSize; }

private:
    void vOnEraseBackground(wxEraseEvent& event);

    wxStaticText* m_nameLabel = nullptr;
    wxkdGauge* m_gaugeAxis = nullptr;
    ModuleAxis* m_axis = nullptr;
    wxSize m_bestSize;
    ThemeRegistry* m_theme = nullptr;
    wxkdPaintPacer* m_paintPacer = nullptr;
    PanelPainter m_painter;
    wxFont m_panelFont;

    wxDECLARE_DYNAMIC_CLASS(wxGYpanel_axis);
    wxDECLARE_EVENT_TABLE();
};
