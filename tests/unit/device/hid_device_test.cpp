/*
 * Drives HidDevice and UsbLink against a simulated receiver and checks queue limits, closing, loss
 * of the receiver, captured traffic and enumeration. Sending only queues a report; polling,
 * directly or through Process, hands queued reports to a writing thread and fetches input. Tests
 * therefore poll before they look at what the receiver got. Message timing runs on the simulator's
 * clock, but stalled writes block a real thread and are measured in real time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <sstream>
#include <thread>

#include "sim_receiver_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds a 39-byte report whose byte 0 stays 0, the place where hidapi expects the report number.
// The running number in byte 2 lets the order of arrival be checked.
Bytes NumberedReport(int number)
{
    Bytes report(39, 0);
    report[1] = 0xC0;
    report[2] = static_cast<unsigned char>(number);
    return report;
}

using HidDeviceTest = SimReceiverTest;

// Polls until every queued report was written; a poll waits only a few
// milliseconds for the writing thread.
void PollUntilWritten(HidDevice& device, const std::string& path, std::size_t count)
{
    // The limit of 1000 polls keeps a lost report from hanging the test. A failed ASSERT leaves
    // just this helper, so the caller still has to check the count itself.
    for (int poll = 0; poll < 1000 && gysim::SentReports(path).size() < count; ++poll)
        ASSERT_TRUE(device.Poll());
}

TEST_F(HidDeviceTest, The101stQueuedReportIsRefusedAndTheOther100AreWrittenInOrder)
{
    HidDevice& device = link.Device();
    // Nothing polls during this loop, so no report leaves the queue and exactly 100 slots fill up.
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(device.QueueReport(NumberedReport(k).data(), 39), 39);
    // A refused report is shown by a return of 0 instead of its length, and by the overflow
    // counter.
    EXPECT_EQ(device.QueueReport(NumberedReport(100).data(), 39), 0);
    EXPECT_EQ(device.OutQueueOverflowCount(), 1);

    PollUntilWritten(device, kPath, 100);
    const auto sent = gysim::SentReports(kPath);
    ASSERT_EQ(sent.size(), 100u);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(sent[k], NumberedReport(k)) << "report " << k;
}

// Reading stops at a full in-queue: what does not fit stays with hidapi and
// arrives, in order, once the queue was emptied. The receiver's handle holds
// 64 reports, so two rounds are needed to fill the 100 slots.
TEST_F(HidDeviceTest, AFullInQueueLeavesTheRestOfTheInputWithHidapi)
{
    HidDevice& device = link.Device();
    const auto sendNumbered = [](int first, int count) {
        for (int k = first; k < first + count; ++k) {
            gysim::Report report(39, 0);
            report[0] = 0xC3;
            report[1] = static_cast<std::uint8_t>(k);
            ASSERT_TRUE(gysim::SendUnprompted(kPath, report));
        }
    };
    sendNumbered(0, 64);
    ASSERT_TRUE(device.Poll());
    sendNumbered(64, 64);
    ASSERT_TRUE(device.Poll());
    // The first poll took 64 reports and the second had room for 36 more, which leaves 28 waiting
    // with hidapi.
    EXPECT_EQ(device.InQueue().Count(), 100);
    EXPECT_EQ(device.InQueue().OverflowCount(), 0) << "nothing was read that the queue could not take";

    std::vector<int> order;
    unsigned char report[39];
    // The first round pops the 100 queued reports and its poll fetches the remaining 28; the
    // second round pops those, 128 in all.
    for (int round = 0; round < 2; ++round) {
        while (device.PopInput(report, 39) > 0)
            order.push_back(report[1]);
        ASSERT_TRUE(device.Poll());
    }
    std::vector<int> expected(128);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(ReceiverState().droppedInputReports, 0u);
}

TEST_F(HidDeviceTest, DelayedCloseWritesWhatIsQueuedAndClosesInTheSamePoll)
{
    ASSERT_TRUE(link.SendCommand(UsbCommand::Reset));
    // The request alone closes nothing. The next Process first writes the queued reset and then
    // closes, and still returns true because this is no failure.
    link.RequestDelayedDisconnect();
    EXPECT_EQ(link.GetStatusText(), "Requested Delayed Disconnect");
    EXPECT_TRUE(link.IsConnected());

    ASSERT_TRUE(link.Process());
    EXPECT_FALSE(link.IsConnected());
    const auto received = ReceivedByReceiver();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0][0], 0xA5);
    EXPECT_EQ(ReceiverState().resets, 1);
}

TEST_F(HidDeviceTest, CloseCancelsADelayedCloseThatWouldOtherwiseCloseTheNextOpen)
{
    HidDevice& device = link.Device();
    device.RequestDelayedClose();
    EXPECT_TRUE(device.Close());
    EXPECT_FALSE(device.Close());

    // Asked while the device is closed, this request finds nothing to close. If it stayed pending,
    // the first Poll after OpenPath would close the new connection.
    device.RequestDelayedClose();
    ASSERT_TRUE(device.OpenPath(kPath));
    EXPECT_TRUE(device.Poll());
    EXPECT_TRUE(device.IsOpen()) << "a delayed close asked while closed must not close a later open";
}

// hidapi fails a write or a read only for a device that went away: the link
// closes it in that same Process, whether it was writing or only reading.
TEST_F(HidDeviceTest, AnUnpluggedReceiverIsClosedByTheFirstFailedWriteOrRead)
{
    for (bool writing : {true, false}) {
        SCOPED_TRACE(writing ? "writing" : "reading");
        ASSERT_TRUE(link.SetMonitor(kMonitorAxis, true));
        ASSERT_TRUE(link.Process());
        // Lets simulated time pass with the monitor on, so that there can be input from before the
        // unplugging, which must not be delivered afterwards.
        gysim::AdvanceClock(100);
        ASSERT_TRUE(gysim::Unplug(kPath));
        if (writing) {
            // Queues something to write in the writing pass; without it, as in the other pass, the
            // loss can show up just through the failed read.
            ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
        }
        EXPECT_FALSE(link.Process());
        EXPECT_FALSE(link.IsConnected());
        EXPECT_TRUE(link.WasLost());
        EXPECT_FALSE(link.Device().IsGone()) << "closed, so no longer marked";
        EXPECT_EQ(link.GetStatusText(), "ERROR: the receiver is gone");
        EXPECT_EQ(link.PopMessageCode(TopMessage::Monitor), -1) << "nothing of the old connection is delivered";
        EXPECT_FALSE(link.SendCommand(UsbCommand::Ping)) << "later sends are refused, not lost";
        EXPECT_FALSE(link.Connect(kPath));

        ASSERT_TRUE(gysim::Replug(kPath));
        ASSERT_TRUE(link.Connect(kPath));
        EXPECT_FALSE(link.WasLost());
        // An answered ping proves that the new connection works in both directions. The first pass
        // also has to end connected, because the second starts on the same link.
        ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
        EXPECT_TRUE(link.Process());
        gysim::AdvanceClock(10);
        EXPECT_TRUE(link.Process());
        EXPECT_EQ(link.PopMessageCode(TopMessage::Status), 0x32);
    }
}

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot distort the measured span.
// Fractions of a millisecond are cut off.
long MillisecondsSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A receiver that no longer takes reports blocks the write, not the poll: the
// link polls on as usual, gives the receiver up once the write has been
// blocked for the stall limit, and nothing queued reaches it afterwards, even
// when it takes reports again later.
TEST_F(HidDeviceTest, AStalledWriteNeverHoldsThePollAndLosesTheReceiverAfterTheStallLimit)
{
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kStalledWrite));
    ASSERT_TRUE(gysim::SetWriteStall(kPath, 1500));
    // The first report blocks in the write and the other two wait behind it, which lets the end of
    // the test check that they are dropped.
    ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
    ASSERT_TRUE(link.SendCommand(UsbCommand::ReadFriendlyName));
    ASSERT_TRUE(link.SendCommand(UsbCommand::TestLeds));

    const Clock::time_point start = Clock::now();
    long longestPollMs = 0;
    int polls = 0;
    // The 5000 ms limit ends the loop if the link never gives the receiver up.
    while (link.IsConnected() && MillisecondsSince(start) < 5000) {
        const Clock::time_point pollStart = Clock::now();
        link.Process();
        longestPollMs = std::max(longestPollMs, MillisecondsSince(pollStart));
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const long lostAfterMs = MillisecondsSince(start);
    std::printf("stalled write: receiver lost after %ld ms, %d polls, longest poll %ld ms\n", lostAfterMs, polls,
                longestPollMs);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_TRUE(link.WasLost());
    EXPECT_EQ(link.GetStatusText(), "ERROR: the receiver is gone");
    // The loss must fall between the stall limit and 1500 ms, when the simulated stall ends by
    // itself. A stall limit of 1500 ms or more would make this test fail.
    EXPECT_GE(lostAfterMs, ReportWriter::kStallLimitMs);
    EXPECT_LT(lostAfterMs, 1500) << "lost before the write ended by itself";
    EXPECT_LT(longestPollMs, ReportWriter::kStallLimitMs) << "a poll waited on the stalled write";

    // The receiver takes reports again before the wait, so a report wrongly kept in the queue
    // would reach it and show up in SentReports.
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kNoFault));
    EXPECT_TRUE(ReportWriter::WaitForAbandonedWrites(5000)) << "the blocked write ended with its stall";
    EXPECT_TRUE(gysim::SentReports(kPath).empty()) << "what was queued behind the stalled write was dropped";
}

// Closing while a write is blocked returns at once; the blocked write ends
// when the receiver goes away, and its thread closes the handle.
TEST_F(HidDeviceTest, CloseDoesNotWaitForAStalledWrite)
{
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kStalledWrite));
    // At 60 seconds the stall cannot end by itself during the test, so a Disconnect that waited
    // for the write would far exceed the 1000 ms allowed below.
    ASSERT_TRUE(gysim::SetWriteStall(kPath, 60000));
    ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
    link.Process();
    ASSERT_TRUE(link.IsConnected());

    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(link.Disconnect());
    const long closeMs = MillisecondsSince(start);
    std::printf("close with a stalled write took %ld ms\n", closeMs);
    EXPECT_LT(closeMs, 1000);
    EXPECT_FALSE(ReportWriter::WaitForAbandonedWrites(50)) << "the write is still blocked";

    // Unplugging makes the blocked write fail. The wait must come before Replug, so that the old
    // thread is done with its handle before the receiver is opened again.
    ASSERT_TRUE(gysim::Unplug(kPath));
    EXPECT_TRUE(ReportWriter::WaitForAbandonedWrites(5000));
    ASSERT_TRUE(gysim::Replug(kPath));
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kNoFault));
    ASSERT_TRUE(link.Connect(kPath)) << "the receiver can be opened again";
}

TEST_F(HidDeviceTest, AnOrderlyDisconnectIsNotALoss)
{
    ASSERT_TRUE(link.Disconnect());
    EXPECT_FALSE(link.WasLost());
}

TEST_F(HidDeviceTest, CaptureKeepsAtMost10000BytesUntilTaken)
{
    HidDevice& device = link.Device();
    device.SetCapture(true);
    // 300 reports of 39 bytes are 11700 bytes, more than the capture keeps.
    for (int k = 0; k < 300; ++k) {
        ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
        ASSERT_TRUE(link.Process());
    }
    Bytes sent, received;
    device.TakeSentCapture(sent);
    device.TakeReceivedCapture(received);
    ASSERT_EQ(sent.size(), HidDevice::kCaptureLimit);
    // Bytes 39 and 40 start the second report, a 0 and then the ping command, so the capture keeps
    // the oldest bytes. As 10000 = 256 * 39 + 16, it ends inside a report.
    EXPECT_EQ(sent[39], 0x00);
    EXPECT_EQ(sent[40], 0x45);
    ASSERT_EQ(received.size(), HidDevice::kCaptureLimit);
    EXPECT_EQ(received[39], 0x32);
    EXPECT_EQ(link.DroppedReports(), 200) << "the undrained status queue keeps 100 answers";

    // Taking the capture empties it, so a second call without new traffic gives nothing.
    device.TakeSentCapture(sent);
    EXPECT_TRUE(sent.empty());
    device.SetCapture(false);
    link.SendCommand(UsbCommand::Ping);
    device.TakeSentCapture(sent);
    EXPECT_TRUE(sent.empty());
}

TEST(HidDeviceEnumeration, ListsOnlyReceiversInHidapiOrder)
{
    // This test has no fixture, so it clears the simulated receivers itself, here and at its end.
    gysim::Reset();
    UsbLink link;
    // The list starts with two entries to show that UsbLink::Enumerate replaces its content, even
    // when it finds nothing and returns false.
    std::vector<HidDeviceInfo> list(2);
    EXPECT_FALSE(link.Enumerate(list));
    EXPECT_TRUE(list.empty());

    gysim::ReceiverConfig first, other, second;
    first.path = "rx-a";
    first.serial = L"S-A";
    other.path = "other";
    other.productId = 0x1234;
    second.path = "rx-b";
    second.manufacturer = L"";
    ASSERT_TRUE(gysim::AddReceiver(first) && gysim::AddReceiver(other) && gysim::AddReceiver(second));

    // One entry is already there and two receivers match, which makes three; the device with
    // product 0x1234 is skipped.
    std::vector<HidDeviceInfo> appended(1);
    EXPECT_TRUE(HidDevice::Enumerate(0x04D8, 0xF66F, appended));
    EXPECT_EQ(appended.size(), 3u) << "HidDevice appends to the caller's list";

    ASSERT_TRUE(link.Enumerate(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, "rx-a");
    EXPECT_EQ(list[0].serialNumber, L"S-A");
    EXPECT_EQ(list[0].vendorId, 0x04D8);
    EXPECT_EQ(list[0].productId, 0xF66F);
    EXPECT_EQ(list[1].path, "rx-b");
    EXPECT_EQ(list[1].manufacturer, L"");

    std::ostringstream dump;
    HidDevice::DumpInfo(list[0], dump);
    // DumpInfo prints the ids in hexadecimal. The 42 must come out in decimal, not as 2a, which
    // shows that the stream's number format was restored.
    dump << 42;
    EXPECT_EQ(dump.str(),
              " Path:          rx-a\n"
              " VendorID:      0x4d8\n"
              " ProductId:     0xf66f\n"
              " Serial Number: S-A\n"
              " Manufacturer:  Gyrot\n"
              " Product:       Gyrot USB\n"
              "42");
    gysim::Reset();
}

} // namespace
