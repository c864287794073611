// The editor area: the scrolled window with the three columns of panels (axis
// monitors, Process modules, MIDI modules) bound to the records of a preset.
// It shows the modules, their live values and whether the receiver is known
// to hold them, and collapses and expands the module panels. It keeps no
// state of the preset or the receiver: its caller tells it what to show.
//
// The panels' own events (a module changed, a panel resized, a solo) pass up
// to the window that holds the area.
#pragma once

#include "edit_history.h"
#include "preset.h"
#include "preset_compare.h"
#include "receiver_reports.h"
#include "theme_registry.h"
#include "window_layout.h"
#include "wxkd_paint_pacer.h"

#include <wx/gdicmn.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

class KDGYMIDI_Panel;
class KDGYModulePanel;
class KDGYProcess_Panel;
class wxGYpanel_axis;
class wxScrolledWindow;
class wxWindow;

class EditorArea {
public:
    // The area shows the three panel columns at this size at least; the main
    // window is fitted around it.
    static const wxSize kMinSize;

    // Builds the area in `parent` with one panel per record of `preset`; the
    // first Process panel and MIDI panels 1 and 3 start expanded. `relayout`
    // lays the window out again once panels changed their size.
    EditorArea(wxWindow* parent, Preset& preset, ThemeRegistry& theme, std::function<void()> relayout);

    wxScrolledWindow* Window() const { return m_window; }
    // The pacer that repaints the live values together.
    wxkdPaintPacer& LivePaint() { return m_livePaint; }

    // Binds every panel to its record of `preset` again (after the preset or
    // its lists were replaced), padding the preset to the panels' counts.
    void ShowPreset(Preset& preset);
    // Shows the record of one module again.
    void ShowModule(ModuleRef module);

    std::size_t AxisPanelCount() const { return m_axisPanels.size(); }
    wxGYpanel_axis* AxisPanel(std::size_t index) const { return m_axisPanels.at(index); }
    KDGYProcess_Panel* ProcessPanel(std::size_t index) const { return m_processPanels.at(index); }
    KDGYMIDI_Panel* MidiPanel(std::size_t index) const { return m_midiPanels.at(index); }
    // The panels of one module list, Process or MIDI.
    const std::vector<KDGYModulePanel*>& ModulePanels(ModuleList list) const;

    // Live values: the gauges of one monitor stream (1 axis, 2 Process, 3
    // MIDI) coloured or greyed, the values of a monitor report, and empty
    // gauges when no receiver streams any more.
    void ShowMonitoring(int streamKind, bool on);
    void ShowLiveValues(const MonitorReport& report);
    void EmptyGauges();
    // The live value of an axis, and whether it is monitored.
    bool IsAxisMonitored(std::size_t axis) const;
    int AxisValue(std::size_t axis) const;

    // The marks of the module panels: whether the receiver is known to hold
    // the module (kind and index as the link names them) as shown.
    void ShowModuleInStep(ModuleRef module, bool inStep);
    void ForgetReceiverStep();
    // After a read of the receiver: the modules without differences are in step.
    void ShowReadbackStep(const std::vector<FieldDifference>& differences);
    std::set<std::pair<ModuleList, std::size_t>> ModulesInStep() const;

    void CollapseModules();
    // Expands the panels of the modules that are enabled in `preset`.
    void ExpandEnabledModules(const Preset& preset);
    // The expanded panels and the monitor switch, as a preset file keeps them.
    WindowLayout CurrentLayout(int monitor) const;
    // Expands and collapses the panels as `layout` says; the axis section's
    // monitor state is returned, or -1 when the layout has none.
    int ApplyLayout(const WindowLayout& layout);

    // Lays the window out again after panels changed their size.
    void Relayout() { m_relayout(); }

private:
    class LayoutTarget;

    wxWindow* NewPanelWrapper(wxSizer* column, int flags);
    wxSizer* BuildAxisColumn(Preset& preset, ThemeRegistry& theme);
    wxSizer* BuildProcessColumn(Preset& preset, ThemeRegistry& theme);
    wxSizer* BuildMidiColumn(Preset& preset, ThemeRegistry& theme);

    // Live values are repainted at most about 30 times a second, all in one
    // pass: a faster stream would only cost more passes the eye cannot follow.
    // A stream's values come at the link's 10 ms ticks, so a pass comes right
    // after the first tick past the period that brought values (every third
    // tick when every tick brings some); the pacer's own timer waits a little
    // longer than one tick past the period, for the values of a stream that
    // ended.
    static constexpr int kLivePaintPeriodMs = 30;
    static constexpr int kLivePaintBurstGapMs = 12;
    wxkdPaintPacer m_livePaint{kLivePaintPeriodMs, kLivePaintBurstGapMs};
    std::function<void()> m_relayout;
    wxScrolledWindow* m_window = nullptr;
    std::vector<wxGYpanel_axis*> m_axisPanels;
    std::vector<KDGYProcess_Panel*> m_processPanels;
    std::vector<KDGYMIDI_Panel*> m_midiPanels;
    // The same panels as their common kind, for what every module panel does.
    std::vector<KDGYModulePanel*> m_processModulePanels;
    std::vector<KDGYModulePanel*> m_midiModulePanels;
};
