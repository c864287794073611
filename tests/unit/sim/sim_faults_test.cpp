// Receivers that misbehave on demand, and the text that sets receivers up.
#include "sim_fixture.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

namespace {

using SimFaults = SimTest;
using SimConfiguration = SimTest;

// The write calls still succeed and are still recorded. Silence shows only in that no answer, no
// stream report and no change of state follows.
TEST_F(SimFaults, SilentReceiverTakesWritesButDoesNothing) {
  hid_device* dev = AddAndOpen("sim:1", "Quiet");
  ASSERT_TRUE(gysim::SetFaults("sim:1", gysim::kSilent));
  EXPECT_EQ(Send(dev, {0x45}), 39);
  Send(dev, {0x47});
  // Names Process module 0 with its enabled byte at 0. Had the receiver taken it, the check below
  // would find enabled 0 instead of the 1 it starts with.
  SendBytes(dev, {0xC2, 1, 0, 0, 0, 0, 0, 0, 0});
  Send(dev, {0xB1, 1});
  // Gives the stream asked for with 0xB1 a full second to send something, so an empty read means
  // silence rather than too little time.
  gysim::AdvanceClock(1000);
  EXPECT_TRUE(ReadAll(dev).empty());
  const gysim::ReceiverState state = *gysim::State("sim:1");
  EXPECT_EQ(state.running.process[0].enabled, 1) << "the module was not taken";
  EXPECT_EQ(gysim::SentReports("sim:1").size(), 4u);
}

TEST_F(SimFaults, NoNameAnswerStillAnswersThePing) {
  hid_device* dev = AddAndOpen("sim:1");
  ASSERT_TRUE(gysim::SetFaults("sim:1", gysim::kNoNameAnswer));
  Send(dev, {0x47});
  EXPECT_TRUE(ReadAll(dev).empty());
  Send(dev, {0x45});
  EXPECT_EQ(ReadOne(dev)[0], 0x32);
}

// Three boot loader faults on one handle. SetFaults replaces the whole set of faults: the second
// call leaves out kWrongBootAnswer, and the same 0xA0 command then gets 0x33 and the boot loader
// starts.
TEST_F(SimFaults, BootLoaderFaults) {
  hid_device* dev = AddAndOpen("sim:1");
  ASSERT_TRUE(gysim::SetFaults("sim:1", gysim::kWrongBootAnswer));
  Send(dev, {0xA0, 0xA6});
  EXPECT_EQ(ReadOne(dev)[0], 0x45);
  EXPECT_FALSE(gysim::State("sim:1")->bootLoader);

  ASSERT_TRUE(gysim::SetFaults("sim:1", gysim::kFailedErase | gysim::kChecksumMismatch));
  Send(dev, {0xA0, 0xA6});
  EXPECT_EQ(ReadOne(dev)[0], 0x33);
  Send(dev, {0xA1});
  // The erase answer is due only when this delay has passed on the manual clock. Its first byte
  // 0x00 equals the zeros ReadOne hands back when nothing waits, so it is ReadOne's own count
  // check that proves an answer came.
  gysim::AdvanceClock(gysim::kFlashEraseDelayMs);
  EXPECT_EQ(ReadOne(dev)[0], 0x00);
  EXPECT_FALSE(gysim::State("sim:1")->flashErased);

  SendBytes(dev, {0xAA, 1, 2, 0, 0, 0, 1, 0, 0, 0, 0x30, 0x01});
  // The two data bytes add up to 0x10 + 0x20 = 0x30. The answer to 0xA7 carries the sum high byte
  // first, so with the fault it reads 0x00, 0x31.
  SendBytes(dev, {0xAC, 2, 0, 0, 0, 0, 0x10, 0x20});
  Send(dev, {0xAE});
  Send(dev, {0xA7});
  const Bytes answer = ReadOne(dev);
  EXPECT_EQ(answer[1], 0x00);
  EXPECT_EQ(answer[2], 0x31) << "one more than the true sum 0x30";
}

TEST_F(SimFaults, ShortReportsCutEveryInputReport) {
  hid_device* dev = AddAndOpen("sim:1", "A long enough name");
  ASSERT_TRUE(gysim::SetFaults("sim:1", gysim::kShortReports));
  Send(dev, {0x47});
  const Bytes answer = ReadOne(dev);
  ASSERT_EQ(answer.size(), static_cast<std::size_t>(gysim::kShortReportLength));
  // One code byte and 15 characters fill the cut report. The name has no zero byte within that
  // length, so TextAt stops at the end of the report instead.
  EXPECT_EQ(TextAt(answer, 1), "A long enough n");
}

TEST_F(SimFaults, AccessDeniedIsListedButRefusesTheOpenWithEacces) {
  gysim::ReceiverConfig config;
  config.path = "sim:1";
  config.faults = gysim::kAccessDenied;
  ASSERT_TRUE(gysim::AddReceiver(config));
  hid_device_info* list = hid_enumerate(0x04D8, 0xF66F);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->path, "sim:1");
  hid_free_enumeration(list);

