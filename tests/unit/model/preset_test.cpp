/*
 * Pins the byte form of a preset and how it is read back. Small helpers spell out the expected
 * bytes by hand, so the writer is checked against fixed bytes and not only against its own reader.
 * The other tests send bytes through ReadStream, which gives 1 or 0, and then look at what the
 * preset holds. A wrong header leaves it cleared, whereas a fault in a later record keeps what was
 * read before it.
 */
#include "hex_bytes.h"
#include "new_preset.h"
#include "preset.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

int Read(Preset& preset, const std::string& bytes)
{
    std::istringstream in(bytes);
    return preset.ReadStream(in);
}

// One length byte, then the characters with no terminator: "Axis X" becomes 06 and six characters.
// The length must fit in that byte, so a name here may have at most 255 characters.
std::string NameField(const std::string& name)
{
    return std::string(1, static_cast<char>(name.size())) + name;
}

std::string AxisRecord(const std::string& name)
{
    return Hex("41 58 49 53 00 01") + NameField(name);
}

// The parts add up to 410 bytes: a 25-byte header with the name, 1 + 3 * 13 for the axes, 1 + 6 *
// 22 for the Process records, and 1 + 9 * 21 + 22 for the MIDI records, where "MIDI 10" is one
// character longer than the others.
std::string ExpectedNewPresetRecord()
{
    std::string bytes = Hex("47 59 50 52 01 00") + NameField("my frist GY preset") + Hex("03");
    for (const char* axis : {"Axis X", "Axis Y", "Axis Z"})
        bytes += AxisRecord(axis);
    bytes += Hex("06");
    for (int k = 1; k <= 6; ++k)
        bytes += Hex("50 52 4F 43 00 01") + NameField("Process " + std::to_string(k))
            + Hex("01 01 00 7F 05 04");
    bytes += Hex("0A");
    for (int k = 1; k <= 10; ++k)
        bytes += Hex("4D 49 44 49 00 02") + NameField("MIDI " + std::to_string(k))
            + Hex("01 00 00 01 00 00 7F 00");
    return bytes;
}

TEST(Preset, NewPresetWritesTheExpectedRecord)
{
    const Preset preset = MakeNewPreset();
    const std::string file = FileForm(preset);
    // The seventh byte is the length of the name, 0x12 for 18 characters.
    EXPECT_EQ(ToHex(file.substr(0, 7)), "47 59 50 52 01 00 12 ");
    EXPECT_EQ(ToHex(file), ToHex(ExpectedNewPresetRecord()));
    EXPECT_EQ(preset.IsModified(), 0);
    Preset read;
    ASSERT_EQ(Read(read, file), 1);
    EXPECT_EQ(read, preset);
}

// Ten bytes are four of magic, two of version, a zero name length and three zero counts. Reading
// them into a filled preset must also remove its old name and records.
TEST(Preset, EmptyPresetIsTenBytesAndReadsBack)
{
    EXPECT_EQ(ToHex(FileForm(Preset())), "47 59 50 52 01 00 00 00 00 00 ");
    Preset read = MakeNewPreset();
    ASSERT_EQ(Read(read, FileForm(Preset())), 1);
    EXPECT_EQ(read.GetName(), "");
    EXPECT_EQ(read.GetAxisCount() + read.GetProcessCount() + read.GetMidiCount(), 0u);
}

TEST(Preset, RefusesWrongMagicOrVersionAndIsLeftCleared)
{
    const std::string good = FileForm(MakeNewPreset());
    struct Case { std::size_t offset; char value; };
    // Offsets 0 and 3 damage the magic, 4 and 5 the two version bytes. A version below the known
    // one is refused just like one above it.
    const Case cases[] = {{0, 'g'}, {3, 'X'}, {4, 2}, {4, 0}, {5, 1}};
    for (const Case& c : cases) {
        std::string bad = good;
        bad[c.offset] = c.value;
        Preset preset = MakeNewPreset();
        preset.SetModified(1);
        EXPECT_EQ(Read(preset, bad), 0) << c.offset;
        EXPECT_EQ(preset, Preset()) << c.offset;
    }
}

// Each proper prefix is tried, from no bytes to one byte short, so no trailing field may become
// optional without failing here.
TEST(Preset, EveryTruncationFailsTheRead)
{
    const std::string file = FileForm(MakeNewPreset());
    for (std::size_t length = 0; length < file.size(); ++length) {
        Preset preset;
        EXPECT_EQ(Read(preset, file.substr(0, length)), 0) << "length " << length;
    }
}

