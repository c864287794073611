// What the Process and MIDI module panels share: a header that is always shown
// (module name, live output gauge and value, the mark telling whether the
// receiver holds the module, hide and enable buttons) over a
// body that shows only while the panel is expanded, both painted by one of two
// painters, one per state, and handing their children the piece of the picture
// under them. The panels find their controls again by fixed ids.
//
// The body's controls are built the first time the body is needed (the panel
// is expanded, or vBuildBodyIfMissing is called): most panels stay collapsed,
// and their native controls are the bulk of the editor's start. The module
// record holds every value meanwhile, and a body built later shows it.
//
// The panel's best size is its nominal size in the current state, so sizers
// give it the expanded or the collapsed size; the hide button and vSetExpanded
// switch between the two. Edits are announced with the panel's "module
// changed" event, processed at once through the panel's own handler chain, so
// they have reached the main window when the posting call returns.
#pragma once

#include "panel_painter.h"
#include "panel_skin.h"
#include "theme_registry.h"

#include "wxkd_cached_attributes.h"
#include "wxkd_gauge.h"
#include "wxkd_knob.h"
#include "wxkd_paint_pacer.h"
#include "wxkd_panel.h"
#include "wxkd_spin_ctrl.h"
#include "wxkd_static_text.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <vector>

class wxKDBitmapButton;
class wxKDChoice;

// Where a panel keeps its frame controls and which events it posts.
struct ModulePanelFrame {
    wxSize size;
    int headerId;
    wxRect header;
    int bodyId;
    wxRect body;
    int nameId;
    wxRect name;
    int gaugeId;
    int gaugeMax;
    int valueId;
    int hideId;
    int hideX;
    int enableId;
    int enableX;
    int stepMarkId;
    wxEventType resizedEvent;
    wxEventType moduleChangedEvent;
};

class KDGYModulePanel : public wxkdCachedDefaultAttributes<wxPanel> {
public:
    // Posts the module-changed event with the panel's index.
    void vNotifyModuleChanged();
    // Shows or hides the body, building it first when needed; posts the
    // resized event only when notify is set.
    void vSetExpanded(bool expand, bool notify);
    // Builds the body's controls, showing the module, unless they exist.
    void vBuildBodyIfMissing();
    bool HasBody() const;
    // Copies the module into the controls that exist; raises no control events.
    virtual void vUpdateControls() = 0;
    // Shows a live output value of the module; with `onlyIfEnabled` only
    // while the module is enabled.
    virtual void vShowLiveValue(int value, bool onlyIfEnabled) = 0;
    bool IsExpanded() const;
    // Colours the output gauge while monitoring is on, greys it otherwise; the
    // value shows "---" while monitoring is off.
    void vSetMonitor(bool active);
    // The header's mark: whether the connected receiver is known to hold the
    // module as the panel shows it.
    void vShowReceiverStep(bool inStep);
    bool IsReceiverInStep() const;

    // Fits the shown children first, then sizes the panel to reach their far
    // edges plus a margin; the position stays.
    void Fit() override;

    // Live values are repainted through `pacer` from now on; without one each
    // is repainted at once.
    void SetPaintPacer(wxkdPaintPacer* pacer) { m_paintPacer = pacer; }

protected:
    // True when the event's control and every window between it and the
    // panel are shown: a control of a hidden layout or a collapsed body edits
    // no field, whatever a late event of its says.
    bool IsFromShownControl(const wxEvent& event) const;
    KDGYModulePanel() = default;

    // The panel window (collapsed), its colours, panel font, painters and the
    // four button pictures every panel uses. Returns false when the window
    // cannot be created.
    bool CreateModulePanel(wxWindow* parent, ThemeRegistry* theme, int index,
                           const ModulePanelFrame& frame);
    wxKDPanel* BuildHeader(const wxString& name);
    wxKDPanel* BuildBody(long style);
    // Builds the body panel with BuildBody and every control in it.
    virtual void vBuildBody() = 0;

    wxKDPanel* AddSubPanel(wxWindow* parent, int id, const wxRect& area);
    wxKDStaticText* AddLabel(wxWindow* parent, int id, const wxString& text, const wxRect& area,
                             long alignment = wxALIGN_CENTRE_HORIZONTAL);
    wxKDSpinCtrl* AddSpin(wxWindow* parent, int id, const wxRect& area, int min, int max,
                          int initial, long extraStyle = 0);
    // A drawn choice in the panel font with `items`, the first selected.
    wxKDChoice* AddChoice(wxWindow* parent, int id, const wxRect& area,
                          const std::vector<wxString>& items);
    wxkdKnob* AddKnob(wxWindow* parent, int id, const wxRect& area, int min, int max);
    wxkdGauge* AddGauge(wxWindow* parent, int id, const wxRect& area, int min, int max,
                        int initial);
    // The theme's colour under `key`, or `fallback` without one.
    wxColour ThemeColour(const wxString& key, const wxColour& fallback) const;
    // Gives a picture button the piece of its parent's picture under it.
    void SkinButton(wxKDBitmapButton* button);

    // Sets the spin control `id` from code, when it exists.
    void vSetSpin(int id, int value);
    // The enable button shows whether the module is enabled.
    void vShowEnabled(bool enabled);
    // Shows one live output value; an unchanged value rewrites nothing.
    void vShowOutputValue(int value, bool redraw);
    // The hide button: expands a collapsed panel, collapses an expanded one.
    void vToggleExpanded();
    // Posts one of the panel's events with the given integer.
    void vPostPanelEvent(wxEventType type, int integer);

    template <class Control>
    Control* Find(int id) const
    {
        return dynamic_cast<Control*>(FindWindow(id));
    }

    wxSize DoGetBestSize() const override { return m_sizeCurrent; }
    wxSize DoGetBestClientSize() const override { return m_sizeCurrent; }

    ThemeRegistry* m_theme = nullptr;
    int m_index = 0;
    wxSize m_sizeExpanded;
    wxSize m_sizeCollapsed;
    wxSize m_sizeCurrent;
    PanelPainter m_painterExpanded;
    PanelPainter m_painterCollapsed;
    wxBitmap m_bmpHideDefault;
    wxBitmap m_bmpHideSelected;
    wxBitmap m_bmpEnabled;
    wxBitmap m_bmpDisabled;
    wxFont m_panelFont;
    PanelColours m_colours;
    wxColour m_knobValueColour;
    wxColour m_knobTrackColour;

private:
    void vBuildBodyIfMissing(bool shown);
    template <class Control>
    Control* Skinned(Control* control);
    void vOnPaint(wxPaintEvent& event);

    ModulePanelFrame m_frame{};
    wxkdPaintPacer* m_paintPacer = nullptr;
    // The header's live gauge and value label, which live as long as the panel.
    wxkdGauge* m_outputGauge = nullptr;
    wxKDStaticText* m_outputValue = nullptr;

    wxDECLARE_EVENT_TABLE();
};
