// Presets as the files the editor and gyusb-tool write, and the longest
// preset the file format can describe.
#pragma once

#include "preset.h"
#include "preset_file.h"

#include <optional>
#include <sstream>
#include <string>

inline std::string PresetFileBytes(const Preset& preset, const std::optional<WindowLayout>& layout)
{
    std::ostringstream out;
    WritePresetFile(out, {preset, layout});
    return out.str();
}

// Every count 255, every name 255 bytes of `nameByte`, every MIDI module of
// the longest kind (a two-part note trigger). A control character as
// `nameByte` also gives the longest JSON, where each one is escaped.
inline Preset LongestPreset(char nameByte)
{
    Preset preset;
    const std::string name(255, nameByte);
    preset.SetName(name);
    preset.SetAxisCount(255);
    preset.SetProcessCount(255);
    preset.SetMidiCount(255);
    for (std::size_t k = 0; k < 255; ++k) {
        preset.GetAxis(k)->SetName(name);
        preset.GetProcess(k)->SetName(name);
        ModuleMidi& midi = *preset.GetMidi(k);
        midi.SetName(name);
        midi.SetModuleType(MidiModuleType::TRIGGER_DOUBLE);
        midi.SetTriggerType(MidiTriggerType::NOTE);
    }
    return preset;
}
