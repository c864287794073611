// One MIDI module of a preset: takes a Process module's output and turns it into
// MIDI messages on one channel, as a trigger or continuously. Two byte forms:
// the MIDI record of a preset file and the form the receiver exchanges.
#pragma once

#include "byte_stream.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// The enumerations live in namespaces of their own because trigger and
// continuous modules share value names; their values are the bytes on the wire
// and convert to the int fields of ModuleMidi.
namespace MidiModuleType {
enum Type : int { TRIGGER_SINGLE = 0, CONTINUOUS = 1, TRIGGER_DOUBLE = 2 };
}
namespace MidiTriggerType {
enum Type : int { CONTROLLER = 0, PITCHBEND = 1, AFTERTOUCH = 2, NOTE = 3 };
}
namespace MidiContinuousType {
enum Type : int { CONTROLLER = 0, PITCHBEND = 1, AFTERTOUCH = 2 };
}

class ModuleMidi {
public:
    // Empty name, the Reset defaults, and zero for the type-specific values.
    ModuleMidi();

    // Empties the name and restores enabled 1, solo 0, no input process,
    // channel 0, single trigger, threshold 64, link 1, controller trigger, speed
    // 0, direction up. The slot and continuous values keep what they held.
    void Reset();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int GetEnabled() const { return m_enabled; }
    void SetEnabled(int value) { m_enabled = value; }
    // Held in memory only; never in either byte form.
    int GetSolo() const { return m_solo; }
    void SetSolo(int value) { m_solo = value; }
    // Index of the feeding Process module, -1 for none.
    int GetInputProcess() const { return m_inputProcess; }
    void SetInputProcess(int value) { m_inputProcess = value; }
    int GetChannel() const { return m_channel; }
    void SetChannel(int value) { m_channel = value; }
    int GetModuleType() const { return m_moduleType; }
    void SetModuleType(int value) { m_moduleType = value; }
    int GetThreshold() const { return m_threshold; }
    void SetThreshold(int value) { m_threshold = value; }
    int GetLink() const { return m_link; }
    void SetLink(int value) { m_link = value; }
    int GetTriggerType() const { return m_triggerType; }
    void SetTriggerType(int value) { m_triggerType = value; }
    int GetSpeed() const { return m_speed; }
    void SetSpeed(int value) { m_speed = value; }
    int GetDirection() const { return m_direction; }
    void SetDirection(int value) { m_direction = value; }
    int GetANumber() const { return m_aNumber; }
    void SetANumber(int value) { m_aNumber = value; }
    int GetAValue() const { return m_aValue; }
    void SetAValue(int value) { m_aValue = value; }
    int GetAVelocity() const { return m_aVelocity; }
    void SetAVelocity(int value) { m_aVelocity = value; }
    int GetBNumber() const { return m_bNumber; }
    void SetBNumber(int value) { m_bNumber = value; }
    int GetBValue() const { return m_bValue; }
    void SetBValue(int value) { m_bValue = value; }
    int GetBVelocity() const { return m_bVelocity; }
    void SetBVelocity(int value) { m_bVelocity = value; }
    int GetContinuousType() const { return m_continuousType; }
    void SetContinuousType(int value) { m_continuousType = value; }
    int GetMax() const { return m_max; }
    void SetMax(int value) { m_max = value; }
    int GetMin() const { return m_min; }
    void SetMin(int value) { m_min = value; }
    int GetControlNumber() const { return m_controlNumber; }
    void SetControlNumber(int value) { m_controlNumber = value; }

    bool IsTrigger() const;

    // Writes the MIDI record, version 2; nothing past the type byte for an
    // unknown module, trigger or continuous type. Returns 1.
    int WriteStream(std::ostream& out) const;
    // Reads one MIDI record of version 0, 1 or 2. Returns 0 with the record
    // untouched on a wrong tag or a newer version; 0 with a partly read record
    // on an unknown type or when the stream ends inside the record (missing
    // bytes read as zero); 1 on success.
    int ReadStream(std::istream& in);

    // Replaces `bytes` with the device form. Returns 1.
    int ToDataVector(DataVector& bytes) const;
    // Sets the record from the receiver's layout (speed plus one, pitch-bend
    // amounts as 7-bit halves, low half first) and logs it on standard output,
    // unknown types with an error line. Bytes missing from a short vector count
    // as zero. Returns 1.
    int FromDataVector(const DataVector& bytes);

    bool operator==(const ModuleMidi& other) const;
    bool operator!=(const ModuleMidi& other) const { return !(*this == other); }

private:
    // A value field and its width in bytes within the type part of a byte form.
    struct ValueSlot {
        int ModuleMidi::*field;
        int width;
    };
    using ValueSlots = std::vector<ValueSlot>;

    static bool IsKnownTriggerType(int type);
    static bool IsKnownContinuousType(int type);
    static ValueSlots TriggerSlots(int triggerType);
    static ValueSlots ContinuousFileSlots(int continuousType);
    static ValueSlots ContinuousDeviceSlots(int continuousType);

    void ReadSlots(std::istream& in, const ValueSlots& slots);
    void WriteSlots(std::ostream& out, const ValueSlots& slots) const;
    void AppendSlots(DataVector& bytes, const ValueSlots& slots) const;
    void DecodeSlots(const DataVector& bytes, std::size_t index, const ValueSlots& slots);
    void DecodeTrigger(const DataVector& bytes);
    void DecodeContinuous(const DataVector& bytes);
    auto Fields() const;

    std::string m_name;
    int m_enabled = 1;
    int m_solo = 0;
    int m_inputProcess = -1;
    int m_channel = 0;
    int m_moduleType = MidiModuleType::TRIGGER_SINGLE;
    int m_threshold = 64;
    int m_link = 1;
    int m_triggerType = MidiTriggerType::CONTROLLER;
    int m_speed = 0;
    int m_direction = 0;
    int m_aNumber = 0;
    int m_aValue = 0;
    int m_aVelocity = 0;
    int m_bNumber = 0;
    int m_bValue = 0;
    int m_bVelocity = 0;
    int m_continuousType = MidiContinuousType::CONTROLLER;
    int m_max = 0;
    int m_min = 0;
    int m_controlNumber = 0;
};