TEST(Preset, FailingRecordStopsTheReadAndKeepsDefaultsForTheRest)
{
    // Two Process records, the second with a damaged tag; the MIDI count is never read.
    const std::string file = Hex("47 59 50 52 01 00 01 50 00 02")
        + Hex("50 52 4F 43 00 01 01 41 00 00 01 02 03 04")
        + Hex("50 52 4F 58 00 01 01 42 00 00 01 02 03 04") + Hex("01");
    // The second tag differs in its fourth byte, 58 for 43. The closing 01 would be a MIDI count
    // of one, so a count of zero below shows that reading stopped.
    Preset preset;
    EXPECT_EQ(Read(preset, file), 0);
    EXPECT_EQ(preset.GetName(), "P");
    ASSERT_EQ(preset.GetProcessCount(), 2u);
    EXPECT_EQ(preset.GetProcess(0)->GetName(), "A");
    EXPECT_EQ(preset.GetProcess(0)->GetDepth(), 4);
    // The list already has the length its count gave, so the damaged record leaves a default entry
    // and not a shorter list.
    EXPECT_EQ(*preset.GetProcess(1), ModuleProcess());
    EXPECT_EQ(preset.GetMidiCount(), 0u);
}

TEST(Preset, ExtraRecordsAreKept)
{
    Preset preset = MakeNewPreset();
    preset.SetAxisCount(4);
    preset.SetProcessCount(8);
    preset.SetMidiCount(12);
    preset.GetMidi(11)->SetName("twelve");
    Preset read;
    ASSERT_EQ(Read(read, FileForm(preset)), 1);
    EXPECT_EQ(read, preset);
    EXPECT_EQ(*read.GetProcess(7), ModuleProcess());
}

// A count is stored in one byte. 300 records must be written as 255 and not wrap round to 300 -
// 256 = 44, which would put the reader out of step with the records.
TEST(Preset, ListsLongerThanACountByteAreCutTo255)
{
    Preset preset;
    preset.SetMidiCount(300);
    Preset read;
    ASSERT_EQ(Read(read, FileForm(preset)), 1);
    EXPECT_EQ(read.GetMidiCount(), 255u);
}

TEST(Preset, AccessorsGiveNullOutOfRangeAndCountsAddDefaults)
{
    Preset preset;
    preset.SetAxisCount(1);
    preset.SetProcessCount(2);
    preset.SetMidiCount(3);
    EXPECT_NE(preset.GetAxis(0), nullptr);
    EXPECT_EQ(preset.GetAxis(1), nullptr);
    EXPECT_EQ(preset.GetProcess(2), nullptr);
    EXPECT_EQ(preset.GetMidi(3), nullptr);
    // The largest index there is, which would slip through a check that adds one to it before
    // comparing.
    EXPECT_EQ(preset.GetMidi(static_cast<std::size_t>(-1)), nullptr);
    EXPECT_EQ(*preset.GetProcess(1), ModuleProcess());
    EXPECT_EQ(*preset.GetMidi(2), ModuleMidi());
    // The accessor points into the preset itself, so a change made through it shows at the next
    // call.
    preset.GetMidi(2)->SetChannel(5);
    EXPECT_EQ(preset.GetMidi(2)->GetChannel(), 5);
    preset.SetModified(1);
    EXPECT_EQ(preset.IsModified(), 1);
    preset.Clear();
    EXPECT_EQ(preset, Preset());
}

// Only the second version byte decides: 01 01 is read like 00 01, while 00 02 is refused. A
// refused record must leave the axis name as it was.
TEST(Preset, AxisRecordRefusesWrongTagOrVersion)
{
    struct Case { std::string bytes; int expected; };
    const Case cases[] = {
        {AxisRecord("Roll"), 1},
        {Hex("41 58 49 53 01 01") + NameField("Roll"), 1},
        {Hex("41 58 49 53 00 02") + NameField("Roll"), 0},
        {Hex("41 58 49 54 00 01") + NameField("Roll"), 0},
    };
    for (const Case& c : cases) {
        ModuleAxis axis;
        axis.SetName("kept");
        std::istringstream in(c.bytes);
        EXPECT_EQ(axis.ReadStream(in), c.expected) << ToHex(c.bytes);
        EXPECT_EQ(axis.GetName(), c.expected ? "Roll" : "kept");
    }
}

} // namespace
