/*
 * Builds the starting preset and its window layout from the same three counts, so panels and
 * modules stay in step. The preset's lists are sized first and then filled in place through record
 * pointers.
 */
#include "new_preset.h"

#include <string>

namespace {

constexpr int kAxes = 3;
constexpr int kProcesses = 6;
constexpr int kMidis = 10;

void NameAxes(Preset& preset)
{
    const char letters[kAxes] = {'X', 'Y', 'Z'};
    for (int k = 0; k < kAxes; ++k)
        preset.GetAxis(k)->SetName(std::string("Axis ") + letters[k]);
}

void SetUpProcesses(Preset& preset)
{
    for (int k = 0; k < kProcesses; ++k) {
        ModuleProcess& process = *preset.GetProcess(k);
        process.SetName("Process " + std::to_string(k + 1));
        // Inputs count from 0, so 1 is the second axis, the one named Axis Y above.
        process.SetInput(1);
        process.SetSmooth(5);
        process.SetDepth(4);
    }
}

void SetUpMidis(Preset& preset)
{
    for (int k = 0; k < kMidis; ++k) {
        ModuleMidi& midi = *preset.GetMidi(k);
        midi.SetName("MIDI " + std::to_string(k + 1));
        midi.SetInputProcess(0);
        midi.SetChannel(0);
        midi.SetModuleType(MidiModuleType::CONTINUOUS);
        midi.SetContinuousType(MidiContinuousType::CONTROLLER);
        // A new module's maximum is 0, which would leave the range empty without this.
        midi.SetMax(127);
        midi.SetMin(0);
        midi.SetControlNumber(0);
    }
}

} // namespace

Preset MakeNewPreset()
{
    Preset preset;
    preset.SetName("my frist GY preset");
    // The counts must be set before the helpers run: they dereference the record pointers
    // unchecked, and these are null beyond a list's size.
    preset.SetAxisCount(kAxes);
    preset.SetProcessCount(kProcesses);
    preset.SetMidiCount(kMidis);
    NameAxes(preset);
    SetUpProcesses(preset);
    SetUpMidis(preset);
    return preset;
}

WindowLayout MakeNewPresetLayout()
{
    std::vector<int> processExpanded(kProcesses, 0);
    std::vector<int> midiExpanded(kMidis, 0);
    processExpanded[0] = 1;
    midiExpanded[0] = 1;
    midiExpanded[2] = 1;
    return MakeWindowLayout(1, kAxes, processExpanded, midiExpanded);
}
