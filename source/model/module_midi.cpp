/*
 * Converts a MIDI module between its fields and two byte forms: the big-endian file record and the
 * byte vector exchanged with the receiver. The module type selects trigger or continuous settings,
 * and the message type then selects a slot list, which pairs each value field with its width in
 * bytes. The same few loops walk those lists for writing, reading, appending and decoding, so a
 * layout is changed in the list and not in the loops. Both readers call Reset before they fill in
 * the fields.
 */
#include "module_midi.h"

#include "record_io.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

using namespace record_io;

namespace {

constexpr int kMidiVersion = 2;
// Version 1 files stored a direction byte the receiver never used.
constexpr int kVersionWithoutDirection = 1;

} // namespace

ModuleMidi::ModuleMidi()
{
    Reset();
}

void ModuleMidi::Reset()
{
    // Fields that an incoming form doesn't carry keep the values set here: solo is in neither
    // form, and link is missing from the device form.
    m_name.clear();
    m_enabled = 1;
    m_solo = 0;
    m_inputProcess = -1;
    m_channel = 0;
    m_moduleType = MidiModuleType::TRIGGER_SINGLE;
    m_threshold = 64;
    m_link = 1;
    m_triggerType = MidiTriggerType::CONTROLLER;
    m_speed = 0;
    m_direction = 0;
}

bool ModuleMidi::IsTrigger() const
{
    return m_moduleType == MidiModuleType::TRIGGER_SINGLE
        || m_moduleType == MidiModuleType::TRIGGER_DOUBLE;
}

bool ModuleMidi::IsKnownTriggerType(int type)
{
    // The range test relies on the trigger types being consecutive numbers from CONTROLLER to
    // NOTE; a new type outside that run would be refused.
    return type >= MidiTriggerType::CONTROLLER && type <= MidiTriggerType::NOTE;
}

bool ModuleMidi::IsKnownContinuousType(int type)
{
    return type >= MidiContinuousType::CONTROLLER && type <= MidiContinuousType::AFTERTOUCH;
}

// The trigger values have the same order and widths in the file and in the
// device form; pitch-bend amounts take two bytes, high byte first.
ModuleMidi::ValueSlots ModuleMidi::TriggerSlots(int triggerType)
{
    switch (triggerType) {
    case MidiTriggerType::CONTROLLER:
        return {{&ModuleMidi::m_aNumber, 1}, {&ModuleMidi::m_aValue, 1},
                {&ModuleMidi::m_bNumber, 1}, {&ModuleMidi::m_bValue, 1}};
    case MidiTriggerType::PITCHBEND:
        return {{&ModuleMidi::m_aNumber, 2}, {&ModuleMidi::m_bNumber, 2}};
    case MidiTriggerType::AFTERTOUCH:
        return {{&ModuleMidi::m_aNumber, 1}, {&ModuleMidi::m_bNumber, 1}};
    case MidiTriggerType::NOTE:
        return {{&ModuleMidi::m_aNumber, 1}, {&ModuleMidi::m_aValue, 1},
                {&ModuleMidi::m_aVelocity, 1}, {&ModuleMidi::m_bNumber, 1},
                {&ModuleMidi::m_bValue, 1}, {&ModuleMidi::m_bVelocity, 1}};
    default:
        // An empty list makes the slot loops do nothing, so an unknown type is written as its type
        // byte with no values after it.
        return {};
    }
}

ModuleMidi::ValueSlots ModuleMidi::ContinuousFileSlots(int continuousType)
{
    switch (continuousType) {
    case MidiContinuousType::CONTROLLER:
        // The file holds the maximum first, unlike the device form, so the two lists can't be
        // merged.
        return {{&ModuleMidi::m_controlNumber, 1}, {&ModuleMidi::m_max, 1},
                {&ModuleMidi::m_min, 1}};
    case MidiContinuousType::PITCHBEND:
        return {{&ModuleMidi::m_max, 2}, {&ModuleMidi::m_min, 2}};
    case MidiContinuousType::AFTERTOUCH:
        return {{&ModuleMidi::m_max, 1}, {&ModuleMidi::m_min, 1}};
    default:
        return {};
    }
}

