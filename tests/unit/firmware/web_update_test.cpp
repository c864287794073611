/*
 * Tests a version comparison, a check for bare file names and the escaping of text for a URL path,
 * each on its own with fixed inputs and expected results.
 */
#include "web_update.h"

#include <gtest/gtest.h>

namespace {

TEST(IsNewerVersion, TheFirstNumberThatDiffersDecides)
{
    // The file names differ even where the versions are equal, so a result that depended on them
    // would show. 1.2.10 must beat 1.2.9 as numbers, although as text "10" sorts before "9".
    const struct {
        FirmwareVersionInfo server;
        FirmwareVersionInfo local;
        bool newer;
    } cases[] = {
        {{1, 2, 7, "a.hex"}, {1, 2, 5, "b.hex"}, true},
        {{1, 3, 0, "a.hex"}, {1, 2, 5, "b.hex"}, true},
        {{1, 2, 7, "a.hex"}, {1, 3, 0, "b.hex"}, false},
        {{2, 0, 0, "a.hex"}, {1, 9, 9, "b.hex"}, true},
        {{1, 9, 9, "a.hex"}, {2, 0, 0, "b.hex"}, false},
        {{1, 2, 5, "a.hex"}, {1, 2, 5, "b.hex"}, false},
        {{0, 0, 1, "a.hex"}, {0, 0, 0, "b.hex"}, true},
        {{1, 2, 10, "a.hex"}, {1, 2, 9, "b.hex"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.server.first << "." << c.server.second << "."
                                        << c.server.third << " against " << c.local.first << "."
                                        << c.local.second << "." << c.local.third);
        EXPECT_EQ(IsNewerVersion(c.server, c.local), c.newer);
    }
}

TEST(IsPlainFileName, OnlyANameDirectlyInsideTheFolderIsAccepted)
{
    // The last row passes its length, 14, to keep the bytes after the NUL; a check that stopped at
    // the NUL would see only x.hex.
    const struct {
        std::string name;
        bool plain;
    } cases[] = {
        {"gyusb_1_2_7.hex", true},
        {"GY USB 1.2.7.HEX", true},
        {".hidden.hex", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x.hex", false},
        {"/tmp/x.hex", false},
        {"sub/x.hex", false},
        {"x.hex/", false},
        {"..\\x.hex", false},
        {"C:\\x.hex", false},
        {"x..hex", false},
        {std::string("x.hex\0/../../y", 14), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << '"' << c.name << '"';
}

TEST(UrlPathPart, OnlyUnreservedCharactersStayAsTheyAre)
{
    EXPECT_EQ(UrlPathPart("gyusb_1.2-7~b.HEX"), "gyusb_1.2-7~b.HEX");
    EXPECT_EQ(UrlPathPart("gy 1#2?3%.hex"), "gy%201%232%3F3%25.hex");
    // The letter's two UTF-8 bytes are escaped one by one, and the slash too, so that it cannot
    // start a new path segment.
    EXPECT_EQ(UrlPathPart("\xc3\xa9/"), "%C3%A9%2F");
}

} // namespace
