/*
 * Pins down how ReadHexImage turns HEX text into a flat byte image and how ImageChecksum adds such
 * an image up. The reader works by position in the line: it takes the 16 bytes after the record
 * header and lets neither the byte count nor the address steer it. Small texts go through ImageOf,
 * while the SrecCatFiles fixture writes a random binary, converts it with srec_cat and compares
 * what is read back.
 */
#include "hex_image.h"
#include "temporary_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string kRecord0To15 = ":10000000000102030405060708090A0B0C0D0E0F78";
const std::string kEndOfFile = ":00000001FF";

FirmwareImage Bytes(std::initializer_list<int> values)
{
    return FirmwareImage(values.begin(), values.end());
}

FirmwareImage Sequence(int first, int count)
{
    FirmwareImage bytes;
    for (int k = 0; k < count; ++k)
        bytes.push_back(static_cast<unsigned char>(first + k));
    return bytes;
}

FirmwareImage ImageOf(const std::string& text)
{
    std::istringstream in(text);
    // The byte put in beforehand would stay at the front of the result if the reader appended to
    // the image instead of replacing it.
    FirmwareImage image{0xEE};
    EXPECT_TRUE(ReadHexImage(in, image));
    return image;
}

TEST(ReadHexImage, TakesSixteenBytesFromEachFullLine)
{
    struct Case { const char* label; std::string text; FirmwareImage expected; };
    // The 16 bytes end at character 41: a colon, 8 header digits and 32 data digits. An 8-byte
    // record has only 27 characters and gives nothing, while a 15-byte record just reaches 41
    // because its checksum fills the last pair. In the row with bad pairs, zz has no byte before
    // it and gives 0, and xG repeats the 13 before it.
    const Case cases[] = {
        {"one 16-byte record", kRecord0To15 + "\n" + kEndOfFile + "\n", Sequence(0, 16)},
        {"only 8-byte records", ":0800000000010203040506071C\n:0800080008090A0B0C0D0E0F9C\n" + kEndOfFile + "\n",
         {}},
        {"leading blank", " " + kRecord0To15 + "\n", {}},
        {"lower-case digits", ":10000000000102030405060708090a0b0c0d0e0f78\n", Sequence(0, 16)},
        {"15-byte record gives its data and its checksum",
         ":0F000000000102030405060708090A0B0C0D0E79\n",
         Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x79})},
        {"32-byte record gives its first 16 bytes",
         ":20000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FF0\n",
         Sequence(0, 16)},
        {"carriage returns stay in the line", kRecord0To15 + "\r\n" + kEndOfFile + "\r\n", Sequence(0, 16)},
        {"last line without line feed", kRecord0To15, Sequence(0, 16)},
        {"bad pairs repeat the previous byte, zero first",
         ":10000000zz0102030405060708090A0B0C0DxG0F78\n",
         Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13, 15})},
        {"records in file order, addresses ignored",
         ":10001000101112131415161718191A1B1C1D1E1F68\n" + kRecord0To15 + "\n", [] {
             FirmwareImage both = Sequence(16, 16);
             const FirmwareImage first = Sequence(0, 16);
             both.insert(both.end(), first.begin(), first.end());
             return both;
         }()},
        {"empty file", "", {}},
        {"no line feed at all in binary noise", std::string(5000, '\0'), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ImageOf(c.text), c.expected);
    }
}

TEST(ReadHexImage, LinesLongerThanTheBufferAreSkippedWhole)
{
    // The record after the padding would count if the rest of the long line
    // were taken as a line of its own.
    const std::string longLine = std::string(99, 'A') + kRecord0To15 + "\n";
    // The first 99 characters are padding, so a reader that went on in the middle of the line
    // would find a colon there and return 32 bytes instead of 16.
    EXPECT_EQ(ImageOf(longLine + kRecord0To15 + "\n"), Sequence(0, 16));
    EXPECT_EQ(ImageOf(std::string(100000, ':') + kRecord0To15 + "\n"), FirmwareImage());

    // 98 characters and the line feed fill the buffer; one more does not fit.
    const std::string fits = kRecord0To15 + std::string(98 - kRecord0To15.size(), 'x') + "\n";
    // The record has 43 characters, so 55 fill characters make a line of 98 and 56 make one of 99.
    // The second line is dropped although its record is complete.
    const std::string tooLong = kRecord0To15 + std::string(99 - kRecord0To15.size(), 'x') + "\n";
    EXPECT_EQ(ImageOf(fits).size(), 16u);
    EXPECT_EQ(ImageOf(tooLong).size(), 0u);
}

