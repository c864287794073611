#include "kdgyusb_frame.h"

#include "CKDGYDebugDialog.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "receiver_commands.h"
#include "receiver_reports.h"
#include "wxgypanel_axis.h"
#include "wxkdUSBConnection.h"
#include "wxkd_spin_ctrl.h"

#include <wx/scrolwin.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace {

// What the editor shows: a preset with fewer records is padded with defaults,
// records beyond these stay in the preset unseen.
constexpr std::size_t kShownAxes = 3;
constexpr std::size_t kShownProcesses = 6;
constexpr std::size_t kShownMidis = 10;

// The receiver holds these many modules; records beyond them stay in the
// preset but are never sent, as the receiver would refuse them anyway.
bool ReceiverHasModule(int kind, int index)
{
    const auto position = static_cast<std::size_t>(index);
    return index >= 0 && position < (kind == kModuleProcess ? kShownProcesses : kShownMidis);
}

} // namespace

void KDGYUSB_frame::vSetMonitorState(int kind, int on)
{
    Link().SetMonitor(kind, on != 0);
    const bool active = on != 0;
    if (kind == kMonitorAxis)
        for (wxGYpanel_axis* panel : m_axisPanels)
            panel->vSetMonitor(active);
    else if (kind == kMonitorProcess)
        for (KDGYProcess_Panel* panel : m_processPanels)
            panel->vSetMonitor(active);
    else if (kind == kMonitorMidi)
        for (KDGYMIDI_Panel* panel : m_midiPanels)
            panel->vSetMonitor(active);
}

void KDGYUSB_frame::vSetAllMonitorStates(int on)
{
    for (int kind : {kMonitorAxis, kMonitorProcess, kMonitorMidi})
        vSetMonitorState(kind, on);
}

void KDGYUSB_frame::vToggleMonitor()
{
    m_monitor = m_monitor == 0 ? 1 : 0;
    vSetAllMonitorStates(m_monitor);
    vUpdateMonitorTool();
}

// The device form of one module of the preset; false when the preset lacks it.
bool KDGYUSB_frame::bModuleForm(int kind, int index, DataVector& form) const
{
    if (index < 0)
        return false;
    const auto position = static_cast<std::size_t>(index);
    if (kind == kModuleProcess) {
        const ModuleProcess* process = m_preset.GetProcess(position);
        if (process)
            process->ToDataVector(form);
        return process != nullptr;
    }
    const ModuleMidi* midi = m_preset.GetMidi(position);
    if (midi)
        midi->ToDataVector(form);
    return midi != nullptr;
}

// Sends one module of the preset when a receiver is connected and has the
// module; true when the link took it. A send the full out-queue refused is
// tried again at the next tick rather than lost, and one made while no
// receiver is connected is owed to the receiver that comes back.
// A module that did not go out is no longer known to be on the receiver.
bool KDGYUSB_frame::bSendModule(int kind, int index)
{
    DataVector form;
    if (!ReceiverHasModule(kind, index) || !bModuleForm(kind, index, form)) {
        vShowModuleInStep(kind, index, false);
        return false;
    }
    if (!Link().IsConnected()) {
        vOweModule(kind, index);
        vShowModuleInStep(kind, index, false);
        return false;
    }
    const bool taken = Link().SendModule(kind, index, form);
    vShowModuleInStep(kind, index, taken);
    if (taken) {
        m_unsentModules.erase({kind, index});
        return true;
    }
    m_unsentModules.insert({kind, index});
    return false;
}

void KDGYUSB_frame::vShowModuleInStep(int kind, int index, bool inStep)
{
    const auto position = static_cast<std::size_t>(index);
    if (index < 0)
        return;
    if (kind == kModuleProcess && position < m_processPanels.size())
        m_processPanels[position]->vShowReceiverStep(inStep);
    else if (kind == kModuleMidi && position < m_midiPanels.size())
        m_midiPanels[position]->vShowReceiverStep(inStep);
}

