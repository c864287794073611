/*
 * Turns tick counts, solo and mute requests and a name into values for the caller to act on;
 * nothing here sends anything itself. The counters and the saved enabled flags belong to the
 * caller and come in by reference, so successive calls must be handed the same ones. SoloOn and a
 * mute switched on fill a saved list from the preset; SoloOff and a mute switched off read it back
 * by module index.
 */
#include "receiver_commands.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSilentTicksBeforePing = 49;
constexpr int kSilentTicksBeforeDisconnect = 64;
constexpr int kTicksBetweenRefreshes = 99;

std::string Format(const char* pattern, int first, int second)
{
    // Output beyond 63 characters would be cut. The longest pattern here, the Enabled log line,
    // needs at most 56 even with two 11-character numbers.
    char text[64];
    std::snprintf(text, sizeof text, pattern, first, second);
    return text;
}

MidiModuleSend Send(int index, const char* pattern, int flag)
{
    return {index, Format(pattern, index, flag)};
}

// The saved flag of module `index`, or its current one when nothing was saved
// for it (a preset with more MIDI modules than at the time of saving).
int SavedOr(const std::vector<int>& saved, std::size_t index, int current)
{
    return index < saved.size() ? saved[index] : current;
}

void SaveEnabledFlags(const Preset& preset, std::vector<int>& saved)
{
    // The list only grows: with 5 flags saved and 3 modules now, entries 3 and 4 keep their older
    // values.
    saved.resize(std::max(saved.size(), preset.GetMidiCount()));
    for (std::size_t i = 0; i < preset.GetMidiCount(); ++i)
        saved[i] = preset.GetMidi(i)->GetEnabled();
}

} // namespace

KeepAliveStep NextKeepAliveStep(int& noResponseCount)
{
    // `silent` is the count before this tick: 48 still waits, 49 to 63 ping, and 64 disconnects.
    // The count keeps rising after that, so further calls also answer Disconnect until the caller
    // resets it.
    const int silent = noResponseCount++;
    if (silent < kSilentTicksBeforePing)
        return KeepAliveStep::Wait;
    if (silent + 1 > kSilentTicksBeforeDisconnect)
        return KeepAliveStep::Disconnect;
    return KeepAliveStep::Ping;
}

bool PeriodicRefreshDue(int& tickCount)
{
    if (tickCount++ < kTicksBetweenRefreshes)
        return false;
    tickCount = 0;
    return true;
}

std::vector<MidiModuleSend> SoloOn(Preset& preset, int index, bool soloActive,
                                   std::vector<int>& enabledBeforeSolo)
{
    if (!soloActive)
        SaveEnabledFlags(preset, enabledBeforeSolo);
    std::vector<MidiModuleSend> sends;
    for (std::size_t i = 0; i < preset.GetMidiCount(); ++i) {
        // An `index` that matches no module leaves all of them disabled and unsoloed.
        const int soloed = static_cast<int>(i) == index ? 1 : 0;
        ModuleMidi* midi = preset.GetMidi(i);
        midi->SetEnabled(soloed);
        midi->SetSolo(soloed);
        sends.push_back(Send(static_cast<int>(i), " Midi Send from module %d, Solo=%d\n", soloed));
    }
    return sends;
}

std::vector<MidiModuleSend> SoloOff(Preset& preset, const std::vector<int>& enabledBeforeSolo)
{
    std::vector<MidiModuleSend> sends;
    for (std::size_t i = 0; i < preset.GetMidiCount(); ++i) {
        ModuleMidi* midi = preset.GetMidi(i);
        midi->SetEnabled(SavedOr(enabledBeforeSolo, i, midi->GetEnabled()));
        midi->SetSolo(0);
        sends.push_back(
            Send(static_cast<int>(i), " Midi Send from module %d, Enabled=%d\n", midi->GetEnabled()));
    }
    return sends;
}

std::vector<MidiModuleSend> MuteAll(Preset& preset, bool on, std::vector<int>& enabledBeforeMute)
{
    if (on)
        SaveEnabledFlags(preset, enabledBeforeMute);
    std::vector<MidiModuleSend> sends;
    for (std::size_t i = 0; i < preset.GetMidiCount(); ++i) {
        ModuleMidi* midi = preset.GetMidi(i);
        // With flags {1, 0} saved and three modules, unmuting sets 1 and 0, and the third keeps
        // its current flag.
        midi->SetEnabled(on ? 0 : SavedOr(enabledBeforeMute, i, midi->GetEnabled()));
        midi->SetSolo(0);
        sends.push_back(Send(static_cast<int>(i), " Midi Send from module %d, Muted=%d\n", on));
    }
    return sends;
}

std::vector<std::string> BurnSlotChoices()
{
    std::vector<std::string> choices;
    for (int slot = 1; slot <= kPresetSlotCount; ++slot)
        choices.push_back(Format("Slot %d - MIDI PC %d", slot, slot));
    return choices;
}

ReportBytes RenameData(const std::string& name)
{
    // The limit counts bytes, not characters; a shorter name goes out without padding or
    // terminator.
    const std::size_t kept = std::min(name.size(), kReceiverNameLength);
    return ReportBytes(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(kept));
}
