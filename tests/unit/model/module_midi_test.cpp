/*
 * Tests the two byte forms of a MIDI module and its reset. The file form has a tag, a version, the
 * name and the link, which the device form leaves out. Reading a file returns 0 for a newer, cut
 * or unknown record, while decoding device bytes returns 1 even for unknown types and reports them
 * on standard output. Whole byte strings are compared, so an added, missing or moved byte fails a
 * test.
 */
#include "hex_bytes.h"
#include "module_midi.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// The 20 filler bytes appear in no expected form; encoding must replace them, length included, or
// they show in the comparison.
DataVector DeviceForm(const ModuleMidi& midi)
{
    DataVector bytes(20, 0xEE);
    midi.ToDataVector(bytes);
    return bytes;
}

// Device bytes carry no name, so decoding must clear the old one. Output is captured even without
// a log pointer, to keep it out of the test report, and the capture ends before the return so that
// the next call can start its own.
ModuleMidi Decoded(const std::string& bytes, std::string* log = nullptr)
{
    ModuleMidi midi;
    midi.SetName("old");
    testing::internal::CaptureStdout();
    EXPECT_EQ(midi.FromDataVector(DataVector(bytes.begin(), bytes.end())), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    if (log)
        *log = printed;
    return midi;
}

// Takes the maximum before the minimum, as the file form does; the device form sends the minimum
// first.
ModuleMidi Continuous(int type, int control, int max, int min)
{
    ModuleMidi midi;
    midi.SetInputProcess(0);
    midi.SetModuleType(MidiModuleType::CONTINUOUS);
    midi.SetContinuousType(type);
    midi.SetControlNumber(control);
    midi.SetMax(max);
    midi.SetMin(min);
    return midi;
}

// Values run number, value, velocity for A and then for B. The module type keeps its default, a
// single trigger.
ModuleMidi Trigger(int type, std::array<int, 6> values)
{
    ModuleMidi midi;
    midi.SetInputProcess(0);
    midi.SetTriggerType(type);
    midi.SetANumber(values[0]);
    midi.SetAValue(values[1]);
    midi.SetAVelocity(values[2]);
    midi.SetBNumber(values[3]);
    midi.SetBValue(values[4]);
    midi.SetBVelocity(values[5]);
    return midi;
}

// File and device forms of modules whose every carried field is set; fields a
// form does not carry are left at zero so the file form reads back equal.
TEST(ModuleMidi, EncodesBothFormsAndReadsTheFileFormBack)
{
    // A continuous controller ends with 07 7F 00 in the file form (control, maximum, minimum) and
    // with 07 00 7F in the device form. Pitch bend writes each limit high byte first: 16383 is 3F
    // FF and 8192 is 20 00.
    struct Case { const char* label; ModuleMidi midi; std::string file; std::string device; };
    // Covers what the other rows lack: a name, a missing input, sent as FF, and a cleared link.
    // The link is the 00 after threshold 64 (decimal 100) in the file form and has no byte in the
    // device form.
    ModuleMidi doubleAftertouch = Trigger(MidiTriggerType::AFTERTOUCH, {90, 0, 0, 10, 0, 0});
    doubleAftertouch.SetModuleType(MidiModuleType::TRIGGER_DOUBLE);
    doubleAftertouch.SetName("AT");
    doubleAftertouch.SetChannel(15);
    doubleAftertouch.SetInputProcess(-1);
    doubleAftertouch.SetThreshold(100);
    doubleAftertouch.SetLink(0);
    doubleAftertouch.SetSpeed(7);
    doubleAftertouch.SetDirection(1);
    const Case cases[] = {
        {"continuous controller", Continuous(MidiContinuousType::CONTROLLER, 7, 127, 0),
         Hex("4D 49 44 49 00 02 00 01 00 00 01 00 07 7F 00"), Hex("01 00 00 01 00 07 00 7F")},
        {"continuous pitch-bend", Continuous(MidiContinuousType::PITCHBEND, 0, 16383, 8192),
         Hex("4D 49 44 49 00 02 00 01 00 00 01 01 3F FF 20 00"),
         Hex("01 00 00 01 01 20 00 3F FF")},
        {"continuous aftertouch", Continuous(MidiContinuousType::AFTERTOUCH, 0, 100, 10),
         Hex("4D 49 44 49 00 02 00 01 00 00 01 02 64 0A"), Hex("01 00 00 01 02 0A 64")},
        {"note trigger", Trigger(MidiTriggerType::NOTE, {60, 1, 100, 60, 0, 100}),
         Hex("4D 49 44 49 00 02 00 01 00 00 00 40 01 00 00 03 3C 01 64 3C 00 64"),
         Hex("01 00 00 00 40 00 00 03 3C 01 64 3C 00 64")},
        {"pitch-bend trigger", Trigger(MidiTriggerType::PITCHBEND, {8192, 0, 0, 16383, 0, 0}),
         Hex("4D 49 44 49 00 02 00 01 00 00 00 40 01 00 00 01 20 00 3F FF"),
         Hex("01 00 00 00 40 00 00 01 20 00 3F FF")},
        {"controller trigger", Trigger(MidiTriggerType::CONTROLLER, {1, 2, 0, 3, 4, 0}),
         Hex("4D 49 44 49 00 02 00 01 00 00 00 40 01 00 00 00 01 02 03 04"),
         Hex("01 00 00 00 40 00 00 00 01 02 03 04")},
        {"double aftertouch trigger, no input", doubleAftertouch,
         Hex("4D 49 44 49 00 02 02") + "AT" + Hex("01 FF 0F 02 64 00 07 01 02 5A 0A"),
         Hex("01 FF 0F 02 64 07 01 02 5A 0A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ToHex(FileForm(c.midi)), ToHex(c.file));
        EXPECT_EQ(ToHex(DeviceForm(c.midi)), ToHex(c.device));
        ModuleMidi read;
        // Reading a record with an empty name has to clear this one.
        read.SetName("old");
        std::istringstream in(c.file);
        EXPECT_EQ(read.ReadStream(in), 1);
        EXPECT_EQ(read, c.midi);
    }
}

TEST(ModuleMidi, UnknownTypesWriteNothingPastTheirTypeByte)
{
    // Trigger type 4 still gets its threshold, link, speed and direction, since these come before
    // the type byte; the values that would follow it are left out. Such a record can be written
    // but not read back.
    struct Case { std::function<void(ModuleMidi&)> set; std::string file; std::string device; };
    const Case cases[] = {
        {[](ModuleMidi& m) { m.SetModuleType(3); }, Hex("4D 49 44 49 00 02 00 01 FF 00 03"),
         Hex("01 FF 00 03")},
        {[](ModuleMidi& m) { m.SetTriggerType(4); },
         Hex("4D 49 44 49 00 02 00 01 FF 00 00 40 01 00 00 04"), Hex("01 FF 00 00 40 00 00 04")},
        {[](ModuleMidi& m) { m.SetModuleType(1); m.SetContinuousType(3); },
         Hex("4D 49 44 49 00 02 00 01 FF 00 01 03"), Hex("01 FF 00 01 03")},
    };
    for (const Case& c : cases) {
        ModuleMidi midi;
        c.set(midi);
        EXPECT_EQ(ToHex(FileForm(midi)), ToHex(c.file));
        EXPECT_EQ(ToHex(DeviceForm(midi)), ToHex(c.device));
        ModuleMidi read;
        std::istringstream in(c.file);
        EXPECT_EQ(read.ReadStream(in), 0) << ToHex(c.file);
    }
}

TEST(ModuleMidi, VersionDecidesTheDirectionAndNewerVersionsAreRefused)
{
    struct Case { std::string version; int result; int direction; const char* name; };
    // The direction byte in the file is 01 for each row. The second version byte decides: 1 gives
    // direction 0, while 0 and 2 keep the 1, and 3 is refused with the record unchanged. A first
    // byte of 01 makes no difference.
    const Case cases[] = {
        {"00 00", 1, 1, "N"},
        {"00 01", 1, 0, "N"},
        {"00 02", 1, 1, "N"},
        {"01 02", 1, 1, "N"},
        {"00 03", 0, 5, "kept"},
    };
    for (const Case& c : cases) {
        const std::string file = Hex("4D 49 44 49" + c.version + "01 4E 01 00 00 00 40 01 00 01 02 05 06");
        ModuleMidi read;
        read.SetName("kept");
        read.SetDirection(5);
        std::istringstream in(file);
        EXPECT_EQ(read.ReadStream(in), c.result) << c.version;
        EXPECT_EQ(read.GetDirection(), c.direction) << c.version;
        EXPECT_EQ(read.GetName(), c.name) << c.version;
    }
}

TEST(ModuleMidi, EveryTruncationFailsTheRead)
{
    for (const ModuleMidi& midi : {Trigger(MidiTriggerType::NOTE, {60, 1, 100, 60, 0, 100}),
                                   Continuous(MidiContinuousType::PITCHBEND, 0, 300, 2)}) {
        const std::string file = FileForm(midi);
        // Runs from an empty stream to one byte short of the whole record.
        for (std::size_t length = 0; length < file.size(); ++length) {
            ModuleMidi read;
            std::istringstream in(file.substr(0, length));
            EXPECT_EQ(read.ReadStream(in), 0) << "length " << length;
        }
    }
}

TEST(ModuleMidi, DecodesTheReceiversLayout)
{
    struct Case { const char* label; std::string bytes; ModuleMidi expected; };
    // The receiver sends 7-bit halves, low one first: 00 40 is 0 + 64 * 128 = 8192 and 7F 7F is
    // 127 + 127 * 128 = 16383.
    ModuleMidi pitchTrigger = Trigger(MidiTriggerType::PITCHBEND, {8192, 0, 0, 16383, 0, 0});
    // A received speed is one above the stored one, 05 for 4, but 00 also gives 0, as 01 does.
    ModuleMidi slowNote = Trigger(MidiTriggerType::NOTE, {60, 1, 100, 61, 0, 90});
    slowNote.SetSpeed(4);
    slowNote.SetDirection(1);
    slowNote.SetChannel(9);
    slowNote.SetLink(1);
    ModuleMidi aftertouch = Trigger(MidiTriggerType::AFTERTOUCH, {5, 0, 0, 6, 0, 0});
    aftertouch.SetThreshold(10);
    const Case cases[] = {
        {"pitch-bend trigger as 7-bit halves, speed 01", Hex("01 00 00 00 40 01 00 01 00 40 7F 7F"),
         pitchTrigger},
        {"note trigger, speed 05 means 4", Hex("01 00 09 00 40 05 01 03 3C 01 64 3D 00 5A"), slowNote},
        {"aftertouch trigger, speed 00", Hex("01 00 00 00 0A 00 00 02 05 06"), aftertouch},
        {"continuous controller, minimum first", Hex("01 00 00 01 00 07 00 7F"),
         Continuous(MidiContinuousType::CONTROLLER, 7, 127, 0)},
        {"continuous pitch-bend", Hex("01 00 00 01 01 00 40 7F 7F"),
         Continuous(MidiContinuousType::PITCHBEND, 0, 16383, 8192)},
        {"continuous aftertouch", Hex("01 00 00 01 02 0A 64"),
         Continuous(MidiContinuousType::AFTERTOUCH, 0, 100, 10)},
        {"short vector reads zeros", Hex("01 00 00 01 01 05"),
         Continuous(MidiContinuousType::PITCHBEND, 0, 0, 5)},
    };
    // In the short vector the only value byte, 05, is the low half of the minimum. The missing
    // bytes count as zero, so the maximum is 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Decoded(c.bytes), c.expected);
    }
}

TEST(ModuleMidi, EncodingThenDecodingDoesNotRoundTripPitchBendOrSpeed)
{
    ModuleMidi midi = Trigger(MidiTriggerType::PITCHBEND, {8192, 0, 0, 16383, 0, 0});
    midi.SetSpeed(3);
    // The encoder writes 8192 as 20 00, and the decoder, taking the low half first, gets 32 + 0 *
    // 128 = 32. From 3F FF it gets 63 + 255 * 128 = 32703. Speed 3 is sent as it is and decoded as
    // 2. The two calls are therefore not each other's inverse.
    const DataVector sent = DeviceForm(midi);
    const ModuleMidi back = Decoded(std::string(sent.begin(), sent.end()));
    EXPECT_EQ(back.GetANumber(), 0x00 * 128 + 0x20);
    EXPECT_EQ(back.GetBNumber(), 0xFF * 128 + 0x3F);
    EXPECT_EQ(back.GetSpeed(), 2);
}

TEST(ModuleMidi, LogsUnknownTypesAndTheBytes)
{
    struct Case { std::string bytes; std::string log; };
    // An unknown type is reported before the bytes. The byte line stops after ten, so CC and DD of
    // the last row are absent.
    const Case cases[] = {
        {Hex("01 00 00 05"), "ERROR: found unknown module type: 5\n"
                             "Init Module Midi from DataVector: 0x01 00 00 05 \n"},
        {Hex("01 00 00 00 40 00 00 07"), "ERROR: found unknown trigger type: 7\n"
                                         "Init Module Midi from DataVector: 0x01 00 00 00 40 00 00 07 \n"},
        {Hex("01 00 00 01 09"), "ERROR: found unknown continuous type: 9\n"
                                "Init Module Midi from DataVector: 0x01 00 00 01 09 \n"},
        {Hex("01 00 00 01 00 07 00 7F AA BB CC DD"),
         "Init Module Midi from DataVector: 0x01 00 00 01 00 07 00 7f aa bb \n"},
    };
    for (const Case& c : cases) {
        std::string log;
        const ModuleMidi midi = Decoded(c.bytes, &log);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(midi.GetName(), "");
    }
}

TEST(ModuleMidi, ResetKeepsTheSlotAndContinuousValues)
{
    // The A number, the continuous type and the maximum outlive a reset, while the module type
    // returns to a single trigger. Switching the module back to continuous thus finds its earlier
    // values.
    ModuleMidi midi = Continuous(MidiContinuousType::AFTERTOUCH, 3, 4, 5);
    midi.SetName("x");
    midi.SetSolo(1);
    midi.SetChannel(3);
    midi.SetANumber(9);
    midi.Reset();
    EXPECT_EQ(midi.GetName(), "");
    EXPECT_EQ(midi.GetSolo(), 0);
    EXPECT_EQ(midi.GetChannel(), 0);
    EXPECT_EQ(midi.GetInputProcess(), -1);
    EXPECT_EQ(midi.GetModuleType(), MidiModuleType::TRIGGER_SINGLE);
    EXPECT_EQ(midi.GetThreshold(), 64);
    EXPECT_EQ(midi.GetLink(), 1);
    EXPECT_EQ(midi.GetANumber(), 9);
    EXPECT_EQ(midi.GetContinuousType(), MidiContinuousType::AFTERTOUCH);
    EXPECT_EQ(midi.GetMax(), 4);
}

} // namespace
