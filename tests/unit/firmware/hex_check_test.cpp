/*
 * Checks which Intel HEX texts CheckHexText accepts and, for the others, which line it blames and
 * in which words. Check turns a string into a stream, ExpectRefused compares the result, and the
 * tables in the tests supply text, line and reason. The cases run from single malformed records to
 * well-formed files with a layout that is refused. The last test goes through real files with
 * CheckHexFile and needs the srec_cat program.
 */
#include "hex_check.h"
#include "temporary_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The last pair makes all bytes of a record add up to 0 modulo 256. Here the count 0x10 plus the
// data sum 0x78 gives 0x88, so the checksum is 0x78; the next record adds 0x10 for its address and
// ends in 0x68.
const std::string kRecord0To15 = ":10000000000102030405060708090A0B0C0D0E0F78";
const std::string kRecord0To15At16 = ":10001000000102030405060708090A0B0C0D0E0F68";
const std::string kExtendedAddress = ":020000040001F9";
const std::string kEndOfFile = ":00000001FF";

HexFileCheck Check(const std::string& text)
{
    std::istringstream in(text);
    return CheckHexText(in);
}

// A failure is reported at these lines and not at the table row, so the loops set SCOPED_TRACE
// first. Reasons are compared word for word.
void ExpectRefused(const std::string& text, int line, const std::string& reason)
{
    const HexFileCheck check = Check(text);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.problem.line, line);
    EXPECT_EQ(check.problem.reason, reason);
}

struct RefusedText {
    const char* label;
    std::string text;
    int line;
    const char* reason;
};

TEST(CheckHexText, WellFormedFilesPass)
{
    const std::string cases[] = {
        kRecord0To15 + "\n" + kEndOfFile + "\n",
        kRecord0To15 + "\r\n" + kExtendedAddress + "\r\n" + kEndOfFile + "\r\n",
        ":10000000000102030405060708090a0b0c0d0e0f78\n" + kEndOfFile,
        kRecord0To15 + "\n\n" + kEndOfFile + "\n\n",
        kEndOfFile + "\n",
    };
    for (const std::string& text : cases) {
        const HexFileCheck check = Check(text);
        EXPECT_TRUE(check.ok) << text << " -> line " << check.problem.line << ": " << check.problem.reason;
    }
}

TEST(CheckHexText, TheFirstFaultyLineIsNamed)
{
    struct Case {
        const char* label;
        std::string badLine;
        const char* reason;
    };
    // The rows with a wrong byte count, type or record length have a matching checksum, for
    // example 0x11 + 0x78 + 0x77 = 0x100, so the checksum is not what refuses them. Characters are
    // counted from 1 with the colon: data start at 10, and the second digit of the 16th byte is
    // character 41.
    const Case cases[] = {
        {"record checksum off by one", ":10000000000102030405060708090A0B0C0D0E0F79",
         "record checksum does not match"},
        {"a data byte changed", ":10000000000102030405060708090A0B0C0D0E1F78",
         "record checksum does not match"},
        {"blank before the colon", " " + kRecord0To15, "does not start with ':'"},
        {"not a hex digit", ":10000000000102030405060708090A0B0C0D0E0G78",
         "character 41 is not a hex digit"},
        {"odd digit count", ":10000000000102030405060708090A0B0C0D0E0F7", "odd number of hex digits"},
        {"byte count larger than the data", ":11000000000102030405060708090A0B0C0D0E0F77",
         "byte count 17 does not match the 16 data bytes of the line"},
        {"too short for a record", ":0000FF", "record too short"},
        {"unknown record type", ":00000006FA", "unknown record type 6"},
        {"end-of-file record with data", ":01000001AA54", "record type 1 with 1 data bytes"},
        {"extended address of three bytes", ":03000004000102F6", "record type 4 with 3 data bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectRefused(kRecord0To15 + "\n" + kRecord0To15At16 + "\n" + c.badLine + "\n" + kRecord0To15 + "\n" +
                          kEndOfFile + "\n",
                      3, c.reason);
    }
}

