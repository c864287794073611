// What the receiver measures and computes while it streams: a hand moving the
// ring on three axes, the Process modules conditioning those axes, and the MIDI
// modules following their Process inputs. Everything advances in radio frames
// of kFrameMs; values hold between frames.
//
// Axis: 128 plus a slow and a faster sine per axis (periods of seconds) plus a
// noise of at most 1.5 per frame, rounded and clamped to 0..255.
// Process output: 0 when the module is off or has no valid axis. Otherwise the
// axis value x, turned to 255 - x when inverted, is smoothed per frame by
// y += (x - y) / (1 + smooth), then 128 + (y - calibration) * (1 + depth / 8),
// rounded and clamped to 0..255.
// MIDI output (0..127): 0 when the module is off or its Process input is
// missing or off. Continuous: min + (max - min) * p / 255 of its Process output
// p, clamped to 0..127 (pitch-bend: to 0..16383, then its upper 7 bits).
// Trigger: 127 while p is at or above the threshold (direction 0) or at or
// below it (any other direction), else 0.
#pragma once

#include "gysim.h"

#include <array>
#include <cstdint>

namespace gysim {

class HandMotion {
 public:
  explicit HandMotion(std::uint64_t seed);
  int AxisAt(int axis, std::int64_t frame) const;
  std::array<int, kAxes> AxesAt(std::int64_t frame) const;

 private:
  std::uint64_t seed_;
  std::array<double, kAxes> slowPhase_{};
  std::array<double, kAxes> fastPhase_{};
};

// Process and MIDI outputs of a running preset, with the smoothing state that
// carries from frame to frame.
class ModuleOutputs {
 public:
  // Moves the smoothing up to `frame` and returns the outputs there.
  void AdvanceTo(std::int64_t frame, const HandMotion& hand, const Preset& preset);
  const std::array<int, kProcessModules>& Process() const { return process_; }
  std::array<int, kMidiModules> Midi(const Preset& preset) const;

 private:
  void Step(const std::array<int, kAxes>& axes, const Preset& preset);

  std::int64_t frame_ = -1;
  std::array<double, kProcessModules> smoothed_{};
  std::array<bool, kProcessModules> running_{};
  std::array<int, kProcessModules> process_{};
};

std::int64_t FrameAt(std::int64_t microseconds);

} // namespace gysim