TEST(ReadHexImage, MissingFileGivesAnEmptyImage)
{
    FirmwareImage image{1, 2, 3};
    EXPECT_FALSE(ReadHexImage("/nonexistent/gy-firmware.hex", image));
    EXPECT_TRUE(image.empty());
}

TEST(ImageChecksum, SumsTheStartOfTheImageIn16Bits)
{
    struct Case { FirmwareImage image; long length; int expected; };
    FirmwareImage large(30000, 1);
    // The sum is kept modulo 65536: 300 times 0xFF is 76500, which leaves 10964 or 0x2AD4. The
    // large image of ones shows that the usual length covers 24560 bytes, while -1 takes the whole
    // image. An image shorter than the length is summed up to its end.
    const Case cases[] = {
        {Sequence(0, 16), kFirmwareChecksumLength, 0x78},
        {FirmwareImage(300, 0xFF), kFirmwareChecksumLength, 0x2AD4},
        {FirmwareImage(100, 2), kFirmwareChecksumLength, 200},
        {large, kFirmwareChecksumLength, 24560},
        {large, -1, 30000},
        {large, 0, 0},
        {FirmwareImage(300, 0xFF), 2, 0x1FE},
        {FirmwareImage(1000, 0xFF), -1, (1000 * 0xFF) % 65536},
        {{}, kFirmwareChecksumLength, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageChecksum(c.image, c.length), c.expected) << c.image.size() << "/" << c.length;
}

// Files written by srec_cat from random binaries: 16-byte records give the
// binary back, past 64 KiB with extended address records in between; 32-byte
// records give the first half of each record.
class SrecCatFiles : public testing::Test, protected TemporaryFolder {
protected:
    SrecCatFiles() : TemporaryFolder("gy-hex-") {}

    FirmwareImage RandomBinary(std::size_t size, unsigned seed) const
    {
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 random(seed);
        FirmwareImage bytes(size);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(random());
        std::ofstream(Dir() / "in.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        return bytes;
    }

    // Converts the in.bin that RandomBinary wrote last, so that call has to come first. The
    // expectations are non-fatal because an ASSERT cannot be used in a function that returns a
    // value.
    FirmwareImage ConvertAndRead(int blockSize) const
    {
        const fs::path hex = Dir() / "out.hex";
        const std::string command = "srec_cat '" + (Dir() / "in.bin").string() + "' -Binary -Output '"
            + hex.string() + "' -Intel -Output_Block_Size " + std::to_string(blockSize);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        FirmwareImage image;
        EXPECT_TRUE(ReadHexImage(hex.string(), image));
        return image;
    }
};

TEST_F(SrecCatFiles, SixteenByteRecordsGiveTheBinary)
{
    // The sizes lie below 64 KiB, exactly on it and past it twice (144000 bytes). All are
    // multiples of 16, since a short last record would be lost in reading.
    for (std::size_t size : {16u * 1000u, 16u * 4096u, 16u * 9000u}) {
        const FirmwareImage binary = RandomBinary(size, static_cast<unsigned>(size));
        EXPECT_EQ(ConvertAndRead(16), binary) << size;
    }
}

TEST_F(SrecCatFiles, ThirtyTwoByteRecordsGiveTheirFirstHalves)
{
    const FirmwareImage binary = RandomBinary(32 * 3000, 7);
    FirmwareImage halves;
    for (std::size_t at = 0; at < binary.size(); at += 32)
        halves.insert(halves.end(), binary.begin() + static_cast<long>(at),
                      binary.begin() + static_cast<long>(at) + 16);
    EXPECT_EQ(ConvertAndRead(32), halves);
}

} // namespace
