/*
 * Tests helpers that move integers and strings between memory, byte vectors and streams. Integers
 * have a width in bytes and a byte order, and strings a field length. When a stream runs out, its
 * fail state tells the caller, not the returned value.
 */
#include "byte_stream.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// Appends one byte at a time, so zero bytes are kept where a plain string literal would end.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(ReadInt, CombinesInEitherOrder)
{
    struct Case { std::string in; int width; int order; uint32_t expected; };
    // Big-endian 01 02 is 1 * 256 + 2 = 258, little-endian it is 2 * 256 + 1 = 513.
    const Case cases[] = {
        {Bytes({1, 2}), 2, kBigEndian, 258},
        {Bytes({1, 2}), 2, kLittleEndian, 513},
        {Bytes({0x41, 0x58, 0x49, 0x53}), 4, kBigEndian, 0x41584953u},
        {Bytes({0xFF}), 1, kBigEndian, 255},
        {Bytes({1, 2}), 0, kBigEndian, 0},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.in);
        EXPECT_EQ(ReadInt(in, c.width, c.order), c.expected) << c.width << "/" << c.order;
    }
}

TEST(ReadInt, ShortReadGivesZerosNotStaleBytes)
{
    // This read handles four nonzero bytes, so leftovers would appear in the second result, where
    // the three missing bytes must count as zero.
    std::istringstream full(Bytes({0xAA, 0xBB, 0xCC, 0xDD}));
    ReadInt(full, 4, kBigEndian);
    std::istringstream shortStream(Bytes({0x01}));
    EXPECT_EQ(ReadInt(shortStream, 4, kBigEndian), 0x01000000u);
    EXPECT_TRUE(shortStream.fail());
}

TEST(WriteInt, SplitsLowBytes)
{
    struct Case { int width; int64_t value; int order; std::string expected; };
    const Case cases[] = {
        {1, -1, kBigEndian, Bytes({0xFF})},
        {2, 1, kBigEndian, Bytes({0x00, 0x01})},
        {4, 0x41584953, kLittleEndian, Bytes({0x53, 0x49, 0x58, 0x41})},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        WriteInt(out, c.width, c.value, c.order);
        EXPECT_EQ(out.str(), c.expected);
        // PutInt must lay out the same bytes in memory as WriteInt sends to the stream.
        unsigned char buffer[4] = {};
        PutInt(buffer, c.width, c.value, c.order);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), c.width), c.expected);
    }
}

TEST(WriteString, PadsOrCutsToTheField)
{
    // The field has exactly the given length, so text that fills it gets no terminating zero.
    struct Case { std::string text; unsigned length; std::string expected; };
    const Case cases[] = {
        {"abc", 5, Bytes({0x61, 0x62, 0x63, 0, 0})},
        {"abcdef", 3, "abc"},
        {"", 2, Bytes({0, 0})},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        WriteString(out, c.text, c.length);
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST(Strings, ConvertBytesAndNarrowWideText)
{
    DataVector bytes;
    StringToBytes("ab", bytes);
    EXPECT_EQ(bytes, (DataVector{'a', 'b'}));
    std::string back;
    BytesToString(bytes, back);
    EXPECT_EQ(back, "ab");
    // U+0141 keeps only its low byte, 0x41, which is A.
    EXPECT_EQ(NarrowString(L"\u0141x"), "Ax");
}

} // namespace

namespace {

TEST(ReadString, AppendsAndStopsAtTheEnd)
{
    struct Case { std::string in; unsigned count; std::string expected; bool fails; };
    const Case cases[] = {
        {"abcdef", 3, "xabc", false},
        {"ab", 5, "xab", true},
        {"ab", 0, "x", false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.in);
        // Starts non-empty to show that the read appends. The result is 1 even when two of five
        // bytes arrive; the fail flag reveals the shortage.
        std::string text = "x";
        EXPECT_EQ(ReadString(in, text, c.count), 1);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(in.fail(), c.fails) << c.in << "/" << c.count;
    }
}

} // namespace
