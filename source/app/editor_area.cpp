/*
 * Builds one panel per preset record and afterwards drives the panels by position: record i,
 * module index i and report value i all go to panel i of the matching column. The panel vectors
 * are filled once, during construction, and later calls only walk them, so the number of panels
 * stays fixed while ShowPreset can bind them to another preset. Calls that treat Process and MIDI
 * panels alike go through ModulePanels, while binding records uses the vectors of the concrete
 * types. A saved layout reaches the panels through LayoutTarget, whose callbacks turn it into
 * calls on them.
 */
#include "editor_area.h"

#include "kdgymidi_panel.h"
#include "main_window_ids.h"
#include "kdgyprocess_panel.h"
#include "module_counts.h"
#include "usb_link.h"
#include "wxgypanel_axis.h"
#include "wxkdUSBConnection.h"
#include "wxkd_cached_attributes.h"
#include "wxkd_idle_on_demand.h"

#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

const wxSize kAxisPanelSize(190, 40);
constexpr int kPanelBorder = 2;
// Every kind but Process maps to the MIDI list, Axis included, so callers must deal with Axis
// before they ask.
ModuleList ListOf(PanelKind kind)
{
    return kind == PanelKind::Process ? ModuleList::Process : ModuleList::Midi;
}

} // namespace

const wxSize EditorArea::kMinSize(832, 580);

// Applies a layout read from a file to the panels; the monitor switch it
// holds is handed back to the caller, which owns it.
class EditorArea::LayoutTarget : public WindowLayoutTarget {
public:
    explicit LayoutTarget(EditorArea& area) : m_area(area) {}

    std::size_t PanelCount(PanelKind kind) const override
    {
        if (kind == PanelKind::Axis)
            return m_area.m_axisPanels.size();
        return m_area.ModulePanels(ListOf(kind)).size();
    }

    // The axis section's switch is the window's monitor switch.
    void SetMonitorState(PanelKind kind, int on) override
    {
        // Any non-zero switch becomes 1, so a stored 5 is handed back as 1. Switches of the module
        // sections are dropped.
        if (kind == PanelKind::Axis)
            m_monitor = on != 0 ? 1 : 0;
    }

    void SetPanelExpanded(PanelKind kind, std::size_t index, bool expanded) override
    {
        // The index is not checked here: it must be below what PanelCount returns for the same
        // kind.
        if (kind != PanelKind::Axis)
            m_area.ModulePanels(ListOf(kind))[index]->vSetExpanded(expanded, false);
    }

    void Relayout() override { m_area.Relayout(); }

    int Monitor() const { return m_monitor; }

private:
    EditorArea& m_area;
    // Stays -1 unless an axis switch is reported, which keeps "no switch in the layout" apart from
    // "switched off" (0).
    int m_monitor = -1;
};

// Three columns of panels, each panel in a plain wrapper panel of its own: axis
// monitors, Process modules, MIDI modules, from left to right. The area and
// the wrappers take the window's white, the colour around the painted panels.
// The toolkit paints that colour: an erase event, which nothing here handles,
// would cost a device context in every paint of a live value under them.
EditorArea::EditorArea(wxWindow* parent, Preset& preset, ThemeRegistry& theme, std::function<void()> relayout)
    : m_relayout(std::move(relayout))
{
    // With a 10 ms tick the 12 ms gap leaves the next tick 2 ms to arrive first. A gap of a tick
    // or less would let the pacer's timer repaint between two bursts of a running stream.
    static_assert(kLivePaintBurstGapMs > wxkdUSBConnection::kUsbTickMs,
                  "a stream's next burst of live values must come before the pacer's own repaint");
    // The parent window destroys this window and the panels below it, so the raw pointers kept
    // here are never deleted by the area.
    m_window = new wxkdIdleOnDemand<wxkdCachedDefaultAttributes<wxScrolledWindow>>(
        parent, ID_EDITOR_AREA, wxDefaultPosition, wxSize(800, 200), wxVSCROLL, "panel");
    m_window->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    // Must be set before the columns are built, because NewPanelWrapper copies this window's
    // colour into each wrapper.
    m_window->SetBackgroundColour(parent->GetBackgroundColour());
    // Nor does the area draw anything of its own: unhandled, its paint event
    // would make a device context for the scrolled window's empty drawing.
    m_window->Bind(wxEVT_PAINT, [](wxPaintEvent&) {});
    // A horizontal rate of 0 turns sideways scrolling off; vertically one scroll unit is 5 pixels,
    // so a virtual height of 1500 makes 300 units.
    m_window->SetScrollRate(0, 5);
    m_window->SetVirtualSize(800, 1500);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(BuildAxisColumn(preset, theme), 0, wxALL | wxEXPAND, kPanelBorder);
    columns->Add(BuildProcessColumn(preset, theme), 0, wxALL | wxEXPAND, kPanelBorder);
    columns->Add(BuildMidiColumn(preset, theme), 0, wxALL, kPanelBorder);
    // The window takes over the sizer and, with it, the three column sizers nested inside.
    m_window->SetSizer(columns);
}

