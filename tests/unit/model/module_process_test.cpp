/*
 * Tests the two byte forms of a Process module, its refusal of unfit files and its reset. The file
 * form is a tag, a version, a name with its length and six field bytes; the device form is those
 * six bytes alone, with invert reduced to 0 or 1. A cut file fails the read, whereas device bytes
 * that are too few or too many are still decoded and logged.
 */
#include "hex_bytes.h"
#include "module_process.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// Eight filler bytes, two more than the form needs, show whether encoding also shortens the
// vector.
DataVector DeviceForm(const ModuleProcess& process)
{
    DataVector bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    process.ToDataVector(bytes);
    return bytes;
}

ModuleProcess Named(const std::string& name, int input, int invert)
{
    ModuleProcess process;
    process.SetName(name);
    process.SetInput(input);
    process.SetInvert(invert);
    return process;
}

TEST(ModuleProcess, EncodesBothFormsAndReadsTheFileFormBack)
{
    struct Case { const char* label; ModuleProcess process; std::string file; std::string device; };
    // Calibration 200 and depth 255 lie above 127, so they come back wrong if a byte is read as
    // signed.
    ModuleProcess tuned = Named("Hi", 2, 0);
    tuned.SetEnabled(0);
    tuned.SetCalibration(200);
    tuned.SetSmooth(3);
    tuned.SetDepth(255);
    const Case cases[] = {
        {"default", ModuleProcess(), Hex("50 52 4F 43 00 01 00 01 FF 00 7F 00 00"),
         Hex("01 FF 00 7F 00 00")},
        {"invert 5 is normalised for the receiver only", Named("", 0, 5),
         Hex("50 52 4F 43 00 01 00 01 00 05 7F 00 00"), Hex("01 00 01 7F 00 00")},
        {"named, every field set", tuned,
         Hex("50 52 4F 43 00 01 02") + "Hi" + Hex("00 02 00 C8 03 FF"), Hex("00 02 00 C8 03 FF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ToHex(FileForm(c.process)), ToHex(c.file));
        EXPECT_EQ(ToHex(DeviceForm(c.process)), ToHex(c.device));
        // Starts with another name, input and invert, so that skipping one of them in the read
        // would show.
        ModuleProcess read = Named("old", 4, 4);
        std::istringstream in(c.file);
        EXPECT_EQ(read.ReadStream(in), 1);
        EXPECT_EQ(read, c.process);
    }
}

TEST(ModuleProcess, LongNameIsCutTo255Bytes)
{
    const ModuleProcess process = Named(std::string(300, 'n'), -1, 0);
    const std::string file = FileForm(process);
    // The 13 bytes are 4 for the tag, 2 for the version, 1 for the name length and 6 for the
    // fields. One length byte holds at most 255, hence the cut.
    ASSERT_EQ(file.size(), 13u + 255u);
    EXPECT_EQ(static_cast<unsigned char>(file[6]), 255);
    ModuleProcess read;
    std::istringstream in(file);
    ASSERT_EQ(read.ReadStream(in), 1);
    EXPECT_EQ(read.GetName(), std::string(255, 'n'));
}

TEST(ModuleProcess, RefusesWrongTagOrVersionAndLeavesTheRecord)
{
    struct Case { std::string file; int expected; };
    // A second version byte of 02 and a changed tag are refused, while a first version byte of 01
    // is accepted.
    const Case cases[] = {
        {Hex("50 52 4F 43 00 02 00 01 02 00 7F 00 00"), 0},
        {Hex("50 52 4F 44 00 01 00 01 02 00 7F 00 00"), 0},
        {Hex("50 52 4F 43 01 01 00 01 02 00 7F 00 00"), 1},
    };
    for (const Case& c : cases) {
        ModuleProcess record = Named("keep", 3, 1);
        std::istringstream in(c.file);
        EXPECT_EQ(record.ReadStream(in), c.expected) << ToHex(c.file);
        EXPECT_EQ(record.GetName(), c.expected ? "" : "keep");
        EXPECT_EQ(record.GetInput(), c.expected ? 2 : 3);
    }
}

TEST(ModuleProcess, EveryTruncationFailsTheRead)
{
    const std::string file = FileForm(Named("Process 1", 1, 0));
    for (std::size_t length = 0; length < file.size(); ++length) {
        ModuleProcess record;
        std::istringstream in(file.substr(0, length));
        EXPECT_EQ(record.ReadStream(in), 0) << "length " << length;
    }
}

TEST(ModuleProcess, DecodesTheDeviceFormAndLogsIt)
{
    struct Case { std::string bytes; std::string log; ModuleProcess expected; };
    ModuleProcess full = Named("", 2, 1);
    full.SetCalibration(64);
    full.SetSmooth(3);
    full.SetDepth(4);
    // Missing bytes decode as zero, so the calibration becomes 0 here and not the default 127.
    ModuleProcess shortForm = Named("", -1, 0);
    shortForm.SetEnabled(1);
    shortForm.SetCalibration(0);
    // Of the twelve bytes in the last row, six are used and ten are logged.
    const Case cases[] = {
        {Hex("01 02 01 40 03 04"),
         "Init Module Process from DataVector: 0x01 02 01 40 03 04 \n", full},
        {Hex("01 FF"), "Init Module Process from DataVector: 0x01 ff \n", shortForm},
        {Hex("01 02 01 40 03 04 0A 0B 0C 0D 0E 0F"),
         "Init Module Process from DataVector: 0x01 02 01 40 03 04 0a 0b 0c 0d \n", full},
    };
    for (const Case& c : cases) {
        ModuleProcess record = Named("old name", 0, 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(record.FromDataVector(DataVector(c.bytes.begin(), c.bytes.end())), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
        EXPECT_EQ(record, c.expected) << ToHex(c.bytes);
    }
}

TEST(ModuleProcess, MissingInputSurvivesBothForms)
{
    ModuleProcess process;
    process.SetInput(-7);
    // Starts empty, so encoding has to size it. The input -7 is written as FF, not as its own low
    // byte F9, and FF is read as -1.
    DataVector device;
    process.ToDataVector(device);
    EXPECT_EQ(device[1], 0xFF);
    ModuleProcess decoded;
    testing::internal::CaptureStdout();
    decoded.FromDataVector(device);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(decoded.GetInput(), -1);
}

TEST(ModuleProcess, ResetRestoresTheDefaults)
{
    ModuleProcess process = Named("x", 3, 1);
    process.SetCalibration(1);
    process.Reset();
    EXPECT_EQ(process, ModuleProcess());
    // Literal values pin the defaults, since the comparison above would still hold if both sides
    // changed together.
    EXPECT_EQ(process.GetCalibration(), 127);
    EXPECT_EQ(process.GetEnabled(), 1);
}

} // namespace
