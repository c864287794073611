// The editor's new preset with its modules spread over every layout, among
// them the fields the receiver holds in its own way: the pitch-bend amounts
// in two halves (up to the largest), the speed, note values and velocities.
#pragma once

#include "new_preset.h"

inline Preset VariedPreset()
{
    Preset preset = MakeNewPreset();
    preset.GetProcess(0)->SetInput(-1);
    preset.GetProcess(1)->SetInvert(1);
    preset.GetProcess(2)->SetCalibration(200);
    preset.GetProcess(3)->SetInvert(1);
    preset.GetProcess(3)->SetCalibration(17);
    ModuleMidi& bend = *preset.GetMidi(1);
    bend.SetModuleType(MidiModuleType::TRIGGER_DOUBLE);
    bend.SetTriggerType(MidiTriggerType::PITCHBEND);
    bend.SetANumber(8192);
    bend.SetBNumber(16383);
    bend.SetSpeed(7);
    bend.SetDirection(1);
    ModuleMidi& note = *preset.GetMidi(2);
    note.SetModuleType(MidiModuleType::TRIGGER_SINGLE);
    note.SetTriggerType(MidiTriggerType::NOTE);
    note.SetANumber(60);
    note.SetAValue(1);
    note.SetAVelocity(100);
    ModuleMidi& range = *preset.GetMidi(3);
    range.SetContinuousType(MidiContinuousType::PITCHBEND);
    range.SetMin(100);
    range.SetMax(16000);
    preset.GetMidi(4)->SetChannel(15);
    preset.GetMidi(5)->SetContinuousType(MidiContinuousType::AFTERTOUCH);
    preset.GetMidi(5)->SetMax(90);
    ModuleMidi& twoVelocities = *preset.GetMidi(8);
    twoVelocities.SetModuleType(MidiModuleType::TRIGGER_SINGLE);
    twoVelocities.SetTriggerType(MidiTriggerType::NOTE);
    twoVelocities.SetANumber(64);
    twoVelocities.SetAVelocity(90);
    twoVelocities.SetBVelocity(33);
    preset.GetMidi(9)->SetChannel(12);
    return preset;
}
