/*
 * Tests the reading of a version file, which holds three numbers and a HEX file name.
 * ParseVersionText is tried on strings, ReadLocalVersionFile on a file that the fixture rewrites
 * for each step, and FirmwareVersionText on plain numbers. A failed read must also clear what the
 * caller's structure held before.
 */
#include "version_file.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(ParseVersionText, TakesFourTokensSeparatedByAnyBlanks)
{
    struct Case {
        const char* label;
        std::string text;
        int first, second, third;
        const char* name;
    };
    // Text after the digits is dropped (12abc gives 12), a token without leading digits gives 0,
    // and numbers out of range stop at the int limits instead of wrapping.
    const Case cases[] = {
        {"one per line", "1\n2\n10\ngy_fw_1_2_10.hex\n", 1, 2, 10, "gy_fw_1_2_10.hex"},
        {"no final line feed", "1\n2\n10\ngy_fw_1_2_10.hex", 1, 2, 10, "gy_fw_1_2_10.hex"},
        {"tabs, blanks and CRLF runs", " \t1 \r\n\r\n 2\t\t7  new.hex\r\n", 1, 2, 7, "new.hex"},
        {"further tokens ignored", "3 0 1 a.hex b.hex 99", 3, 0, 1, "a.hex"},
        {"numbers read like atoi", "12abc -4 x9 f.hex", 12, -4, 0, "f.hex"},
        {"numbers held at the int limits", "99999999999 -99999999999 +5 f.hex", INT_MAX, INT_MIN, 5,
         "f.hex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto parsed = ParseVersionText(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->first, c.first);
        EXPECT_EQ(parsed->second, c.second);
        EXPECT_EQ(parsed->third, c.third);
        EXPECT_EQ(parsed->hexFileName, c.name);
    }
}

TEST(ParseVersionText, FewerThanFourTokensAreInvalid)
{
    for (const char* text : {"", " \r\n\t", "1 2 7", "1\n2\n7\n"})
        EXPECT_FALSE(ParseVersionText(text).has_value()) << text;
}

class VersionFileOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time from sharing one file.
        m_path = fs::temp_directory_path() / ("gy-version-" + std::to_string(::getpid()) + ".txt");
    }
    void TearDown() override { fs::remove(m_path); }

    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }

    fs::path m_path;
};

TEST_F(VersionFileOnDisk, ReadsTheFileAndRefusesAMissingOrShortOne)
{
    FirmwareVersionInfo info;
    Write("1 2 10 gy_fw.hex\n");
    ASSERT_TRUE(ReadLocalVersionFile(m_path.string(), info));
    EXPECT_EQ(info.second, 2);
    EXPECT_EQ(info.third, 10);
    EXPECT_EQ(info.hexFileName, "gy_fw.hex");

    Write("1 2 10\n");
    EXPECT_FALSE(ReadLocalVersionFile(m_path.string(), info));
    EXPECT_EQ(info.first, 0);
    EXPECT_EQ(info.third, 0);
    EXPECT_EQ(info.hexFileName, "");

    fs::remove(m_path);
    // The failed read before has already set this to 0, so a new value is needed to show that a
    // missing file clears it too.
    info.first = 7;
    EXPECT_FALSE(ReadLocalVersionFile(m_path.string(), info));
    EXPECT_EQ(info.first, 0);
}

TEST_F(VersionFileOnDisk, OnlyTheFirstHundredBytesAreRead)
{
    FirmwareVersionInfo info;
    // With 97 blanks the first 100 bytes end right after the 2, which leaves two tokens.
    Write(std::string(97, ' ') + "1 2 3 far.hex");
    EXPECT_FALSE(ReadLocalVersionFile(m_path.string(), info)) << "the third token lies past the first 100 bytes";

    // The numbers and their blanks take bytes 89 to 94, so six characters of the name still fit.
    // The cut name counts as valid.
    Write(std::string(88, ' ') + "1 2 3 far.hex");
    ASSERT_TRUE(ReadLocalVersionFile(m_path.string(), info));
    EXPECT_EQ(info.hexFileName, "far.he") << "cut at byte 100";
}

TEST(FirmwareVersionText, ShowsTheMinorWithTwoDigits)
{
    // Without the leading zero, 2.9 would look newer than 2.10.
    EXPECT_EQ(FirmwareVersionText(2, 9), "2.09");
    EXPECT_EQ(FirmwareVersionText(2, 10), "2.10");
    EXPECT_EQ(FirmwareVersionText(0, 0), "0.00");
}

} // namespace
