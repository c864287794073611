// The boot loader as the firmware update drives it: boot, erase, the file
// download and the checksum, all as raw reports.
#include "sim_fixture.h"

#include <numeric>

namespace {

// Holds one open simulated receiver and the steps of an update, which tests call in the order
// Boot, EraseAnswer, Download, ChecksumAnswer. Time moves only through AdvanceClock, so delays are
// stepped over and not waited for.
class SimBootLoader : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    dev_ = AddAndOpen("sim:1");
  }

  // 0xA0 counts only with 0xA6 behind it. It also works when the receiver is already in its boot
  // loader, which the tests that loop over several downloads rely on. The ASSERT ends only this
  // helper, not the test that called it.
  void Boot() {
    Send(dev_, {0xA0, 0xA6});
    ASSERT_EQ(ReadOne(dev_)[0], 0x33);
  }

  // Checks that nothing arrives before the delay has passed, then returns the first byte of the
  // answer. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  std::uint8_t EraseAnswer() {
    Send(dev_, {0xA1});
    EXPECT_TRUE(ReadAll(dev_).empty()) << "erasing takes a while";
    gysim::AdvanceClock(gysim::kFlashEraseDelayMs);
    return ReadOne(dev_)[0];
  }

  // Adds up at most count bytes, fewer if the file is shorter, and keeps the low 16 bits. The 0u
  // start makes the addition run in unsigned int and not in bytes.
  static std::uint16_t Sum(const Bytes& bytes, std::size_t count) {
    return static_cast<std::uint16_t>(
        std::accumulate(bytes.begin(), bytes.begin() + std::min(count, bytes.size()), 0u));
  }

  // The download as the protocol tables lay it out: header, blocks of 32, end.
  void Download(const Bytes& file, std::uint32_t blockField) {
    const std::uint32_t size = static_cast<std::uint32_t>(file.size());
    const std::uint16_t sum = Sum(file, file.size());
    // Size, block field and sum go low byte first: 24600 is 0x6018 and is sent as 18 60 00 00. The
    // block field comes from the caller, so that a test can send a wrong one.
    ASSERT_EQ(SendBytes(dev_, {0xAA, 1, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                               static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24),
                               static_cast<std::uint8_t>(blockField), static_cast<std::uint8_t>(blockField >> 8), 0, 0,
                               static_cast<std::uint8_t>(sum), static_cast<std::uint8_t>(sum >> 8)}),
              39);
    for (std::size_t start = 0, index = 0; start < file.size(); start += 32, ++index) {
      // The last block carries only what is left: 33 bytes go out as 32 and 1.
      const std::size_t n = std::min<std::size_t>(32, file.size() - start);
      // The number is a single byte and starts again at 0 after block 255, which the 24600-byte
      // file reaches with its 769 blocks. Six header bytes come before the data.
      Bytes block = {0xAC, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(index & 0xFF), 0, 0, 0};
      block.insert(block.end(), file.begin() + start, file.begin() + start + n);
      ASSERT_EQ(SendBytes(dev_, block), 39);
    }
    ASSERT_EQ(Send(dev_, {0xAE}), 39);
  }

  Bytes ChecksumAnswer() {
    Send(dev_, {0xA7});
    return ReadOne(dev_);
  }

  // Bytes run 3, 10, 17 and so on, and repeat only after 256 bytes. Any eight blocks in a row
  // therefore differ, and a lost or swapped neighbour changes the image.
  static Bytes FileOf(std::size_t size) {
    Bytes file(size);
    for (std::size_t i = 0; i < size; ++i) file[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return file;
  }

  hid_device* dev_ = nullptr;
};

TEST_F(SimBootLoader, BootNeedsItsKeyByteAndLeavesTheApplication) {
  Send(dev_, {0xA0});
  EXPECT_TRUE(ReadAll(dev_).empty());
  EXPECT_FALSE(gysim::State("sim:1")->bootLoader);
  // Sent while the application still runs, so that the silence after booting also covers
  // streaming.
  Send(dev_, {0xB1, 1});
  Boot();
  EXPECT_TRUE(gysim::State("sim:1")->bootLoader);
  gysim::AdvanceClock(500);
  Send(dev_, {0x45});
  EXPECT_TRUE(ReadAll(dev_).empty()) << "the boot loader neither streams nor answers pings";
}

TEST_F(SimBootLoader, EraseAnswersOnlyInTheBootLoader) {
  Send(dev_, {0xA1});
  // Lets the whole erase delay pass, so a late answer would be seen too.
  gysim::AdvanceClock(gysim::kFlashEraseDelayMs);
  EXPECT_TRUE(ReadAll(dev_).empty());
  Boot();
  EXPECT_EQ(EraseAnswer(), 0x37);
  EXPECT_TRUE(gysim::State("sim:1")->flashErased);
}