  // errno is cleared before each open because a successful call need not reset it. Without this
  // the checks could pass on a value left by an earlier call.
  errno = 0;
  EXPECT_EQ(hid_open_path("sim:1"), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_NE(std::wstring(hid_error(nullptr)).find(L"Permission denied"), std::wstring::npos);

  // A path that does not exist must stay distinguishable from one that may not be opened: ENOENT
  // here, EACCES above.
  errno = 0;
  EXPECT_EQ(hid_open_path("sim:absent"), nullptr);
  EXPECT_EQ(errno, ENOENT);

  ASSERT_TRUE(gysim::SetFaults("sim:1", gysim::kNoFault));
  EXPECT_NE(Open("sim:1"), nullptr);
}

// A write to a stalled receiver blocks the writing thread in real time, even
// on the manual clock, while the receiver goes on answering reads; it fails
// in the end and the receiver never sees the report.
TEST_F(SimFaults, AStalledWriteBlocksForItsTimeThenFailsWhileReadsGoOn) {
  std::string error;
  ASSERT_TRUE(gysim::ConfigureFromText("name=Stuck,faults=stalledwrite,stall=300", &error)) << error;
  hid_device* dev = Open("sim:1");
  ASSERT_NE(dev, nullptr);
  // Taken before the writer thread starts, so the measured time covers the whole stall and the
  // lower bound of 300 ms holds however late that thread is scheduled.
  const auto start = std::chrono::steady_clock::now();
  auto write = std::async(std::launch::async, [dev] {
    // errno belongs to the thread that made the call. It is cleared, read and returned inside the
    // lambda, since the main thread would see its own errno.
    errno = 0;
    const int written = Send(dev, {0x45});
    return std::make_pair(written, errno);
  });
  // 100 ms is well inside the 300 ms stall, so a timeout here shows the write is still blocked
  // when the read below is tried.
  ASSERT_EQ(write.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  ASSERT_TRUE(gysim::SendUnprompted("sim:1", {0x32}));
  EXPECT_EQ(ReadOne(dev)[0], 0x32) << "the stall holds no lock that reads need";
  EXPECT_EQ(write.get(), std::make_pair(-1, ETIMEDOUT));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_TRUE(gysim::SentReports("sim:1").empty());
  EXPECT_EQ(gysim::State("sim:1")->sentCount, 0u);
}

// Whatever makes the handle useless ends a stall at once: the writer is not
// left blocked on a receiver that is gone or a handle that was closed.
TEST_F(SimFaults, UnplugRemoveResetOrCloseEndAStalledWriteAtOnce) {
  const std::function<void(hid_device*)> interruptions[] = {
      [](hid_device*) { gysim::Unplug("sim:1"); },
      [](hid_device*) { gysim::RemoveReceiver("sim:1"); },
      [](hid_device*) { gysim::Reset(); },
      [](hid_device* dev) { hid_close(dev); },
  };
  // Every round starts from a reset simulation with a new receiver at the same path, because the
  // round before has unplugged, removed or closed what it used.
  for (std::size_t k = 0; k < std::size(interruptions); ++k) {
    SCOPED_TRACE(k);
    gysim::Reset();
    gysim::ReceiverConfig config;
    config.path = "sim:1";
    config.faults = gysim::kStalledWrite;
    // A minute is far longer than the 10 seconds waited below. A future that is ready in that time
    // was released by the interruption and not by the stall running out.
    config.writeStallMs = 60000;
    ASSERT_TRUE(gysim::AddReceiver(config));
    // Opened directly instead of through the fixture's Open, which would remember the handle and
    // close it in TearDown. This loop closes its handles itself, and that would be a second close.
    hid_device* dev = hid_open_path("sim:1");
    ASSERT_NE(dev, nullptr);
    auto write = std::async(std::launch::async, [dev] { return Send(dev, {0x45}); });
    // Makes sure the write has begun and is blocked before the interruption comes.
    ASSERT_EQ(write.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    interruptions[k](dev);
    ASSERT_EQ(write.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "still blocked";
    EXPECT_EQ(write.get(), -1);
    // The last interruption has already closed the handle: with four entries, k = 3 fails the
    // condition and the second close is skipped.
    if (k + 1 < std::size(interruptions)) hid_close(dev);
  }
}

TEST_F(SimConfiguration, TextSetsUpReceivers) {
  std::string error;
  // Receivers are separated by a semicolon or a line break, a line starting with # is skipped, and
  // blanks after a comma do not count.
  ASSERT_TRUE(gysim::ConfigureFromText(
      "name=Stage Left,fw=1.2,newfw=1.3;\n# a spare\nname=Spare, fw=2.10, faults=silent+short+denied, ring=on, rate=200, "
      "path=usb:9, serial=X9",
      &error))
      << error;
  // A receiver without a path gets one from its position, so the first is sim:1.
  const auto left = gysim::State("sim:1");
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->name, "Stage Left");
  EXPECT_EQ(left->firmwareMajor, 1);
  EXPECT_EQ(left->firmwareMinor, 2);
  EXPECT_EQ(left->faults, gysim::kNoFault);
  EXPECT_EQ(left->running.process[0].input, -1) << "no modules unless set";
  const auto spare = gysim::State("usb:9");
  ASSERT_TRUE(spare.has_value());
  EXPECT_EQ(spare->name, "Spare");
  // The part after the dot is a whole number and not a decimal fraction: 2.10 means minor 10, not
  // 1.
  EXPECT_EQ(spare->firmwareMinor, 10);
  EXPECT_EQ(spare->faults, gysim::kSilent | gysim::kShortReports | gysim::kAccessDenied);
  EXPECT_TRUE(spare->ringOn);
  EXPECT_EQ(spare->monitorRate, 200);
  hid_device_info* list = hid_enumerate(0x04D8, 0xF66F);
  ASSERT_NE(list, nullptr);
  // Both receivers are listed, in the order of the text, even though the second has the denied
  // fault.
  ASSERT_NE(list->next, nullptr);
  EXPECT_STREQ(list->next->serial_number, L"X9");
  hid_free_enumeration(list);

  // The word none leaves no receiver at all, including those set up above. Ids 0 and 0 match any
  // device in hid_enumerate, so a null list means nothing is left.
  ASSERT_TRUE(gysim::ConfigureFromText("none", &error));
  EXPECT_EQ(hid_enumerate(0, 0), nullptr);
}

TEST_F(SimConfiguration, MistakesChangeNothing) {
  // Pairs of a text and the exact error it must give. Receivers are counted from 1, and the error
  // quotes the whole setting, so with two receivers a bad second one is reported as receiver 2.
  const char* mistakes[][2] = {
      {"name=A,colour=red", "receiver 1: cannot use \"colour=red\""},
      {"name=A;fw=1", "receiver 2: cannot use \"fw=1\""},
      {"faults=silent+loud", "receiver 1: cannot use \"faults=silent+loud\""},
      {"rate=0", "receiver 1: cannot use \"rate=0\""},
      {"ring=maybe", "receiver 1: cannot use \"ring=maybe\""},
      {"stall=1.5", "receiver 1: cannot use \"stall=1.5\""},
      {"path=x;path=x", "two receivers with the path \"x\""},
      {"/nonexistent/gysim.conf", "cannot read the file \"/nonexistent/gysim.conf\""},
  };
  // Stands for a set-up that exists already. A text that works replaces it, so finding it after
  // all the bad ones shows that none was applied, not even in part.
  ASSERT_TRUE(gysim::AddReceiver([] {
    gysim::ReceiverConfig c;
    c.path = "kept";
    return c;
  }()));
  for (const auto& m : mistakes) {
    std::string error;
    EXPECT_FALSE(gysim::ConfigureFromText(m[0], &error)) << m[0];
    EXPECT_EQ(error, m[1]);
  }
  EXPECT_TRUE(gysim::State("kept").has_value());
}

TEST_F(SimConfiguration, ALogFileGetsEveryReportWritten) {
  const std::string path = ::testing::TempDir() + "gysim_sent.txt";
  // Removes what an interrupted earlier run may have left, so the comparison below sees the lines
  // of this run alone.
  std::remove(path.c_str());
  std::string error;
  ASSERT_TRUE(gysim::ConfigureFromText("name=Logged,log=" + path, &error)) << error;
  hid_device* dev = Open("sim:1");
  ASSERT_NE(dev, nullptr);
  const unsigned char ping[3] = {0, 0x45, 0x0A};
  const unsigned char rename[4] = {0, 0x4A, 'A', 'B'};
  // Calls hid_write with the short lengths because Send would fill the report to 39 bytes. The log
  // holds just the bytes that were passed.
  ASSERT_EQ(hid_write(dev, ping, sizeof ping), 3);
  ASSERT_EQ(hid_write(dev, rename, sizeof rename), 4);
  // The handle is still open here, so each line has to be in the file by the time hid_write
  // returns.
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "00 45 0A\n00 4A 41 42\n");
  std::remove(path.c_str());
}

TEST_F(SimConfiguration, ComesFromAFile) {
  const std::string path = ::testing::TempDir() + "gysim_receivers.conf";
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before ConfigureFromText reads it.
  std::ofstream(path) << "# two sticks\nname=One\nname=Two,fw=3.1\n";
  std::string error;
  ASSERT_TRUE(gysim::ConfigureFromText(path, &error)) << error;
  EXPECT_EQ(gysim::State("sim:1")->name, "One");
  EXPECT_EQ(gysim::State("sim:2")->firmwareMajor, 3);
  std::remove(path.c_str());
}

} // namespace
