// What the receiver measures and computes while it streams: a hand moving the
// ring on three axes, the Process modules conditioning those axes, and the MIDI
// modules following their Process inputs, by the formulas gysim.h gives.
// Everything advances in radio frames of kFrameMs; values hold between frames.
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