TEST_F(SimBootLoader, DownloadsAreAssembledAndChecksummed) {
  struct Case {
    std::size_t size;
    std::uint32_t blockField;
  };
  // The block field equals the number of blocks when the size is a multiple of 32, and is one more
  // otherwise: 64 bytes give 2, but 33 bytes are two blocks and give 3, and 24600 bytes are 769
  // blocks and give 770.
  for (const Case c : {Case{33, 3}, Case{64, 2}, Case{300, 11}, Case{24600, 770}}) {
    SCOPED_TRACE(c.size);
    Boot();
    ASSERT_EQ(EraseAnswer(), 0x37);
    const Bytes file = FileOf(c.size);
    Download(file, c.blockField);
    const gysim::Download download = gysim::State("sim:1")->download;
    EXPECT_EQ(download.fileId, 1);
    EXPECT_EQ(download.size, c.size);
    EXPECT_EQ(download.blockField, c.blockField);
    EXPECT_EQ(download.image, file);
    EXPECT_TRUE(download.complete);
    EXPECT_TRUE(download.problems.empty()) << download.problems.front();

    // The device sums no more than kChecksumLength bytes, while the sum in the header covers the
    // whole file, so the two can differ for a long file. The answer has the high byte first,
    // unlike the header.
    const std::uint16_t expected = Sum(file, gysim::kChecksumLength);
    const Bytes answer = ChecksumAnswer();
    EXPECT_LT(answer[0], 0x50) << "a status report";
    EXPECT_EQ(answer[1], expected >> 8);
    EXPECT_EQ(answer[2], expected & 0xFF);
  }
}

TEST_F(SimBootLoader, ABlockWithTheWrongNumberOrLengthIsReported) {
  Boot();
  EraseAnswer();
  SendBytes(dev_, {0xAA, 1, 64, 0, 0, 0, 2, 0, 0, 0, 0, 0});
  // The first block has the wrong number but its 32 bytes still count. The second has the right
  // number but a length above 32 and adds nothing, hence "only 32 of 64 bytes".
  SendBytes(dev_, {0xAC, 32, 1});
  SendBytes(dev_, {0xAC, 33, 1});
  Send(dev_, {0xAE});
  const gysim::Download download = gysim::State("sim:1")->download;
  // Must be an ASSERT, since the lines after it index into the list.
  ASSERT_EQ(download.problems.size(), 4u);
  EXPECT_EQ(download.problems[0], "block 0 numbered 1");
  EXPECT_EQ(download.problems[1], "block 1 has a bad length 33");
  EXPECT_EQ(download.problems[2], "only 32 of 64 bytes");
  EXPECT_EQ(download.problems[3], "byte sum differs from the header");
}

TEST_F(SimBootLoader, AHeaderWhoseBlockFieldDoesNotFitItsSizeIsReported) {
  struct Case {
    std::size_t size;
    std::uint32_t blockField;
    const char* problem;
  };
  // Everything but the block field is right in these downloads, so exactly one problem may be
  // reported.
  for (const Case c : {Case{33, 2, "block field 2, expected 3 for 33 bytes"},
                       Case{64, 3, "block field 3, expected 2 for 64 bytes"}}) {
    SCOPED_TRACE(c.size);
    Boot();
    ASSERT_EQ(EraseAnswer(), 0x37);
    Download(FileOf(c.size), c.blockField);
    const gysim::Download download = gysim::State("sim:1")->download;
    ASSERT_EQ(download.problems.size(), 1u);
    EXPECT_EQ(download.problems[0], c.problem);
  }
}

TEST_F(SimBootLoader, ResetAfterAGoodDownloadComesBackWithTheNewFirmwareAndAfterABadOneInTheBootLoader) {
  ASSERT_TRUE(gysim::ConfigureFromText("fw=1.2,newfw=1.3", nullptr));
  struct Case {
    const char* what;
    std::uint32_t blockField;
    bool strayBlock;
    bool inBootLoader;
  };
  // The good download comes last. The two before it end in the boot loader, and the next pass
  // boots, erases and downloads from there.
  for (const Case c : {Case{"download with a stray block", 2, true, true},
                       Case{"header with a wrong block field", 3, false, true},
                       Case{"good download", 2, false, false}}) {
    SCOPED_TRACE(c.what);
    dev_ = Open("sim:1");
    ASSERT_NE(dev_, nullptr);
    Boot();
    ASSERT_EQ(EraseAnswer(), 0x37);
    const Bytes file = FileOf(64);
    Download(file, c.blockField);
    // Both blocks of the 64-byte file and the end report have already been sent, so block 2 is one
    // too many and spoils a download that was good until then.
    if (c.strayBlock) SendBytes(dev_, {0xAC, 32, 2});
    Send(dev_, {0xA5});
    // The receiver is away for this long after a reset, so it is opened anew only afterwards, and
    // the old handle is not used again.
    gysim::AdvanceClock(gysim::kResetAbsenceMs);
    hid_device* again = Open("sim:1");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(gysim::State("sim:1")->bootLoader, c.inBootLoader);
    Send(again, {0x45});
    const std::vector<Bytes> alive = ReadAll(again);
    if (c.inBootLoader) {
      EXPECT_TRUE(alive.empty()) << "the boot loader does not answer Ping";
      continue;
    }
    ASSERT_EQ(alive.size(), 1u);
    EXPECT_EQ(alive[0][0], 0x32);
    // Bytes 5 and 6 hold the firmware version, now the 1.3 configured as newfw and no longer 1.2.
    EXPECT_EQ(alive[0][5], 1);
    EXPECT_EQ(alive[0][6], 3);
  }
}

