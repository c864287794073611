#include "module_sync.h"

#include "module_counts.h"
#include "preset_document.h"
#include "receiver_commands.h"
#include "usb_link.h"

#include <cstdio>

namespace {

int LinkKindOf(ModuleList list)
{
    return list == ModuleList::Process ? kModuleProcess : kModuleMidi;
}

// The receiver holds these many modules; records beyond them stay in the
// preset but are never sent, as the receiver would refuse them anyway.
bool ReceiverHasModule(ModuleRef module)
{
    return module.index < (module.list == ModuleList::Process ? kProcessModuleCount : kMidiModuleCount);
}

std::pair<ModuleList, std::size_t> Key(ModuleRef module)
{
    return {module.list, module.index};
}

} // namespace

ModuleSync::ModuleSync(UsbLink& link, PresetDocument& document, ModuleSyncView& view)
    : m_link(link), m_document(document), m_view(view), m_enabledBeforeSolo(kMidiModuleCount, 0),
      m_enabledBeforeMute(kMidiModuleCount, 0)
{
}

// The device form of one module of the preset; false when the preset lacks it.
bool ModuleSync::ModuleForm(ModuleRef module, std::vector<unsigned char>& form) const
{
    const Preset& preset = m_document.GetPreset();
    if (module.list == ModuleList::Process) {
        const ModuleProcess* process = preset.GetProcess(module.index);
        if (process)
            process->ToDataVector(form);
        return process != nullptr;
    }
    const ModuleMidi* midi = preset.GetMidi(module.index);
    if (midi)
        midi->ToDataVector(form);
    return midi != nullptr;
}

// A module that did not go out is no longer known to be on the receiver.
bool ModuleSync::SendModule(ModuleRef module)
{
    DataVector form;
    if (!ReceiverHasModule(module) || !ModuleForm(module, form)) {
        m_view.ShowModuleInStep(module, false);
        return false;
    }
    if (!m_link.IsConnected()) {
        OweModule(module);
        m_view.ShowModuleInStep(module, false);
        return false;
    }
    const bool taken = m_link.SendModule(LinkKindOf(module.list), static_cast<int>(module.index), form);
    m_view.ShowModuleInStep(module, taken);
    if (taken)
        m_refusedSends.erase(Key(module));
    else
        m_refusedSends.insert(Key(module));
    return taken;
}

// `logFormat` takes the index and the byte count; the line ends in whether
// the link took the module.
void ModuleSync::SendLogged(ModuleRef module, const char* logFormat)
{
    DataVector form;
    ModuleForm(module, form);
    wxString line = wxString::Format(logFormat, static_cast<int>(module.index), static_cast<int>(form.size()));
    line += SendModule(module) ? "OK\n" : "FAILED\n";
    m_view.Log(line);
}

// Axis records are never sent: the receiver has no settings for its inputs.
// Without a receiver every module is owed to the one that comes back.
void ModuleSync::SendAllModules()
{
    const Preset& preset = m_document.GetPreset();
    const std::size_t processes = std::min(preset.GetProcessCount(), kProcessModuleCount);
    const std::size_t midis = std::min(preset.GetMidiCount(), kMidiModuleCount);
    if (!m_link.IsConnected()) {
        for (std::size_t i = 0; i < processes; ++i)
            OweModule({ModuleList::Process, i});
        for (std::size_t i = 0; i < midis; ++i)
            OweModule({ModuleList::Midi, i});
        return;
    }
    m_view.Log("Sending update for ALL modules\n");
    for (std::size_t i = 0; i < processes; ++i)
        SendLogged({ModuleList::Process, i}, "Process Send from Module %d (%d bytes)...");
    for (std::size_t i = 0; i < midis; ++i)
        SendLogged({ModuleList::Midi, i}, " Midi Send from Module %d (%d bytes)...");
}

// The modules go again with what they hold now; a receiver that went away
// takes none of them: they are owed to it instead.
void ModuleSync::RetrySendsRefused()
{
    if (!m_link.IsConnected()) {
        m_refusedSends.clear();
        return;
    }
    const auto refused = m_refusedSends;
    for (const auto& [list, index] : refused)
        if (SendModule({list, index}))
            m_view.Log(wxString::Format(" Module %d of kind %d sent again\n", static_cast<int>(index), LinkKindOf(list)));
}