// A wrapper lays its one panel out at the panel's best size, so a module
// panel takes its expanded or collapsed size at every relayout.
wxWindow* EditorArea::NewPanelWrapper(wxSizer* column, int flags)
{
    auto* wrapper = new wxkdCachedDefaultAttributes<wxPanel>(m_window, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                             wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    wrapper->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    wrapper->SetBackgroundColour(m_window->GetBackgroundColour());
    // The sizer starts empty: the caller adds the one panel through GetSizer() once it has created
    // it with this wrapper as its parent.
    wrapper->SetSizer(new wxBoxSizer(wxVERTICAL));
    column->Add(wrapper, 0, flags, kPanelBorder);
    return wrapper;
}

// All axis panels share one window id, so an axis is identified by its position in m_axisPanels
// and not by its id.
wxSizer* EditorArea::BuildAxisColumn(Preset& preset, ThemeRegistry& theme)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (std::size_t i = 0; i < preset.GetAxisCount(); ++i) {
        wxWindow* wrapper = NewPanelWrapper(column, wxALL | wxEXPAND);
        auto* panel = new wxGYpanel_axis;
        panel->Create(wrapper, ID_AXIS_PANEL, wxDefaultPosition, kAxisPanelSize, wxFULL_REPAINT_ON_RESIZE);
        panel->vSetup(preset.GetAxis(i), &theme);
        // The panel gets the address of a member of this object, so the area has to stay where it
        // is for as long as panels use the pacer.
        panel->SetPaintPacer(&m_livePaint);
        wrapper->GetSizer()->Add(panel);
        m_axisPanels.push_back(panel);
    }
    return column;
}

wxSizer* EditorArea::BuildProcessColumn(Preset& preset, ThemeRegistry& theme)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (std::size_t i = 0; i < preset.GetProcessCount(); ++i) {
        wxWindow* wrapper = NewPanelWrapper(column, wxALL | wxALIGN_CENTER_HORIZONTAL);
        auto* panel = new KDGYProcess_Panel(wrapper, preset.GetProcess(i), static_cast<int>(i), &theme);
        panel->SetPaintPacer(&m_livePaint);
        wrapper->GetSizer()->Add(panel);
        // Both vectors get the same panel in the same step. Were their order to differ, a module
        // index would reach one panel through ModulePanels and another through m_processPanels.
        m_processPanels.push_back(panel);
        m_processModulePanels.push_back(panel);
    }
    // Needs at least one Process record in the preset given to the constructor, since the index is
    // not checked.
    m_processPanels[0]->vSetExpanded(true, true);
    return column;
}

wxSizer* EditorArea::BuildMidiColumn(Preset& preset, ThemeRegistry& theme)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (std::size_t i = 0; i < preset.GetMidiCount(); ++i) {
        wxWindow* wrapper = NewPanelWrapper(column, wxALL | wxEXPAND);
        auto* panel = new KDGYMIDI_Panel(wrapper, preset.GetMidi(i), static_cast<int>(i), &theme);
        panel->SetPaintPacer(&m_livePaint);
        wrapper->GetSizer()->Add(panel);
        m_midiPanels.push_back(panel);
        m_midiModulePanels.push_back(panel);
    }
    m_midiPanels[0]->vSetExpanded(true, true);
    // Index 2 is the third panel, so the preset must bring at least three MIDI records when the
    // area is built.
    m_midiPanels[2]->vSetExpanded(true, true);
    return column;
}