// The receiver takes the minimum before the maximum.
ModuleMidi::ValueSlots ModuleMidi::ContinuousDeviceSlots(int continuousType)
{
    switch (continuousType) {
    case MidiContinuousType::CONTROLLER:
        return {{&ModuleMidi::m_controlNumber, 1}, {&ModuleMidi::m_min, 1},
                {&ModuleMidi::m_max, 1}};
    case MidiContinuousType::PITCHBEND:
        return {{&ModuleMidi::m_min, 2}, {&ModuleMidi::m_max, 2}};
    case MidiContinuousType::AFTERTOUCH:
        return {{&ModuleMidi::m_min, 1}, {&ModuleMidi::m_max, 1}};
    default:
        return {};
    }
}

void ModuleMidi::WriteSlots(std::ostream& out, const ValueSlots& slots) const
{
    for (const ValueSlot& slot : slots)
        WriteInt(out, slot.width, this->*slot.field, kBigEndian);
}

void ModuleMidi::ReadSlots(std::istream& in, const ValueSlots& slots)
{
    for (const ValueSlot& slot : slots)
        this->*slot.field = static_cast<int>(ReadInt(in, slot.width, kBigEndian));
}

void ModuleMidi::AppendSlots(DataVector& bytes, const ValueSlots& slots) const
{
    for (const ValueSlot& slot : slots) {
        // Two bytes are enough because the slot lists use widths of 1 and 2 only; a wider slot
        // would need a larger buffer here.
        unsigned char field[2];
        PutInt(field, slot.width, this->*slot.field, kBigEndian);
        bytes.insert(bytes.end(), field, field + slot.width);
    }
}

// The receiver returns two-byte amounts as 7-bit halves, low half first.
void ModuleMidi::DecodeSlots(const DataVector& bytes, std::size_t index, const ValueSlots& slots)
{
    for (const ValueSlot& slot : slots) {
        // Amounts come back in another form than AppendSlots sends: 300 goes out as 01 2C, and
        // returns as 2C 02, which is 2 * 128 + 44.
        if (slot.width == 2)
            this->*slot.field = ByteAt(bytes, index + 1) * 128 + ByteAt(bytes, index);
        else
            this->*slot.field = ByteAt(bytes, index);
        index += static_cast<std::size_t>(slot.width);
    }
}

int ModuleMidi::WriteStream(std::ostream& out) const
{
    WriteTag(out, "MIDI");
    WriteInt(out, 2, kMidiVersion, kBigEndian);
    WriteName(out, m_name);
    WriteByte(out, m_enabled);
    WriteByte(out, m_inputProcess);
    WriteByte(out, m_channel);
    // The type goes before the settings because the reader needs it to know which fields follow
    // and how wide they are.
    WriteByte(out, m_moduleType);
    if (IsTrigger()) {
        for (int value : {m_threshold, m_link, m_speed, m_direction, m_triggerType})
            WriteByte(out, value);
        WriteSlots(out, TriggerSlots(m_triggerType));
    } else if (m_moduleType == MidiModuleType::CONTINUOUS) {
        WriteByte(out, m_continuousType);
        WriteSlots(out, ContinuousFileSlots(m_continuousType));
    }
    return 1;
}

int ModuleMidi::ReadStream(std::istream& in)
{
    if (!ReadTag(in, "MIDI"))
        return 0;
    const int version = static_cast<int>(ReadInt(in, 2, kBigEndian) & 0xFF);
    // Older versions are accepted and newer ones refused. Testing the stream here, before Reset,
    // leaves the module as it was when the header is cut short.
    if (version > kMidiVersion || !in)
        return 0;
    // From here on the fields are filled straight from the stream, so a later return of 0 leaves
    // the module reset or partly read.
    Reset();
    m_name = ReadName(in);
    m_enabled = ReadByte(in);
    m_inputProcess = ReadIndexByte(in);
    m_channel = ReadByte(in);
    m_moduleType = ReadByte(in);
    if (IsTrigger()) {
        m_threshold = ReadByte(in);
        m_link = ReadByte(in);
        m_speed = ReadByte(in);
        // The byte is read for both versions, even where its value is dropped; skipping it in
        // version 1 would make the direction pass for the trigger type.
        const int direction = ReadByte(in);
        m_direction = version == kVersionWithoutDirection ? 0 : direction;
        m_triggerType = ReadByte(in);
        // Without a known type the number of value bytes is unknown too, so reading can't go on to
        // whatever follows this record.
        if (!IsKnownTriggerType(m_triggerType))
            return 0;
        ReadSlots(in, TriggerSlots(m_triggerType));
    } else if (m_moduleType == MidiModuleType::CONTINUOUS) {
        m_continuousType = ReadByte(in);
        if (!IsKnownContinuousType(m_continuousType))
            return 0;
        ReadSlots(in, ContinuousFileSlots(m_continuousType));
    } else {
        return 0;
    }
    // Bytes past the end read as zero, so a record cut short looks complete until the stream's
    // state is tested.
    return in ? 1 : 0;
}