TEST(CheckHexText, ACutOffFileOrTextAfterTheEndIsRefused)
{
    // When the end-of-file record is missing, the line named is one past the last line read: 3
    // after two records, 1 for an empty text. In the cut record the final pair 13 counts as the
    // checksum, which leaves 3 data bytes.
    const RefusedText cases[] = {
        {"cut between records", kRecord0To15 + "\n" + kRecord0To15At16 + "\n", 3,
         "the file ends without its end-of-file record"},
        {"cut inside a record", kRecord0To15 + "\n:1000100010111213", 2, 
         "byte count 16 does not match the 3 data bytes of the line"},
        {"empty file", "", 1, "the file ends without its end-of-file record"},
        {"record after the end", kEndOfFile + "\n" + kRecord0To15 + "\n", 2,
         "text after the end-of-file record"},
    };
    for (const RefusedText& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectRefused(c.text, c.line, c.reason);
    }
}

// The image reader takes 16 bytes from each long enough line in file order;
// files it would read otherwise than their records describe are refused at
// the line where the two part.
TEST(CheckHexText, FilesTheImageReaderWouldMisreadAreRefusedAtTheirLine)
{
    const std::string record32 =
        ":20000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FF0";
    const std::string record15 = ":0F0010000102030405060708090A0B0C0D0E0F69";
    const std::string record8 = ":080010000001020304050607CC";
    const std::string record0To15At48 = ":10003000000102030405060708090A0B0C0D0E0F48";
    const std::string secondSegment = ":020000040030CA";
    // All checksums here match, so only size and position can cause a refusal. A record at 0x0000
    // must be followed by 0x0010, so 0x0030 leaves a gap. The address record with 0030 sets the
    // upper 16 bits, giving 0x300000, and the line blamed is that of the data after it.
    const RefusedText cases[] = {
        {"a 32-byte record", record32 + "\n" + kEndOfFile + "\n", 1,
         "a record of 32 data bytes, which the image reader would cut to its first 16 bytes "
         "(it takes only records of 16 data bytes)"},
        {"a 15-byte record", kRecord0To15 + "\n" + record15 + "\n" + kEndOfFile + "\n", 2,
         "a record of 15 data bytes, which the image reader would pad to 16 with its checksum byte "
         "(it takes only records of 16 data bytes)"},
        {"a short last record", kRecord0To15 + "\n" + record8 + "\n" + kEndOfFile + "\n", 2,
         "a record of 8 data bytes, which the image reader would skip (it takes only records of 16 data bytes)"},
        {"records in reverse order", kRecord0To15At16 + "\n" + kRecord0To15 + "\n" + kEndOfFile + "\n", 2,
         "address 0x0000 does not follow the previous record: it overlaps the data before 0x0020"},
        {"a gap", kRecord0To15 + "\n" + record0To15At48 + "\n" + kEndOfFile + "\n", 2,
         "address 0x0030 does not follow the previous record: a gap after 0x0010"},
        {"a second address segment", kRecord0To15 + "\n" + secondSegment + "\n" + kRecord0To15 + "\n" +
             kEndOfFile + "\n", 3,
         "data in another address segment (0x300000) than the records before it, which end at 0x0010"},
    };
    for (const RefusedText& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectRefused(c.text, c.line, c.reason);
    }
    EXPECT_TRUE(Check(record0To15At48 + "\n" + kEndOfFile + "\n").ok) << "the image starts at the first record";
}

TEST(CheckHexFile, SrecCatFilesOf16ByteRecordsPass32ByteOnesAndAMissingFileAreRefused)
{
    const TemporaryFolder folder("gy-hex-check-");
    const fs::path& dir = folder.Dir();
    // 70000 bytes go past 64 KiB, so the data continue in a second address segment. It is also
    // 4375 times 16, so no short last record spoils the 16-byte run. The temporary stream closes
    // before srec_cat reads the file.
    std::ofstream(dir / "in.bin", std::ios::binary) << std::string(70000, '\x5A');
    for (const char* blockSize : {"16", "32"}) {
        const std::string command = "srec_cat '" + (dir / "in.bin").string() + "' -Binary -Output '" +
                                    (dir / "out.hex").string() + "' -Intel -Output_Block_Size " + blockSize;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const HexFileCheck check = CheckHexFile((dir / "out.hex").string());
        EXPECT_EQ(check.ok, std::string(blockSize) == "16")
            << blockSize << ": line " << check.problem.line << ": " << check.problem.reason;
    }
    const HexFileCheck missing = CheckHexFile((dir / "missing.hex").string());
    EXPECT_FALSE(missing.ok);
    // Line numbers start at 1, so 0 says that no line is to blame.
    EXPECT_EQ(missing.problem.line, 0);
    EXPECT_EQ(missing.problem.reason, "the file cannot be opened");
}

} // namespace
