/*
 * Computes simulated hand movement and what a preset makes of it, frame by frame. Axis values
 * depend on nothing but seed, axis and frame, so frames can be asked for in any order. The Process
 * stage carries its smoothing from one frame to the next and must be stepped forward to the wanted
 * frame. MIDI values are derived on request from the latest Process outputs and keep no state.
 */
#include "hand_motion.h"

#include <algorithm>
#include <cmath>

namespace gysim {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kCentre = 128.0;
constexpr double kSlowAmplitude = 70.0;
constexpr double kFastAmplitude = 25.0;
constexpr double kNoiseAmplitude = 1.5;
// Beyond this many frames of catching up the smoothing restarts from the
// current value: it has settled long before.
constexpr std::int64_t kMaxFramesToReplay = 400;

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// The remainder runs from 0 to 1000000, so both 0.0 and 1.0 can come out.
double UnitFraction(std::uint64_t x) { return static_cast<double>(x % 1000001) / 1000000.0; }

int ClampRound(double value, int high) {
  return static_cast<int>(std::lround(std::clamp(value, 0.0, static_cast<double>(high))));
}

bool IsAxis(int input) { return input >= 0 && input < kAxes; }
bool IsProcess(int input) { return input >= 0 && input < kProcessModules; }

int ContinuousOutput(const MidiModule& m, int p) {
  const double value = m.min + (m.max - m.min) * p / 255.0;
  // Pitch bend is computed on 14 bits and reported by its upper seven: 8192 comes out as 64.
  if (m.continuousType == 1) return ClampRound(value, 16383) >> 7;
  if (m.continuousType == 0 || m.continuousType == 2) return ClampRound(value, 127);
  return 0;
}

int TriggerOutput(const MidiModule& m, int p) {
  const bool active = m.direction == 0 ? p >= m.threshold : p <= m.threshold;
  return active ? 127 : 0;
}

} // namespace

std::int64_t FrameAt(std::int64_t microseconds) { return microseconds / (kFrameMs * 1000); }

HandMotion::HandMotion(std::uint64_t seed) : seed_(seed) {
  for (int a = 0; a < kAxes; ++a) {
    slowPhase_[a] = kTwoPi * UnitFraction(Mix(seed + 11 * a + 1));
    fastPhase_[a] = kTwoPi * UnitFraction(Mix(seed + 11 * a + 2));
  }
}

int HandMotion::AxisAt(int axis, std::int64_t frame) const {
  const double t = frame * (kFrameMs / 1000.0);
  const double slow = kSlowAmplitude * std::sin(kTwoPi * (0.19 + 0.07 * axis) * t + slowPhase_[axis]);
  const double fast = kFastAmplitude * std::sin(kTwoPi * (0.61 + 0.17 * axis) * t + fastPhase_[axis]);
  // The noise is hashed from frame and axis rather than drawn from a running generator, so a
  // repeated question gets the same answer.
  const std::uint64_t draw = Mix(seed_ ^ Mix(static_cast<std::uint64_t>(frame) * 4 + axis));
  const double noise = kNoiseAmplitude * (2.0 * UnitFraction(draw) - 1.0);
  return ClampRound(kCentre + slow + fast + noise, 255);
}

std::array<int, kAxes> HandMotion::AxesAt(std::int64_t frame) const {
  std::array<int, kAxes> axes{};
  for (int a = 0; a < kAxes; ++a) axes[a] = AxisAt(a, frame);
  return axes;
}

void ModuleOutputs::AdvanceTo(std::int64_t frame, const HandMotion& hand, const Preset& preset) {
  if (frame <= frame_) return;
  // Setting frame_ one short makes the loop below run a single step, which starts from the raw
  // axis value because running_ is cleared.
  if (frame_ < 0 || frame - frame_ > kMaxFramesToReplay) {
    running_.fill(false);
    frame_ = frame - 1;
  }
  while (frame_ < frame) {
    ++frame_;
    Step(hand.AxesAt(frame_), preset);
  }
}

void ModuleOutputs::Step(const std::array<int, kAxes>& axes, const Preset& preset) {
  for (int i = 0; i < kProcessModules; ++i) {
    const ProcessModule& m = preset.process[i];
    if (!m.enabled || !IsAxis(m.input)) {
      // Clearing the flag makes a module that is enabled again start from the current axis value,
      // not from an old average.
      running_[i] = false;
      process_[i] = 0;
      continue;
    }
    const double x = m.invert ? 255 - axes[m.input] : axes[m.input];
    // Each frame covers 1 / (1 + smooth) of the remaining distance: with smooth 3, 100 moves to
    // 110 when the axis reads 140.
    smoothed_[i] = running_[i] ? smoothed_[i] + (x - smoothed_[i]) / (1 + m.smooth) : x;
    running_[i] = true;
    // An input equal to calibration comes out at 128, and depth 8 doubles the distance from there.
    process_[i] = ClampRound(kCentre + (smoothed_[i] - m.calibration) * (1 + m.depth / 8.0), 255);
  }
}

std::array<int, kMidiModules> ModuleOutputs::Midi(const Preset& preset) const {
  std::array<int, kMidiModules> out{};
  for (int i = 0; i < kMidiModules; ++i) {
    const MidiModule& m = preset.midi[i];
    if (!m.enabled || !IsProcess(m.inputProcess) || !preset.process[m.inputProcess].enabled) continue;
    const int p = process_[m.inputProcess];
    if (m.moduleType == 1) out[i] = ContinuousOutput(m, p);
    else if (m.moduleType == 0 || m.moduleType == 2) out[i] = TriggerOutput(m, p);
  }
  return out;
}

} // namespace gysim