// The faults of a firmware download strike once, at the configured block.
TEST_F(SimBootLoader, DownloadFaultsStrikeAtTheirBlock) {
  struct Case {
    const char* what;
    unsigned fault;
    int writeOfBlock2;     // what hid_write returns for block 2
    int blocksTaken;       // of the 4 blocks sent
    bool answersChecksum;
    bool present;
  };
  const Case cases[] = {
      {"block lost", gysim::kLoseBlock, 39, 3, true, true},
      {"write fails once", gysim::kWriteFailsOnce, -1, 3, true, true},
      {"silent after the block", gysim::kSilentAfterBlock, 39, 3, false, true},
      {"unplugged after the block", gysim::kUnplugAfterBlock, 39, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets up the simulator from scratch, including the manual clock and the receiver,
    // so a fault from one case cannot reach the next.
    gysim::Reset();
    gysim::UseManualClock();
    gysim::ReceiverConfig config;
    config.path = "sim:1";
    config.faults = c.fault;
    // Counted from 0, so the third of the four blocks is hit and one more follows to show the
    // state afterwards.
    config.faultBlock = 2;
    ASSERT_TRUE(gysim::AddReceiver(config));
    dev_ = Open("sim:1");
    Boot();
    ASSERT_EQ(EraseAnswer(), 0x37);
    const Bytes file = FileOf(128);
    const std::uint16_t sum = Sum(file, file.size());
    SendBytes(dev_, {0xAA, 1, 128, 0, 0, 0, 4, 0, 0, 0, static_cast<std::uint8_t>(sum), static_cast<std::uint8_t>(sum >> 8)});
    for (std::uint8_t index = 0; index < 4; ++index) {
      Bytes block = {0xAC, 32, index, 0, 0, 0};
      block.insert(block.end(), file.begin() + 32 * index, file.begin() + 32 * (index + 1));
      const int written = SendBytes(dev_, block);
      // Block 2 returns what its fault dictates. The others return 39, except block 3 once the
      // receiver is unplugged, which gives -1. A lost block still returns 39, so the return value
      // alone does not reveal it.
      EXPECT_EQ(written, index == 2 ? c.writeOfBlock2 : (c.present || index < 2 ? 39 : -1)) << int(index);
    }
    EXPECT_EQ(gysim::State("sim:1")->download.blocksReceived, c.blocksTaken);
    EXPECT_EQ(gysim::State("sim:1")->present, c.present);
    // An unplugged receiver cannot be asked for its checksum.
    if (!c.present) continue;
    Send(dev_, {0xA7});
    EXPECT_EQ(ReadAll(dev_).size(), c.answersChecksum ? 1u : 0u);
  }
}

TEST_F(SimBootLoader, AnEraseThatIsNeverAnsweredAndAReceiverStartingInItsBootLoader) {
  gysim::SetFaults("sim:1", gysim::kEraseUnanswered);
  Boot();
  Send(dev_, {0xA1});
  // Ten times the normal delay, to tell an erase that is never answered from a slow one.
  gysim::AdvanceClock(10 * gysim::kFlashEraseDelayMs);
  EXPECT_TRUE(ReadAll(dev_).empty());

  ASSERT_TRUE(gysim::ConfigureFromText("path=sim:boot,faults=bootloader", nullptr));
  dev_ = Open("sim:boot");
  ASSERT_NE(dev_, nullptr);
  // In the boot loader from the start, without a Boot call. Boot and erase must still be answered
  // there, as the end of the test checks.
  EXPECT_TRUE(gysim::State("sim:boot")->bootLoader);
  Send(dev_, {0x45});
  Send(dev_, {0x47});
  EXPECT_TRUE(ReadAll(dev_).empty()) << "neither Ping nor the name request is answered";
  Boot();
  EXPECT_EQ(EraseAnswer(), 0x37);
}

// The erase alone is enough: with no download and no reset command, losing power must not bring
// the application back.
TEST_F(SimBootLoader, AReceiverUnpluggedAfterItsEraseComesBackInItsBootLoader) {
  Boot();
  ASSERT_EQ(EraseAnswer(), 0x37);
  gysim::Unplug("sim:1");
  gysim::Replug("sim:1");
  EXPECT_TRUE(gysim::State("sim:1")->bootLoader);
}

} // namespace