void KDGYUSB_frame::vForgetReceiverStep()
{
    for (KDGYProcess_Panel* panel : m_processPanels)
        panel->vShowReceiverStep(false);
    for (KDGYMIDI_Panel* panel : m_midiPanels)
        panel->vShowReceiverStep(false);
}

void KDGYUSB_frame::vShowReadbackStep(const std::vector<FieldDifference>& differences)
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

// Sends one module of the preset with a log line that ends in whether the
// link took it; `logFormat` takes the index and the byte count.
void KDGYUSB_frame::vSendModuleLogged(int kind, int index, const wxString& logFormat)
{
    DataVector form;
    bModuleForm(kind, index, form);
    wxString line = wxString::Format(logFormat, index, static_cast<int>(form.size()));
    line += bSendModule(kind, index) ? "OK\n" : "FAILED\n";
    vLog(line);
}

// Axis records are never sent: the receiver has no settings for its inputs.
// Without a receiver every module is owed to the one that comes back.
void KDGYUSB_frame::vSendAllModules()
{
    const std::size_t processes = std::min(m_preset.GetProcessCount(), kShownProcesses);
    const std::size_t midis = std::min(m_preset.GetMidiCount(), kShownMidis);
    if (!Link().IsConnected()) {
        for (std::size_t i = 0; i < processes; ++i)
            vOweModule(kModuleProcess, static_cast<int>(i));
        for (std::size_t i = 0; i < midis; ++i)
            vOweModule(kModuleMidi, static_cast<int>(i));
        return;
    }
    vLog("Sending update for ALL modules\n");
    for (std::size_t i = 0; i < processes; ++i)
        vSendModuleLogged(kModuleProcess, static_cast<int>(i), "Process Send from Module %d (%d bytes)...");
    for (std::size_t i = 0; i < midis; ++i)
        vSendModuleLogged(kModuleMidi, static_cast<int>(i), " Midi Send from Module %d (%d bytes)...");
}

// The modules the out-queue refused go again, with what they hold now; a
// receiver that went away takes none of them, and the next connection is
// offered the whole preset anyway.
void KDGYUSB_frame::vRetryUnsentModules()
{
    if (!Link().IsConnected()) {
        m_unsentModules.clear();
        return;
    }
    const std::set<std::pair<int, int>> unsent = m_unsentModules;
    for (const auto& [kind, index] : unsent)
        if (bSendModule(kind, index))
            vLog(wxString::Format(" Module %d of kind %d sent again\n", index, kind));
}

// The panels hold pointers into the preset's lists, so they are bound again
// after anything that may have replaced or resized the lists.
void KDGYUSB_frame::vRefreshPanels()
{
    if (m_preset.GetAxisCount() < kShownAxes)
        m_preset.SetAxisCount(kShownAxes);
    for (std::size_t i = 0; i < m_axisPanels.size(); ++i) {
        m_axisPanels[i]->vSetAxis(m_preset.GetAxis(i));
        m_monitor = m_axisPanels[i]->IsMonitorActive() ? 1 : 0;
    }
    if (m_preset.GetProcessCount() < kShownProcesses)
        m_preset.SetProcessCount(kShownProcesses);
    for (std::size_t i = 0; i < m_processPanels.size(); ++i) {
        m_processPanels[i]->vSetModule(m_preset.GetProcess(i));
        m_processPanels[i]->vUpdateControls();
    }
    if (m_preset.GetMidiCount() < kShownMidis)
        m_preset.SetMidiCount(kShownMidis);
    for (std::size_t i = 0; i < m_midiPanels.size(); ++i) {
        m_midiPanels[i]->vSetModule(m_preset.GetMidi(i));
        m_midiPanels[i]->vUpdateControls();
    }
    vUpdateTitle();
    vUpdateMonitorTool();
}

// Solo and mute change what the receiver plays, not what the user made: the
// preset keeps the modified flag it had.
void KDGYUSB_frame::vSendMidiModules(const std::vector<MidiModuleSend>& sends)
{
    for (const MidiModuleSend& send : sends)
        if (bSendModule(kModuleMidi, send.index))
            vLog(send.logLine);
}