void ModuleSync::SetStreams(bool on)
{
    for (int kind : {kMonitorAxis, kMonitorProcess, kMonitorMidi}) {
        m_link.SetMonitor(kind, on);
        m_view.ShowMonitoring(kind, on);
    }
}

void ModuleSync::SetMonitoring(bool on)
{
    m_monitor = on;
    SetStreams(on);
}

void ModuleSync::ResendMonitoring()
{
    SetStreams(m_monitor);
}

void ModuleSync::PauseMonitoring()
{
    SetStreams(false);
}

// Solo and mute change what the receiver plays, not what the user made: the
// preset keeps the modified flag it had.
void ModuleSync::SendMidiModules(const std::vector<MidiModuleSend>& sends)
{
    for (const MidiModuleSend& send : sends)
        if (SendModule({ModuleList::Midi, static_cast<std::size_t>(send.index)}))
            m_view.Log(send.logLine);
}

void ModuleSync::Solo(bool on, int index)
{
    Preset& preset = m_document.GetPreset();
    const int modified = preset.IsModified();
    if (on) {
        m_view.Log(wxString::Format("Got Solo Enabled from Module %d.\n", index));
        SendMidiModules(SoloOn(preset, index, m_soloIndex != -1, m_enabledBeforeSolo));
        m_soloIndex = index;
    } else {
        m_view.Log(wxString::Format("Got Solo Disabled from Module %d.\n", index));
        SendMidiModules(SoloOff(preset, m_enabledBeforeSolo));
        m_soloIndex = -1;
    }
    preset.SetModified(modified);
    m_view.ShowModules();
}

void ModuleSync::EndSolo()
{
    if (m_soloIndex != -1)
        Solo(false, 0);
}

// A solo ends before everything is muted, so that unmuting later brings back
// the flags the user set rather than the solo's.
void ModuleSync::Mute(bool on)
{
    if (on)
        EndSolo();
    Preset& preset = m_document.GetPreset();
    const int modified = preset.IsModified();
    SendMidiModules(MuteAll(preset, on, m_enabledBeforeMute));
    m_muted = on;
    preset.SetModified(modified);
    m_view.ShowModules();
}

void ModuleSync::EndSoloAndMute()
{
    EndSolo();
    if (m_muted)
        Mute(false);
}

void ModuleSync::ForgetSoloAndMute()
{
    m_soloIndex = -1;
    m_muted = false;
}

// A module edited while no receiver was connected is owed to the receiver
// the window last talked to.
void ModuleSync::OweModule(ModuleRef module)
{
    if (!m_owedKey.empty())
        m_owedModules.insert(Key(module));
}

// A receiver that went away and comes back has restarted, or missed what was
// sent meanwhile: the modules it held as shown are owed to it.
void ModuleSync::OweModulesInStep()
{
    if (m_stepKey.empty())
        return;
    if (m_owedKey != m_stepKey) {
        m_owedModules.clear();
        m_owedKey = m_stepKey;
    }
    for (const auto& module : m_view.ModulesInStep())
        m_owedModules.insert(module);
}

void ModuleSync::ReceiverLeft()
{
    OweModulesInStep();
    m_view.ForgetReceiverStep();
}

void ModuleSync::ReceiverConnected(const std::string& key)
{
    if (m_stepKey != key) {
        OweModulesInStep();
        m_view.ForgetReceiverStep();
        m_stepKey = key;
    }
    const auto owed = m_owedKey == key ? m_owedModules : decltype(m_owedModules)();
    m_owedModules.clear();
    m_owedKey.clear();
    if (owed.empty())
        return;
    std::printf("*Sending %d modules the receiver missed while it was away\n", static_cast<int>(owed.size()));
    for (const auto& [list, index] : owed)
        SendModule({list, index});
}

int ModuleSync::ModulesInStep() const
{
    return static_cast<int>(m_view.ModulesInStep().size());
}
