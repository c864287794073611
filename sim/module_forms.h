// The module byte forms as the receiver sees them: it takes modules in the
// editor's layout (0xC2) and hands them back in its own layout (0xC3), which
// differs in the trigger speed (stored plus one) and in the pitch-bend amounts
// (two 7-bit halves, low half first, instead of a high and a low byte).
#pragma once

#include "gysim.h"

#include <cstddef>
#include <cstdint>

namespace gysim {

// `bytes` points at the module's byte form, `length` bytes of it are valid;
// bytes past the end read as zero.
ProcessModule DecodeProcess(const std::uint8_t* bytes, std::size_t length);
MidiModule DecodeMidi(const std::uint8_t* bytes, std::size_t length);

// Write the receiver's layout into `out`, which has room for `room` bytes; the
// caller zero-fills it beforehand.
void EncodeProcess(const ProcessModule& module, std::uint8_t* out, std::size_t room);
void EncodeMidi(const MidiModule& module, std::uint8_t* out, std::size_t room);

} // namespace gysim