// The panels hold pointers into the preset's lists, so they are bound again
// after anything that may have replaced or resized the lists.
void EditorArea::ShowPreset(Preset& preset)
{
    // Lists are only ever lengthened: a longer one keeps its extra records, which get no panel.
    // All padding is done before the first pointer is taken, because resizing a list may move its
    // records.
    if (preset.GetAxisCount() < kAxisCount)
        preset.SetAxisCount(kAxisCount);
    if (preset.GetProcessCount() < kProcessModuleCount)
        preset.SetProcessCount(kProcessModuleCount);
    if (preset.GetMidiCount() < kMidiModuleCount)
        preset.SetMidiCount(kMidiModuleCount);
    for (std::size_t i = 0; i < m_axisPanels.size(); ++i)
        m_axisPanels[i]->vSetAxis(preset.GetAxis(i));
    for (std::size_t i = 0; i < m_processPanels.size(); ++i)
        m_processPanels[i]->vSetModule(preset.GetProcess(i));
    for (std::size_t i = 0; i < m_midiPanels.size(); ++i)
        m_midiPanels[i]->vSetModule(preset.GetMidi(i));
    // Binding comes first, so that the controls are updated from the new records and not from the
    // old ones.
    for (const ModuleList list : {ModuleList::Process, ModuleList::Midi})
        for (KDGYModulePanel* panel : ModulePanels(list))
            panel->vUpdateControls();
}

void EditorArea::ShowModule(ModuleRef module)
{
    const std::vector<KDGYModulePanel*>& panels = ModulePanels(module.list);
    // An index without a panel is ignored.
    if (module.index >= panels.size())
        return;
    panels[module.index]->vUpdateControls();
    panels[module.index]->Refresh();
}

const std::vector<KDGYModulePanel*>& EditorArea::ModulePanels(ModuleList list) const
{
    return list == ModuleList::Process ? m_processModulePanels : m_midiModulePanels;
}

void EditorArea::ShowMonitoring(int streamKind, bool on)
{
    if (streamKind == kMonitorAxis) {
        for (wxGYpanel_axis* panel : m_axisPanels)
            panel->vSetMonitor(on);
        return;
    }
    // Any kind other than axis or Process ends up at the MIDI panels here, whereas ShowLiveValues
    // ignores a kind it does not know.
    for (KDGYModulePanel* panel : ModulePanels(streamKind == kMonitorProcess ? ModuleList::Process : ModuleList::Midi))
        panel->vSetMonitor(on);
}

// One value per panel of the stream's kind; a module panel shows the value
// only while its module is enabled.
void EditorArea::ShowLiveValues(const MonitorReport& report)
{
    if (report.kind == kMonitorAxis) {
        // The loop checks neither the values nor the panels itself; it relies on CountFor for a
        // count that fits both.
        const auto shown = static_cast<std::size_t>(report.CountFor(m_axisPanels.size()));
        for (std::size_t i = 0; i < shown; ++i)
            m_axisPanels[i]->vShowValue(report.values[i]);
        return;
    }
    // Without this test the choice below would take an unknown kind for MIDI.
    if (report.kind != kMonitorProcess && report.kind != kMonitorMidi)
        return;
    const std::vector<KDGYModulePanel*>& panels =
        ModulePanels(report.kind == kMonitorProcess ? ModuleList::Process : ModuleList::Midi);
    const auto shown = static_cast<std::size_t>(report.CountFor(panels.size()));
    for (std::size_t i = 0; i < shown; ++i)
        panels[i]->vShowLiveValue(report.values[i], true);
}

void EditorArea::EmptyGauges()
{
    for (wxGYpanel_axis* panel : m_axisPanels)
        panel->vShowValue(0);
    for (const ModuleList list : {ModuleList::Process, ModuleList::Midi})
        for (KDGYModulePanel* panel : ModulePanels(list))
            panel->vShowLiveValue(0, false);
}

bool EditorArea::IsAxisMonitored(std::size_t axis) const
{
    return axis < m_axisPanels.size() && m_axisPanels[axis]->IsMonitorActive();
}

int EditorArea::AxisValue(std::size_t axis) const
{
    // A result of 0 can mean a gauge at zero or an axis that has no panel.
    return axis < m_axisPanels.size() ? m_axisPanels[axis]->GetValue() : 0;
}

