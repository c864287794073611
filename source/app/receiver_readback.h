// What the main window says after reading the preset back from the receiver,
// decided without a window.
#pragma once

#include "preset_compare.h"

#include <string>
#include <vector>

// "The receiver matches the editor" when nothing differs; otherwise the
// modules that differ and, under each, its differing fields in words ("MIDI 3:
// channel 2 on the receiver, 5 in the editor"), and the question what to do.
std::string ReadbackResultText(const std::vector<FieldDifference>& differences);

// The ways out of a read that found differences, in the order of the choice.
// The first is chosen unless the user picks another, so it is the one that
// replaces nothing.
enum class ReadbackChoice { SaveReceivers = 0, SendEditors = 1, TakeReceivers = 2 };
std::vector<std::string> ReadbackChoices();

// The error box of a read that did not complete, naming its reason.
std::string ReadbackFailureText(const std::string& problem);
