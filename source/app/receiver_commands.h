// The main window's decisions about what it sends the receiver, and when,
// that need no window: the keep-alive count, the periodic list refresh, solo
// and mute of the MIDI modules, the burn slots and label, the new name.
#pragma once

#include "preset.h"
#include "preset_burn.h"
#include "usb_link.h"

#include <string>
#include <vector>

// What one tick does for a connected receiver that has not answered lately.
enum class KeepAliveStep { Wait, Ping, Disconnect };

// Counts one more silent tick in `noResponseCount`. The first 49 silent ticks
// wait, the next 15 ping, and the 65th gives the receiver up (about 13 s of
// silence at 200 ms a tick); an alive answer resets the count to 0.
KeepAliveStep NextKeepAliveStep(int& noResponseCount);

// Counts one more tick in `tickCount`; true every 100th tick (about 20 s),
// when the receiver list is refreshed, and the count starts again.
bool PeriodicRefreshDue(int& tickCount);

// One MIDI module to send after a solo or mute change, with its log line.
struct MidiModuleSend {
    int index = 0;
    std::string logLine;
};

// Solo on module `index`: it alone is enabled and soloed. The enabled flags
// are saved first only when no solo was active, so soloing another module
// keeps the flags the first solo saved. Every MIDI module is to be sent.
std::vector<MidiModuleSend> SoloOn(Preset& preset, int index, bool soloActive,
                                   std::vector<int>& enabledBeforeSolo);
// Ends a solo: the saved enabled flags come back and no module is soloed.
std::vector<MidiModuleSend> SoloOff(Preset& preset, const std::vector<int>& enabledBeforeSolo);
// Mute on saves the enabled flags and disables every MIDI module; mute off
// puts the saved flags back. Both clear every solo flag.
std::vector<MidiModuleSend> MuteAll(Preset& preset, bool on, std::vector<int>& enabledBeforeMute);

// Memory slots of the receiver; the user picks slot n (1 to 128), which is
// also the MIDI program change that recalls it, and the wire carries n - 1.
constexpr int kPresetSlotCount = 128;

// "Slot n - MIDI PC n" for n = 1 to 128.
std::vector<std::string> BurnSlotChoices();


// The longest name the receiver keeps.
constexpr std::size_t kReceiverNameLength = 32;

// The bytes of a new receiver name: the first 32 of the narrow text.
ReportBytes RenameData(const std::string& name);