void KDGYUSB_frame::vSolo(bool on, int index)
{
    const int modified = m_preset.IsModified();
    if (on) {
        vLog(wxString::Format("Got Solo Enabled from Module %d.\n", index));
        vSendMidiModules(SoloOn(m_preset, index, m_soloIndex != -1, m_enabledBeforeSolo));
        m_soloIndex = index;
    } else {
        vLog(wxString::Format("Got Solo Disabled from Module %d.\n", index));
        vSendMidiModules(SoloOff(m_preset, m_enabledBeforeSolo));
        m_soloIndex = -1;
    }
    vRefreshPanels();
    Refresh();
    m_preset.SetModified(modified);
}

void KDGYUSB_frame::vMuteAll(bool on)
{
    const int modified = m_preset.IsModified();
    vSendMidiModules(MuteAll(m_preset, on, m_enabledBeforeMute));
    m_muted = on ? 1 : 0;
    vRefreshPanels();
    Refresh();
    m_preset.SetModified(modified);
}

void KDGYUSB_frame::vOnSoloEvent(wxCommandEvent& event)
{
    vSolo(event.GetEventType() == EVT_MIDI_SOLO_ON, event.GetInt());
}

void KDGYUSB_frame::vUnSolo()
{
    if (m_soloIndex != -1)
        vSolo(false, 0);
}

// A solo ends before everything is muted, so that unmuting later brings back
// the flags the user set rather than the solo's.
void KDGYUSB_frame::vToggleMute()
{
    if (GetToolBar()->GetToolState(ID_MUTE)) {
        vUnSolo();
        vMuteAll(true);
    } else {
        vMuteAll(false);
    }
}

// Every edit made in a panel is a step of the Edit menu, marks the preset as
// changed, shows it in the title and goes to a connected receiver at once, so
// that the musician hears the change while turning the knob.
void KDGYUSB_frame::vOnModuleChanged(wxCommandEvent& event)
{
    const int index = event.GetInt();
    if (event.GetEventType() == EVT_MIDI_MODULE_CHANGED) {
        vRecordModuleEdit({ModuleList::Midi, static_cast<std::size_t>(index)});
        vLog(wxString::Format(" Midi Send from module %d\n", index));
        bSendModule(kModuleMidi, index);
    } else if (event.GetEventType() == EVT_PROCESS_MODULE_CHANGED) {
        vRecordModuleEdit({ModuleList::Process, static_cast<std::size_t>(index)});
        vLog(wxString::Format(" Process send from module %d\n", index));
        bSendModule(kModuleProcess, index);
    } else {
        vCalibrate(index);
    }
}

// While a solo or a mute holds the MIDI modules' enabled flags, the flags in
// the preset are not the ones the user set.
void KDGYUSB_frame::vRecordModuleEdit(ModuleRef module)
{
    m_history.RecordModuleEdit(m_preset, module, EditHistory::Clock::now(), m_soloIndex != -1 || m_muted != 0);
    vAfterHistoryChange();
}

void KDGYUSB_frame::vRecordReplacedModules(const std::string& name)
{
    m_history.RecordReplacedModules(m_preset, name);
    vAfterHistoryChange();
}

// The preset is the saved one again when the steps lead back to it.
void KDGYUSB_frame::vAfterHistoryChange()
{
    m_preset.SetModified(m_history.IsAtSavedState() ? 0 : 1);
    vUpdateTitle();
    vUpdateEditMenu();
}

void KDGYUSB_frame::vStartHistory()
{
    m_history.Start(m_preset, m_preset.IsModified() == 0);
    vUpdateEditMenu();
}

