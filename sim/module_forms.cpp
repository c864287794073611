/*
 * Translates module settings between byte forms and structs: it reads the editor's layout and
 * writes the receiver's. The head bytes are handled one by one, and the type fields among them
 * select a table of the values that follow. Decoding and encoding walk the same table, so offsets
 * are shared and only the pitch-bend byte form differs. Reader and writer check every index
 * against the length they were given.
 */
#include "module_forms.h"

#include <algorithm>
#include <vector>

namespace gysim {
namespace {

constexpr int kNoInput = 0xFF;
constexpr int kContinuous = 1;

class ByteReader {
 public:
  ByteReader(const std::uint8_t* bytes, std::size_t length) : bytes_(bytes), length_(length) {}
  // An index past the end reads as zero, so a short form decodes with its missing fields at zero.
  int At(std::size_t index) const { return index < length_ ? bytes_[index] : 0; }
  // The byte 0xFF stands for no input and becomes -1, which PutInput turns back into 0xFF.
  int Input(std::size_t index) const { return At(index) == kNoInput ? -1 : At(index); }
  // The bytes 0x20 and 0x01 give 32 * 256 + 1 = 8193.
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
  // Keeps 14 bits, low half first: 8193 is written as 0x01 and 0x40.
  void PutSevenBitHalves(std::size_t index, int value) {
    Put(index, value & 0x7F);
    Put(index + 1, (value >> 7) & 0x7F);
  }

 private:
  std::uint8_t* out_;
  std::size_t room_;
};

bool IsTrigger(int moduleType) { return moduleType == 0 || moduleType == 2; }

// Where the values of a MIDI module sit behind its head bytes. A pitch-bend
// amount takes two bytes: high then low from the editor, 7-bit halves low
// first from the receiver.
enum class Width { Byte, PitchBend };
// Ties a struct member to its place in the byte form, so a new value needs one table entry and no
// separate code for each direction.
struct Field {
  int MidiModule::*member;
  std::size_t offset;
  Width width;
};
using Layout = std::vector<Field>;

// Trigger modules have eight head bytes, so values start at offset 8. An unknown type gets an
// empty table and its values are neither read nor written.
const Layout& TriggerLayout(int triggerType) {
  static const Layout kController = {{&MidiModule::aNumber, 8, Width::Byte}, {&MidiModule::aValue, 9, Width::Byte},
                                     {&MidiModule::bNumber, 10, Width::Byte}, {&MidiModule::bValue, 11, Width::Byte}};
  static const Layout kPitchBend = {{&MidiModule::aNumber, 8, Width::PitchBend},
                                    {&MidiModule::bNumber, 10, Width::PitchBend}};
  // The values are packed without gaps: bNumber sits at 9 here because no aValue precedes it, but
  // at 10 or 11 in the other layouts.
  static const Layout kAftertouch = {{&MidiModule::aNumber, 8, Width::Byte}, {&MidiModule::bNumber, 9, Width::Byte}};
  static const Layout kNote = {{&MidiModule::aNumber, 8, Width::Byte},   {&MidiModule::aValue, 9, Width::Byte},
                               {&MidiModule::aVelocity, 10, Width::Byte}, {&MidiModule::bNumber, 11, Width::Byte},
                               {&MidiModule::bValue, 12, Width::Byte},    {&MidiModule::bVelocity, 13, Width::Byte}};
  static const Layout kNone;
  switch (triggerType) {
    case 0: return kController;
    case 1: return kPitchBend;
    case 2: return kAftertouch;
    case 3: return kNote;
    default: return kNone;
  }
}

// Continuous modules have five head bytes, so their values start at offset 5. For pitch bend, min
// takes 5 and 6 and max takes 7 and 8.
const Layout& ContinuousLayout(int continuousType) {
  static const Layout kController = {{&MidiModule::controlNumber, 5, Width::Byte},
                                     {&MidiModule::min, 6, Width::Byte}, {&MidiModule::max, 7, Width::Byte}};
  static const Layout kPitchBend = {{&MidiModule::min, 5, Width::PitchBend}, {&MidiModule::max, 7, Width::PitchBend}};
  static const Layout kAftertouch = {{&MidiModule::min, 5, Width::Byte}, {&MidiModule::max, 6, Width::Byte}};
  static const Layout kNone;
  switch (continuousType) {
    case 0: return kController;
    case 1: return kPitchBend;
    case 2: return kAftertouch;
    default: return kNone;
  }
}

const Layout& ValueLayout(const MidiModule& m) {
  static const Layout kNone;
  if (IsTrigger(m.moduleType)) return TriggerLayout(m.triggerType);
  if (m.moduleType == kContinuous) return ContinuousLayout(m.continuousType);
  return kNone;
}

void DecodeValues(const ByteReader& in, MidiModule& m) {
  for (const Field& f : ValueLayout(m))
    m.*f.member = f.width == Width::Byte ? in.At(f.offset) : in.HighLow(f.offset);
}

void EncodeValues(const MidiModule& m, ByteWriter& out) {
  for (const Field& f : ValueLayout(m)) {
    if (f.width == Width::Byte) out.Put(f.offset, m.*f.member);
    else out.PutSevenBitHalves(f.offset, m.*f.member);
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
  // Other module types have just the four common head bytes; their remaining members keep the
  // defaults of MidiModule.
  if (IsTrigger(m.moduleType)) {
    m.threshold = in.At(4);
    m.speed = in.At(5);
    m.direction = in.At(6);
    m.triggerType = in.At(7);
  } else if (m.moduleType == kContinuous) {
    m.continuousType = in.At(4);
  }
  // Has to come after the type fields are set, because ValueLayout chooses the table by them.
  DecodeValues(in, m);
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
  } else if (m.moduleType == kContinuous) {
    w.Put(4, m.continuousType);
  }
  EncodeValues(m, w);
}

} // namespace gysim