void EditorArea::ShowModuleInStep(ModuleRef module, bool inStep)
{
    const std::vector<KDGYModulePanel*>& panels = ModulePanels(module.list);
    if (module.index < panels.size())
        panels[module.index]->vShowReceiverStep(inStep);
}

// Clears every mark. ShowReadbackStep uses the same false for a module that was found to differ,
// so a cleared mark does not tell "unknown" from "different".
void EditorArea::ForgetReceiverStep()
{
    for (const ModuleList list : {ModuleList::Process, ModuleList::Midi})
        for (KDGYModulePanel* panel : ModulePanels(list))
            panel->vShowReceiverStep(false);
}

// Every module panel is marked one way or the other, so no mark from before the read survives; an
// empty list of differences puts all of them in step. Modules are matched by label text: the
// labels from DifferingModules must be spelled exactly as ProcessModuleLabel and MidiModuleLabel
// spell them, or a differing module would be shown as in step.
void EditorArea::ShowReadbackStep(const std::vector<FieldDifference>& differences)
{
    const std::vector<std::string> differing = DifferingModules(differences);
    const auto differs = [&differing](const std::string& label) {
        return std::find(differing.begin(), differing.end(), label) != differing.end();
    };
    for (std::size_t i = 0; i < m_processPanels.size(); ++i)
        m_processPanels[i]->vShowReceiverStep(!differs(ProcessModuleLabel(i)));
    for (std::size_t i = 0; i < m_midiPanels.size(); ++i)
        m_midiPanels[i]->vShowReceiverStep(!differs(MidiModuleLabel(i)));
}

std::set<std::pair<ModuleList, std::size_t>> EditorArea::ModulesInStep() const
{
    // The list is part of the key because Process and MIDI indexes both start at 0.
    std::set<std::pair<ModuleList, std::size_t>> modules;
    for (const ModuleList list : {ModuleList::Process, ModuleList::Midi}) {
        const std::vector<KDGYModulePanel*>& panels = ModulePanels(list);
        for (std::size_t i = 0; i < panels.size(); ++i)
            if (panels[i]->IsReceiverInStep())
                modules.insert({list, i});
    }
    return modules;
}

void EditorArea::CollapseModules()
{
    for (const ModuleList list : {ModuleList::Midi, ModuleList::Process})
        for (KDGYModulePanel* panel : ModulePanels(list))
            panel->vSetExpanded(false, false);
    // One relayout after the loops serves all the panels that changed size.
    Relayout();
}

// The panels of disabled modules keep their state.
void EditorArea::ExpandEnabledModules(const Preset& preset)
{
    for (std::size_t i = 0; i < m_midiPanels.size(); ++i) {
        const ModuleMidi* module = preset.GetMidi(i);
        // A record that is missing counts as disabled, so its panel is left as it is.
        if (module && module->GetEnabled())
            m_midiPanels[i]->vSetExpanded(true, false);
    }
    for (std::size_t i = 0; i < m_processPanels.size(); ++i) {
        const ModuleProcess* module = preset.GetProcess(i);
        if (module && module->GetEnabled())
            m_processPanels[i]->vSetExpanded(true, false);
    }
    Relayout();
}

// The flags follow panel order, 1 for expanded and 0 for collapsed: right after construction the
// MIDI flags begin 1, 0, 1. The monitor value comes from the caller, as the area does not store
// it.
WindowLayout EditorArea::CurrentLayout(int monitor) const
{
    const auto expandedFlags = [](const std::vector<KDGYModulePanel*>& panels) {
        std::vector<int> flags;
        for (const KDGYModulePanel* panel : panels)
            flags.push_back(panel->IsExpanded() ? 1 : 0);
        return flags;
    };
    return MakeWindowLayout(monitor, m_axisPanels.size(), expandedFlags(ModulePanels(ModuleList::Process)),
                            expandedFlags(ModulePanels(ModuleList::Midi)));
}

int EditorArea::ApplyLayout(const WindowLayout& layout)
{
    LayoutTarget target(*this);
    ApplyWindowLayout(layout, target);
    // Read only after the layout has been applied, since the callbacks made during that call are
    // what set it.
    return target.Monitor();
}
