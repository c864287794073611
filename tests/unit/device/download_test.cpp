/*
 * Checks a file download to the simulated receiver, from the link's state and status text down to
 * the bytes of the reports. A download goes out as one header report, one report per block of up
 * to 32 bytes and one end report. DownloadStep prepares the next report and Process carries the
 * traffic, so both must be called in turn until the state leaves Running.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "sim_receiver_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

class DownloadTest : public SimReceiverTest
{
protected:
    // Runs the download the way the link window does: one step and one poll per tick.
    int RunDownload(const Bytes& file, int fileId)
    {
        link.SetDownloadFile(file);
        link.SetDownloadFileId(fileId);
        link.StartDownload(true);
        int ticks = 0;
        // The limit on ticks ends the loop if a download never leaves Running.
        while (link.GetDownloadState() == DownloadState::Running && ticks < 100000) {
            link.DownloadStep();
            link.Process();
            ++ticks;
        }
        return ticks;
    }

    static Bytes FileOf(int size)
    {
        Bytes file(static_cast<std::size_t>(size));
        // The bytes run 7, 8, up to 255 and then wrap to 0, as the element type is unsigned char.
        std::iota(file.begin(), file.end(), 7);
        return file;
    }
};

TEST_F(DownloadTest, ReceiverAssemblesFilesOfPartialAndWholeBlocks)
{
    // The block field is not simply the number of blocks sent: 33 bytes go out as 32 + 1 with a
    // field of 3, 64 bytes as 32 + 32 with a field of 2.
    const struct { int size; unsigned blockField; std::vector<int> blockLengths; } cases[] = {
        {33, 3, {32, 1}},
        {64, 2, {32, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Both cases share one connection, so the reports of the first would otherwise be counted
        // in the second.
        gysim::ClearSentReports(kPath);
        const Bytes file = FileOf(c.size);
        EXPECT_EQ(RunDownload(file, 1), 4);
        EXPECT_EQ(link.GetDownloadState(), DownloadState::Completed);
        EXPECT_EQ(link.GetStatusText(), "File Download completed!");
        EXPECT_FALSE(link.IsBusy());

        const gysim::Download download = ReceiverState().download;
        EXPECT_EQ(download.fileId, 1);
        EXPECT_EQ(download.size, static_cast<unsigned>(c.size));
        EXPECT_EQ(download.blockField, c.blockField);
        EXPECT_EQ(download.headerSum, std::accumulate(file.begin(), file.end(), 0u) & 0xFFFF);
        EXPECT_EQ(Bytes(download.image.begin(), download.image.end()), file);
        EXPECT_TRUE(download.complete);
        EXPECT_TRUE(download.problems.empty()) << download.problems.front();

        const auto received = ReceivedByReceiver();
        ASSERT_EQ(received.size(), 4u);
        EXPECT_EQ(received[0][0], 0xAA);
        for (std::size_t block = 0; block < 2; ++block) {
            const auto& report = received[1 + block];
            EXPECT_EQ(report[0], 0xAC);
            EXPECT_EQ(report[1], c.blockLengths[block]);
            EXPECT_EQ(report[2], block);
            EXPECT_EQ(Bytes(report.begin() + 3, report.begin() + 6), Bytes(3, 0));
        }
        EXPECT_EQ(received[3], [] { Bytes end(38, 0); end[0] = 0xAE; return end; }());
    }
}

TEST_F(DownloadTest, HeaderSumOf300BytesOfFFWrapsAt16Bits)
{
    // The sum is 300 * 255 = 76500, and 76500 - 65536 = 10964 = 0x2AD4, sent low byte first as D4
    // 2A. The size 300 = 0x012C likewise goes out as 2C 01.
    link.SetDownloadFile(Bytes(300, 0xFF));
    link.StartDownload(true);
    link.DownloadStep();
    EXPECT_EQ(link.GetStatusText(), "Downloading File...");
    link.Process();

    const auto header = ReceivedByReceiver().at(0);
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 12),
              (Bytes{0xAA, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0xD4, 0x2A}));
    EXPECT_EQ(ReceiverState().download.headerSum, 0x2AD4);
}

TEST_F(DownloadTest, BlockIndexKeepsItsLow8BitsPast256Blocks)
{
    // This makes 258 whole blocks and one of 5 bytes, 259 in all, with the header and end reports
    // around them.
    const Bytes file = FileOf(258 * 32 + 5);
    RunDownload(file, 1);

    const auto received = ReceivedByReceiver();
    ASSERT_EQ(received.size(), 1u + 259u + 1u);
    const struct { int block; int indexByte; } cases[] = {{255, 255}, {256, 0}, {257, 1}, {258, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(received[1 + c.block][2], c.indexByte) << "block " << c.block;
    EXPECT_EQ(received[1 + 258][1], 5);
    EXPECT_EQ(Bytes(received[1 + 256].begin() + 6, received[1 + 256].end()),
              Bytes(file.begin() + 256 * 32, file.begin() + 257 * 32));
}

TEST_F(DownloadTest, StatusTextCountsBlocksAndAStopHoldsTheIndex)
{
    link.SetDownloadFile(FileOf(100));
    EXPECT_EQ(link.GetDownloadBlockCount(), 4);
    link.StartDownload(true);
    link.DownloadStep();
    link.DownloadStep();
    // The first step was the header and the second was block 0. The text names the block just
    // handled, while GetDownloadBlock already gives the next one, 1.
    EXPECT_EQ(link.GetStatusText(), "Downloading File: 0/4 blocks");
    EXPECT_TRUE(link.IsBusy());
    EXPECT_EQ(link.GetDownloadBlock(), 1);

    link.StartDownload(false);
    EXPECT_EQ(link.GetDownloadState(), DownloadState::Stopped);
    // A step while stopped still returns true but moves nothing, so the result does not tell
    // whether a block went out.
    EXPECT_TRUE(link.DownloadStep());
    EXPECT_EQ(link.GetDownloadBlock(), 1);
    EXPECT_FALSE(link.IsBusy());

    link.Disconnect();
    link.StartDownload(true);
    EXPECT_EQ(link.GetDownloadState(), DownloadState::Stopped) << "no download without a receiver";
}

} // namespace