// A solo or mute ends first, as before a save: the steps hold the enabled
// flags the user set, which the solo would otherwise bring back over them.
//
// A number typed into a spin control waits for a pause before it is taken;
// it is taken first, as the edit it is, so that the undo reverts it rather
// than an older step, and a later look at the hidden control cannot write it
// into the layout the undo brings back.
void KDGYUSB_frame::vUndoRedo(bool redo)
{
    if (auto* typing = dynamic_cast<wxKDSpinCtrl*>(wxWindow::FindFocus()))
        typing->TakePendingTypedValue();
    if (redo ? !m_history.CanRedo() : !m_history.CanUndo())
        return;
    vEndSoloAndMute();
    for (const ModuleRef& module : redo ? m_history.Redo(m_preset) : m_history.Undo(m_preset))
        vShowAndSendModule(module);
    vAfterHistoryChange();
    vKeepFocusOnScreen();
}

// An undo can hide the control that had the focus (its layout or its panel's
// body); the keys would go nowhere then, so the editor area takes the focus.
void KDGYUSB_frame::vKeepFocusOnScreen()
{
    for (wxWindow* window = wxWindow::FindFocus(); window && window != this; window = window->GetParent())
        if (!window->IsShown()) {
            m_editor->SetFocus();
            return;
        }
}

// An undone or redone module is shown and sent exactly like an edit.
void KDGYUSB_frame::vShowAndSendModule(ModuleRef module)
{
    const int index = static_cast<int>(module.index);
    if (module.list == ModuleList::Process) {
        if (module.index < m_processPanels.size()) {
            m_processPanels[module.index]->vUpdateControls();
            m_processPanels[module.index]->Refresh();
        }
        vLog(wxString::Format(" Process send from module %d\n", index));
        bSendModule(kModuleProcess, index);
        return;
    }
    if (module.index < m_midiPanels.size()) {
        m_midiPanels[module.index]->vUpdateControls();
        m_midiPanels[module.index]->Refresh();
    }
    vLog(wxString::Format(" Midi Send from module %d\n", index));
    bSendModule(kModuleMidi, index);
}

// "Center": the Process module takes the live value of the axis it listens to
// as its centre. Only a monitored axis has a live value; the module then goes
// to the receiver through its own module-changed event.
void KDGYUSB_frame::vCalibrate(int index)
{
    const auto position = static_cast<std::size_t>(index);
    ModuleProcess* process = index >= 0 ? m_preset.GetProcess(position) : nullptr;
    const int input = process ? process->GetInput() : -1;
    const auto axis = static_cast<std::size_t>(input);
    const bool monitored = input >= 0 && axis < m_axisPanels.size() && m_axisPanels[axis]->IsMonitorActive();
    if (!monitored || position >= m_processPanels.size()) {
        vLog(wxString::Format(" Can't calibrate process module %d.\n  Maybe the Axis Monitor is off...\n", index));
        return;
    }
    process->SetCalibration(m_axisPanels[axis]->GetValue());
    m_processPanels[position]->vUpdateControls();
    m_processPanels[position]->vNotifyModuleChanged();
    vLog(wxString::Format(" Calibration sent to Process Module %d\n", index));
}

// Live values go to the panels of their kind, one value per panel; a module
// panel shows the value only while its module is enabled.
void KDGYUSB_frame::vOnMonitorReport(const MonitorReport& monitor)
{
    if (monitor.kind == kMonitorAxis) {
        const auto shown = static_cast<std::size_t>(monitor.CountFor(m_axisPanels.size()));
        for (std::size_t i = 0; i < shown; ++i)
            m_axisPanels[i]->vShowValue(monitor.values[i]);
    } else if (monitor.kind == kMonitorProcess) {
        const auto shown = static_cast<std::size_t>(monitor.CountFor(m_processPanels.size()));
        for (std::size_t i = 0; i < shown; ++i)
            m_processPanels[i]->vShowValue(monitor.values[i], true, true);
    } else if (monitor.kind == kMonitorMidi) {
        const auto shown = static_cast<std::size_t>(monitor.CountFor(m_midiPanels.size()));
        for (std::size_t i = 0; i < shown; ++i)
            m_midiPanels[i]->vShowValue(monitor.values[i], true);
    }
}
