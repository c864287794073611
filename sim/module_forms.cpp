#include "module_forms.h"

#include <algorithm>

namespace gysim {
namespace {

constexpr int kNoInput = 0xFF;
constexpr int kContinuous = 1;
enum TriggerKind { kTriggerController = 0, kTriggerPitchBend = 1, kTriggerAftertouch = 2, kTriggerNote = 3 };
enum ContinuousKind { kContinuousController = 0, kContinuousPitchBend = 1, kContinuousAftertouch = 2 };

class ByteReader {
 public:
  ByteReader(const std::uint8_t* bytes, std::size_t length) : bytes_(bytes), length_(length) {}
  int At(std::size_t index) const { return index < length_ ? bytes_[index] : 0; }
  int Input(std::size_t index) const { return At(index) == kNoInput ? -1 : At(index); }
  int HighLow(std::size_t index) const { return At(index) * 256 + At(index + 1); }

 private:
  const std::uint8_t* bytes_;
  std::size_t length_;
};

class ByteWriter {
 public:
  ByteWriter(std::uint8_t* out, std::size_t room) : out_(out), room_(room) {}
  void Put(std::size_t index, int value) {
    if (index < room_) out_[index] = static_cast<std::uint8_t>(value & 0xFF);
  }
  void PutInput(std::size_t index, int value) { Put(index, value < 0 ? kNoInput : value); }
  void PutSevenBitHalves(std::size_t index, int value) {
    Put(index, value & 0x7F);
    Put(index + 1, (value >> 7) & 0x7F);
  }

 private:
  std::uint8_t* out_;
  std::size_t room_;
};

bool IsTrigger(int moduleType) { return moduleType == 0 || moduleType == 2; }

void DecodeTriggerValues(const ByteReader& in, MidiModule& m) {
  switch (m.triggerType) {
    case kTriggerController:
      m.aNumber = in.At(8); m.aValue = in.At(9); m.bNumber = in.At(10); m.bValue = in.At(11);
      break;
    case kTriggerPitchBend:
      m.aNumber = in.HighLow(8); m.bNumber = in.HighLow(10);
      break;
    case kTriggerAftertouch:
      m.aNumber = in.At(8); m.bNumber = in.At(9);
      break;
    case kTriggerNote:
      m.aNumber = in.At(8); m.aValue = in.At(9); m.aVelocity = in.At(10);
      m.bNumber = in.At(11); m.bValue = in.At(12); m.bVelocity = in.At(13);
      break;
    default:
      break;
  }
}

void DecodeContinuousValues(const ByteReader& in, MidiModule& m) {
  switch (m.continuousType) {
    case kContinuousController:
      m.controlNumber = in.At(5); m.min = in.At(6); m.max = in.At(7);
      break;
    case kContinuousPitchBend:
      m.min = in.HighLow(5); m.max = in.HighLow(7);
      break;
    case kContinuousAftertouch:
      m.min = in.At(5); m.max = in.At(6);
      break;
    default:
      break;
  }
}

void EncodeTriggerValues(const MidiModule& m, ByteWriter& out) {
  switch (m.triggerType) {
    case kTriggerController:
      out.Put(8, m.aNumber); out.Put(9, m.aValue); out.Put(10, m.bNumber); out.Put(11, m.bValue);
      break;
    case kTriggerPitchBend:
      out.PutSevenBitHalves(8, m.aNumber); out.PutSevenBitHalves(10, m.bNumber);
      break;
    case kTriggerAftertouch:
      out.Put(8, m.aNumber); out.Put(9, m.bNumber);
      break;
    case kTriggerNote:
      out.Put(8, m.aNumber); out.Put(9, m.aValue); out.Put(10, m.aVelocity);
      out.Put(11, m.bNumber); out.Put(12, m.bValue); out.Put(13, m.bVelocity);
      break;
    default:
      break;
  }
}

void EncodeContinuousValues(const MidiModule& m, ByteWriter& out) {
  switch (m.continuousType) {
    case kContinuousController:
      out.Put(5, m.controlNumber); out.Put(6, m.min); out.Put(7, m.max);
      break;
    case kContinuousPitchBend:
      out.PutSevenBitHalves(5, m.min); out.PutSevenBitHalves(7, m.max);
      break;
    case kContinuousAftertouch:
      out.Put(5, m.min); out.Put(6, m.max);
      break;
    default:
      break;
  }
}

} // namespace

ProcessModule DecodeProcess(const std::uint8_t* bytes, std::size_t length) {
  const ByteReader in(bytes, length);
  ProcessModule m;
  m.enabled = in.At(0);
  m.input = in.Input(1);
  m.invert = in.At(2);
  m.calibration = in.At(3);
  m.smooth = in.At(4);
  m.depth = in.At(5);
  return m;
}

MidiModule DecodeMidi(const std::uint8_t* bytes, std::size_t length) {
  const ByteReader in(bytes, length);
  MidiModule m;
  m.enabled = in.At(0);
  m.inputProcess = in.Input(1);
  m.channel = in.At(2);
  m.moduleType = in.At(3);
  if (IsTrigger(m.moduleType)) {
    m.threshold = in.At(4);
    m.speed = in.At(5);
    m.direction = in.At(6);
    m.triggerType = in.At(7);
    DecodeTriggerValues(in, m);
  } else if (m.moduleType == kContinuous) {
    m.continuousType = in.At(4);
    DecodeContinuousValues(in, m);
  }
  return m;
}

void EncodeProcess(const ProcessModule& m, std::uint8_t* out, std::size_t room) {
  ByteWriter w(out, room);
  w.Put(0, m.enabled);
  w.PutInput(1, m.input);
  w.Put(2, m.invert);
  w.Put(3, m.calibration);
  w.Put(4, m.smooth);
  w.Put(5, m.depth);
}

void EncodeMidi(const MidiModule& m, std::uint8_t* out, std::size_t room) {
  ByteWriter w(out, room);
  w.Put(0, m.enabled);
  w.PutInput(1, m.inputProcess);
  w.Put(2, m.channel);
  w.Put(3, m.moduleType);
  if (IsTrigger(m.moduleType)) {
    w.Put(4, m.threshold);
    // The receiver counts ramp steps from one; a stored speed of 255 stays 255.
    w.Put(5, std::min(m.speed + 1, 255));
    w.Put(6, m.direction);
    w.Put(7, m.triggerType);
    EncodeTriggerValues(m, w);
  } else if (m.moduleType == kContinuous) {
    w.Put(4, m.continuousType);
    EncodeContinuousValues(m, w);
  }
}

} // namespace gysim
