// What the receiver plays of the preset being edited: every module goes to a
// connected receiver as it is edited, undone, redone or loaded; solo and mute
// change what it plays without changing what the user made; the monitor
// streams follow one switch; a module the link's full queue refused goes
// again at the next tick; and a receiver that was away gets, when it comes
// back, the modules it held as shown and every edit made meanwhile.
//
// The panels' marks tell which modules the receiver is known to hold as shown;
// the sync keeps them true through the view it is given.
#pragma once

#include "edit_history.h"

#include <wx/string.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

class PresetDocument;
class UsbLink;
struct MidiModuleSend;

// What the sync needs of the window that shows the modules.
class ModuleSyncView {
public:
    using Modules = std::set<std::pair<ModuleList, std::size_t>>;

    virtual ~ModuleSyncView() = default;
    // The mark of one module: whether the receiver is known to hold it as shown.
    virtual void ShowModuleInStep(ModuleRef module, bool inStep) = 0;
    virtual Modules ModulesInStep() const = 0;
    virtual void ForgetReceiverStep() = 0;
    // The gauges of one monitor stream (1 axis, 2 Process, 3 MIDI) coloured or greyed.
    virtual void ShowMonitoring(int streamKind, bool on) = 0;
    // Every module again: solo and mute changed the enabled flags.
    virtual void ShowModules() = 0;
    // One line of the module traffic log.
    virtual void Log(const wxString& line) = 0;
};

class ModuleSync {
public:
    ModuleSync(UsbLink& link, PresetDocument& document, ModuleSyncView& view);

    // Sends one module of the preset to a connected receiver; true when the
    // link took it. Without a receiver the module is owed to the one that
    // comes back; a send the full queue refused goes again at the next tick.
    bool SendModule(ModuleRef module);
    // Every Process and MIDI module the receiver has, each with a log line.
    void SendAllModules();
    // At every tick: the modules the full queue refused go again.
    void RetrySendsRefused();

    // The monitor switch: on, the receiver streams all three kinds.
    bool IsMonitoring() const { return m_monitor; }
    void SetMonitoring(bool on);
    // Tells a receiver the switch again (a new connection starts without streams).
    void ResendMonitoring();
    // Stops the streams for a while (a burn) without changing the switch.
    void PauseMonitoring();

    // Solo of MIDI module `index` on, or off; the preset keeps its modified state.
    void Solo(bool on, int index);
    void EndSolo();
    int SoloIndex() const { return m_soloIndex; }
    // Mutes every MIDI module (ending a solo first), or gives them back the
    // enabled flags they had.
    void Mute(bool on);
    bool IsMuted() const { return m_muted; }
    // Ends solo and mute, sending the flags the user set: a file and an undo
    // step keep those, not the solo's.
    void EndSoloAndMute();
    // A loaded preset brings its own enabled flags: a solo or mute running,
    // and the flags it saved, belonged to the preset replaced.
    void ForgetSoloAndMute();
    // While a solo or mute holds the MIDI modules' enabled flags, those in the
    // preset are not the ones the user set.
    bool HoldsEnabledFlags() const { return m_soloIndex != -1 || m_muted; }

    // The connection ended: the modules the receiver held as shown are owed
    // to it, and the marks are forgotten.
    void ReceiverLeft();
    // A connection to the receiver with `key` began: the marks told about the
    // receiver before; a receiver that comes back gets what it is owed.
    // Another receiver gets nothing unasked: it plays its own preset.
    void ReceiverConnected(const std::string& key);
    // How many modules the connected receiver is known to hold as shown.
    int ModulesInStep() const;

private:
    bool ModuleForm(ModuleRef module, std::vector<unsigned char>& form) const;
    void SendLogged(ModuleRef module, const char* logFormat);
    void SendMidiModules(const std::vector<MidiModuleSend>& sends);
    void SetStreams(bool on);
    void OweModule(ModuleRef module);
    void OweModulesInStep();

    UsbLink& m_link;
    PresetDocument& m_document;
    ModuleSyncView& m_view;
    bool m_monitor = true;
    int m_soloIndex = -1;
    bool m_muted = false;
    // Enabled flags of the MIDI modules when the solo began and when Mute was
    // switched on; they grow with a preset that holds more MIDI modules.
    std::vector<int> m_enabledBeforeSolo;
    std::vector<int> m_enabledBeforeMute;
    std::set<std::pair<ModuleList, std::size_t>> m_refusedSends;
    // The receiver the marks tell about; the receiver owed modules, and those modules.
    std::string m_stepKey;
    std::string m_owedKey;
    std::set<std::pair<ModuleList, std::size_t>> m_owedModules;
};
