// How many inputs and modules a receiver runs, and so how many panels the
// editor shows. A preset file may hold more records; those beyond stay in the
// preset, unseen and never sent.
#pragma once

#include <cstddef>

constexpr std::size_t kAxisCount = 3;
constexpr std::size_t kProcessModuleCount = 6;
constexpr std::size_t kMidiModuleCount = 10;
constexpr std::size_t kReceiverModuleCount = kProcessModuleCount + kMidiModuleCount;