int ModuleMidi::ToDataVector(DataVector& bytes) const
{
    // The assignment discards what the vector held. These four bytes are common to all kinds of
    // module, so the settings of a kind start at offset 4.
    bytes = {static_cast<unsigned char>(m_enabled & 0xFF), IndexByte(m_inputProcess),
             static_cast<unsigned char>(m_channel & 0xFF),
             static_cast<unsigned char>(m_moduleType & 0xFF)};
    if (IsTrigger()) {
        // The link setting is left out here although the file has it. Four settings put the
        // trigger values at offset 8, so a note trigger takes 8 + 6 = 14 bytes.
        for (int value : {m_threshold, m_speed, m_direction, m_triggerType})
            bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        AppendSlots(bytes, TriggerSlots(m_triggerType));
    } else if (m_moduleType == MidiModuleType::CONTINUOUS) {
        bytes.push_back(static_cast<unsigned char>(m_continuousType & 0xFF));
        AppendSlots(bytes, ContinuousDeviceSlots(m_continuousType));
    }
    return 1;
}

void ModuleMidi::DecodeTrigger(const DataVector& bytes)
{
    // The offsets follow the order in ToDataVector and have to change with it. For the ramp time,
    // a received 41 becomes 40, and 0 stays 0 instead of turning negative.
    m_threshold = ByteAt(bytes, 4);
    // The receiver reports the ramp time one above what it was sent.
    m_speed = std::max(ByteAt(bytes, 5) - 1, 0);
    m_direction = ByteAt(bytes, 6);
    m_triggerType = ByteAt(bytes, 7);
    // An unknown type is kept in the field and printed, but no values are decoded, since there is
    // no slot list to give their widths.
    if (IsKnownTriggerType(m_triggerType))
        DecodeSlots(bytes, 8, TriggerSlots(m_triggerType));
    else
        std::printf("ERROR: found unknown trigger type: %d\n", m_triggerType);
}

void ModuleMidi::DecodeContinuous(const DataVector& bytes)
{
    m_continuousType = ByteAt(bytes, 4);
    // The type byte sits at offset 4, so the values start at 5, with the minimum ahead of the
    // maximum.
    if (IsKnownContinuousType(m_continuousType))
        DecodeSlots(bytes, 5, ContinuousDeviceSlots(m_continuousType));
    else
        std::printf("ERROR: found unknown continuous type: %d\n", m_continuousType);
}

int ModuleMidi::FromDataVector(const DataVector& bytes)
{
    Reset();
    m_enabled = ByteAt(bytes, 0);
    m_inputProcess = IndexFromByte(ByteAt(bytes, 1));
    m_channel = ByteAt(bytes, 2);
    m_moduleType = ByteAt(bytes, 3);
    if (IsTrigger())
        DecodeTrigger(bytes);
    else if (m_moduleType == MidiModuleType::CONTINUOUS)
        DecodeContinuous(bytes);
    else
        std::printf("ERROR: found unknown module type: %d\n", m_moduleType);
    LogDataVector("Init Module Midi from DataVector: 0x", bytes);
    return 1;
}

auto ModuleMidi::Fields() const
{
    // The tuple holds references, so nothing is copied and it must not outlive the module. A new
    // field has to be added here, or modules differing only in it compare equal and EditHistory
    // records no step for its edits.
    return std::tie(m_name, m_enabled, m_solo, m_inputProcess, m_channel, m_moduleType,
                    m_threshold, m_link, m_triggerType, m_speed, m_direction, m_aNumber,
                    m_aValue, m_aVelocity, m_bNumber, m_bValue, m_bVelocity,
                    m_continuousType, m_max, m_min, m_controlNumber);
}

bool ModuleMidi::operator==(const ModuleMidi& other) const
{
    return Fields() == other.Fields();
}
