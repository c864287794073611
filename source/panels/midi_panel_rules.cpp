/*
 * These functions keep no state of their own; they work on plain numbers or on the module passed
 * in. One table serves both directions between mode choice and module type, so the two cannot
 * drift apart. The defaults functions read the message type already stored in the module, so that
 * type must be set before they are called.
 */
#include "midi_panel_rules.h"

#include <iterator>

namespace {

constexpr int kPitchBendStep = 128;
constexpr int kPitchBendTop = 16383;

// The order must be that of the entries in the mode choice, because the index is the selection.
constexpr int kModeChoiceTypes[] = {MidiModuleType::CONTINUOUS, MidiModuleType::TRIGGER_SINGLE,
                                    MidiModuleType::TRIGGER_DOUBLE};

}

int ModuleTypeOfModeChoice(int selection)
{
    if (selection < 0 || selection >= static_cast<int>(std::size(kModeChoiceTypes)))
        return -1;
    return kModeChoiceTypes[selection];
}

int ModeChoiceOfModuleType(int moduleType)
{
    for (int entry = 0; entry < static_cast<int>(std::size(kModeChoiceTypes)); ++entry)
        if (kModeChoiceTypes[entry] == moduleType)
            return entry;
    // Entry 0 is "Continuous", yet LayoutOfModuleType answers None for the same unknown type.
    return 0;
}

MidiLayout LayoutOfModuleType(int moduleType)
{
    switch (moduleType) {
    case MidiModuleType::TRIGGER_SINGLE:
    case MidiModuleType::TRIGGER_DOUBLE:
        return MidiLayout::Trigger;
    case MidiModuleType::CONTINUOUS:
        return MidiLayout::Continuous;
    default:
        return MidiLayout::None;
    }
}

int PitchBendShown(int amount)
{
    // Integer division drops the remainder: 8192 shows as 64 and returns as 8192, but 16383 shows
    // as 127 and returns as 127 * 128 = 16256.
    return amount / kPitchBendStep;
}

int PitchBendAmount(int shown)
{
    return shown * kPitchBendStep;
}

bool ShowsRampTime(int triggerType)
{
    return triggerType != MidiTriggerType::NOTE;
}

void SetTriggerDefaults(ModuleMidi& module)
{
    switch (module.GetTriggerType()) {
    case MidiTriggerType::CONTROLLER:
        module.SetANumber(7);
        module.SetAValue(0);
        module.SetBNumber(7);
        module.SetBValue(100);
        break;
    // The amounts go into the number fields here; values and velocities keep what they held.
    case MidiTriggerType::PITCHBEND:
        module.SetANumber(0);
        module.SetBNumber(kPitchBendTop);
        break;
    case MidiTriggerType::AFTERTOUCH:
        module.SetANumber(0);
        module.SetBNumber(127);
        break;
    // Both ends use note 60 at velocity 100 and differ only in the value, 1 against 0.
    case MidiTriggerType::NOTE:
        module.SetANumber(60);
        module.SetAValue(1);
        module.SetAVelocity(100);
        module.SetBNumber(60);
        module.SetBValue(0);
        module.SetBVelocity(100);
        break;
    default:
        break;
    }
}

void SetContinuousDefaults(ModuleMidi& module)
{
    switch (module.GetContinuousType()) {
    case MidiContinuousType::CONTROLLER:
        module.SetControlNumber(0);
        module.SetMax(127);
        module.SetMin(0);
        break;
    case MidiContinuousType::PITCHBEND:
        module.SetMax(kPitchBendTop);
        module.SetMin(0);
        break;
    case MidiContinuousType::AFTERTOUCH:
        module.SetMax(127);
        module.SetMin(0);
        break;
    default:
        break;
    }
}
