// What the MIDI module panel decides without a window: the mode a choice entry
// stands for and back, which message layout a mode shows, the defaults a new
// message type brings, whether the ramp time applies, and pitch-bend amounts
// shown in steps of 128.
#pragma once

#include "module_midi.h"

// The mode choice lists "Continuous", "Trig. Single", "Trig. Double".
// The module type of a choice entry, -1 for an entry outside the list.
int ModuleTypeOfModeChoice(int selection);
// The entry that shows a module type; an unknown type shows as "Continuous".
int ModeChoiceOfModuleType(int moduleType);

enum class MidiLayout { None, Trigger, Continuous };
MidiLayout LayoutOfModuleType(int moduleType);

// Pitch-bend amounts are 14 bits (0 to 16383) in the record; the controls show
// them in steps of 128, as 0 to 127.
int PitchBendShown(int amount);
int PitchBendAmount(int shown);

// A note trigger plays at once: only the other trigger messages ramp.
bool ShowsRampTime(int triggerType);

// Writes the start and end values that suit the module's trigger message type;
// an unknown type writes nothing.
void SetTriggerDefaults(ModuleMidi& module);
// Writes the range (and controller number) that suits the module's continuous
// message type; an unknown type writes nothing.
void SetContinuousDefaults(ModuleMidi& module);
