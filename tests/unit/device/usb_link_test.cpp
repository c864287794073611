/*
 * Checks the link and its report helpers against the simulated receiver: the bytes each call puts
 * on the wire, how incoming reports are sorted, and what a refused call leaves unchanged. A send
 * only queues its report and sets the status text; link.Process writes the queue and collects the
 * answers, so it has to run before a test looks at the receiver or pops a message. Monitor reports
 * also need the manual clock to move on. SentReports gives 39 bytes with the report id first,
 * ReceivedByReceiver the 38 bytes after it.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "sim_receiver_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

// `head` is taken by value, so it can be a braced list and is grown in place.
Bytes Concat(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(ReportClass, FollowsTheFirstByte)
{
    // The values sit on the class borders: Status ends at 0x4F, Monitor runs from 0xB0 to 0xBF,
    // and the codes on both sides of Monitor are Command.
    const struct { unsigned char code; TopMessage expected; } cases[] = {
        {0x00, TopMessage::Status},  {0x32, TopMessage::Status},  {0x4F, TopMessage::Status},
        {0x50, TopMessage::Command}, {0xAF, TopMessage::Command}, {0xB0, TopMessage::Monitor},
        {0xB7, TopMessage::Monitor}, {0xBF, TopMessage::Monitor}, {0xC3, TopMessage::Command},
        {0xFF, TopMessage::Command},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassOfReport(c.code), c.expected) << std::hex << int(c.code);
}

TEST(ReportName, TakesPrintableBytesUpToAZeroOrOffset32)
{
    // Byte 0 is the report's code and not part of the name. The line feed is dropped without
    // ending the name, while the zero ends it, so x and y are not read.
    const Bytes withZero = Concat({0x47, 'R', 'i', 'n', 'g', 0x0A, '1', 0}, {'x', 'y'});
    EXPECT_EQ(ReadReportName(withZero), "Ring1");

    // Without a zero the name is offsets 1 to 32, which is 31 letters a and the z; the q at offset
    // 33 is already outside.
    Bytes noZero(39, 'a');
    noZero[0] = 0x47;
    noZero[32] = 'z';
    noZero[33] = 'q';
    EXPECT_EQ(ReadReportName(noZero), std::string(31, 'a') + "z");

    // A report that holds nothing but its code must not be read past its end.
    EXPECT_EQ(ReadReportName({0x4A}), "");
    EXPECT_EQ(ReadReportName({0x4A, 0x80, 0x1F, 'A'}), "A");
}

// What a name answer can hold after reading: printable bytes and DEL. Only
// printable text with something visible in it is shown as a name.
TEST(ReportName, OnlyPrintableVisibleTextIsShownAsAName)
{
    // One unprintable byte rejects the whole name here, whereas ReadReportName skips such a byte
    // and keeps the rest. Blanks around visible text are kept.
    const struct { std::string name; std::string shown; } cases[] = {
        {"Stage Left", "Stage Left"},
        {" ~{Gig}~ ", " ~{Gig}~ "},
        {"", ""},
        {"   ", ""},
        {"Stage\x7FLeft", ""},
        {"\x7F\x7F", ""},
        {"Tab\there", ""},
        {"caf\xC3\xA9", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownReceiverName(c.name), c.shown) << c.name;
}

TEST_F(SimReceiverTest, FixedCommandsReachTheReceiverWithTheirCodesAndStatusTexts)
{
    // RadioReset and CommandA9 share a status text, so only the code and the receiver's counters
    // tell them apart. Boot is the one command here with an argument other than 0.
    const struct { UsbCommand command; unsigned char code; unsigned char argument; const char* status; } cases[] = {
        {UsbCommand::Ping, 0x45, 0, "Sending Ping Command"},
        {UsbCommand::TestLeds, 0xC0, 0, "Sending test leds command"},
        {UsbCommand::ReadFriendlyName, 0x47, 0, "Sending read friendly name command"},
        {UsbCommand::RadioReset, 0xAB, 0, "Sending radio reset Command"},
        {UsbCommand::CommandA9, 0xA9, 0, "Sending radio reset Command"},
        {UsbCommand::Checksum, 0xA7, 0, "Sending Checksum Command"},
        {UsbCommand::PrepareForDownload, 0xA6, 0, "Sending Prepare for Download"},
        {UsbCommand::EraseAll, 0x4C, 0, "Sending Erase All Command"},
        {UsbCommand::BurnPreset, 0xAF, 0, "Sending burn preset Command"},
        {UsbCommand::BootExit, 0xA4, 0, "Sending Boot Exit Command"},
        {UsbCommand::Boot, 0xA0, 0xA6, "Sending Boot Command"},
        {UsbCommand::Erase, 0xA1, 0, "Sending Erase Command"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(link.SendCommand(c.command));
        EXPECT_EQ(link.GetStatusText(), c.status) << "command " << static_cast<int>(c.command);
    }
    // One call writes all the queued commands in order, which lets received[k] be compared with
    // cases[k].
    ASSERT_TRUE(link.Process());

    const auto received = ReceivedByReceiver();
    ASSERT_EQ(received.size(), std::size(cases));
    for (std::size_t k = 0; k < received.size(); ++k) {
        Bytes expected = Zeros(38);
        expected[0] = cases[k].code;
        expected[1] = cases[k].argument;
        EXPECT_EQ(received[k], expected) << "command " << static_cast<int>(cases[k].command);
    }
    const auto state = ReceiverState();
    EXPECT_EQ(state.ledTests, 1);
    EXPECT_EQ(state.radioResets, 1);
    EXPECT_EQ(state.commandA9s, 1);
    EXPECT_TRUE(state.bootLoader) << "Boot must put the receiver into its boot loader";

    // Last, as the receiver leaves the bus after a reset.
    ASSERT_TRUE(link.SendCommand(UsbCommand::SoftReset));
    EXPECT_EQ(link.GetStatusText(), "Sending Soft Reset Command");
    EXPECT_FALSE(link.Process()) << "the receiver left the bus, which closes the link";
    EXPECT_TRUE(link.WasLost());
    // The simulator still lists the reports after the receiver has left the bus, so the reset
    // itself can be checked.
    EXPECT_EQ(ReceivedByReceiver().back(), Concat({0xA8}, Zeros(37)));
    EXPECT_EQ(ReceiverState().resets, 1);
}

TEST_F(SimReceiverTest, BootIsWrittenAsZeroA0A6AndZeros)
{
    ASSERT_TRUE(link.SendCommand(UsbCommand::Boot));
    ASSERT_TRUE(link.Process());
    // hidapi expects the report id as the first byte written, 0 for a device without numbered
    // reports, so the code is at offset 1 and 3 + 36 bytes make 39.
    const Bytes expected = Concat({0x00, 0xA0, 0xA6}, Zeros(36));
    EXPECT_EQ(gysim::SentReports(kPath).back(), expected);
}

TEST_F(SimReceiverTest, MonitorSwitchSendsItsKindAndState)
{
    ASSERT_TRUE(link.SetMonitor(kMonitorProcess, false));
    EXPECT_EQ(link.GetStatusText(), "Monitor Process Disabled");
    ASSERT_TRUE(link.SetMonitor(kMonitorMidi, true));
    EXPECT_EQ(link.GetStatusText(), "Monitor Midi Enabled");
    // An unknown kind is refused and queues nothing, hence only two reports below.
    EXPECT_FALSE(link.SetMonitor(4, true));
    ASSERT_TRUE(link.Process());

    const auto sent = gysim::SentReports(kPath);
    ASSERT_EQ(sent.size(), 2u);
    // The code rises with the kind: 0xB2 belongs to index 1 of the receiver's monitor flags and
    // 0xB3 to index 2.
    EXPECT_EQ(sent[0], Concat({0x00, 0xB2, 0x00}, Zeros(36)));
    EXPECT_EQ(sent[1], Concat({0x00, 0xB3, 0x01}, Zeros(36)));
    const auto monitor = ReceiverState().monitor;
    EXPECT_FALSE(monitor[1]);
    EXPECT_TRUE(monitor[2]);
}

TEST_F(SimReceiverTest, CommandsWithDataCarryUpTo37BytesAndModulesUpTo35)
{
    // 40 letters are more than a report can carry, so the cut made by each kind of send becomes
    // visible.
    const Bytes longName(40, 'n');
    ASSERT_TRUE(link.SendCommandWithData(UsbCommand::SetFriendlyName, Bytes(longName.begin(), longName.begin() + 32)));
    ASSERT_TRUE(link.SendCommandWithData(UsbCommand::BurnPreset, Concat({5}, longName)));
    ASSERT_TRUE(link.SendCommandWithData(UsbCommand::Ping, longName)) << "other kinds ignore their data";
    Bytes module(40);
    // Counting bytes show which part of the module arrives: three header bytes leave room for 1 to
    // 35, and 36 to 40 are cut off.
    std::iota(module.begin(), module.end(), 1);
    ASSERT_TRUE(link.SendModule(kModuleMidi, 9, module));
    ASSERT_TRUE(link.RequestModule(kModuleProcess, 4));
    ASSERT_TRUE(link.SendCommandWithData(UsbCommand::GetPresetName, {7}));
    // These two are refused before anything is queued, so six reports arrive and not eight.
    EXPECT_FALSE(link.SendCommand(UsbCommand::SetFriendlyName)) << "renaming needs the name";
    EXPECT_FALSE(link.SendCommand(UsbCommand::GetPresetName)) << "the preset name needs the slot";
    ASSERT_TRUE(link.Process());

    const auto received = ReceivedByReceiver();
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0], Concat(Concat({0x46}, Bytes(32, 'n')), Zeros(5)));
    // One code byte leaves 37 for data: the 5 and the first 36 of the 40 letters.
    EXPECT_EQ(received[1], Concat({0xAF, 5}, Bytes(36, 'n')));
    EXPECT_EQ(received[2], Concat({0x45}, Zeros(37)));
    EXPECT_EQ(received[3], Concat({0xC2, 2, 9}, Bytes(module.begin(), module.begin() + 35)));
    EXPECT_EQ(received[4], Concat({0xC3, 1, 4}, Zeros(35)));
    EXPECT_EQ(received[5], Concat({0x4A, 7}, Zeros(36)));
    EXPECT_EQ(ReceiverState().name, std::string(32, 'n'));
}

TEST_F(SimReceiverTest, SendsWithoutAReceiverAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(link.Disconnect());
    EXPECT_EQ(link.GetStatusText(), "disconnection successful");
    EXPECT_FALSE(link.SendCommand(UsbCommand::Ping));
    EXPECT_FALSE(link.SendCommandWithData(UsbCommand::GetPresetName, {3}));
    EXPECT_FALSE(link.SetMonitor(kMonitorAxis, true));
    EXPECT_FALSE(link.SendModule(kModuleProcess, 0, Bytes(6, 1)));
    EXPECT_FALSE(link.RequestModule(kModuleProcess, 0));
    // A refused send leaves the earlier status text in place.
    EXPECT_EQ(link.GetStatusText(), "disconnection successful");
    // Having no receiver is not a failure for Process; it returns false in the reset test, where a
    // connected receiver goes away.
    EXPECT_TRUE(link.Process());
    EXPECT_EQ(link.PopMessageCode(TopMessage::Status), -1);

    EXPECT_FALSE(link.Disconnect());
    EXPECT_EQ(link.GetStatusText(), "ERROR: disconnection failed");
    ASSERT_TRUE(link.Connect(kPath));
    EXPECT_TRUE(link.Process());
    EXPECT_TRUE(gysim::SentReports(kPath).empty()) << "nothing refused was kept for the next connection";
}

TEST_F(SimReceiverTest, ConnectToAMissingPathFailsButKeepsThePath)
{
    link.Disconnect();
    EXPECT_FALSE(link.Connect("no-such-receiver"));
    EXPECT_EQ(link.GetStatusText(), "ERROR: connection failed");
    EXPECT_EQ(link.GetPath(), "no-such-receiver");
    // An empty path is refused without being stored, unlike a path that cannot be opened.
    EXPECT_FALSE(link.Connect(""));
    EXPECT_EQ(link.GetPath(), "no-such-receiver");
    EXPECT_TRUE(link.Connect(kPath));
    EXPECT_EQ(link.GetStatusText(), "connection successful");
    EXPECT_EQ(link.Device().Info().product, L"Gyrot USB");
}

TEST_F(SimReceiverTest, AConnectWhileConnectedIsRefusedAndChangesNothing)
{
    // The second receiver really exists, so the Connect below can only be refused because the link
    // is already in use, not because its path is missing.
    gysim::ReceiverConfig other;
    other.path = "sim-receiver-2";
    ASSERT_TRUE(gysim::AddReceiver(other));

    EXPECT_FALSE(link.Connect(other.path));
    EXPECT_EQ(link.GetPath(), kPath);
    EXPECT_EQ(link.GetStatusText(), "connection successful");
    EXPECT_FALSE(link.IsBusy());
    ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
    ASSERT_TRUE(link.Process());
    EXPECT_EQ(gysim::SentReports(kPath).size(), 1u) << "the receiver in use still gets the traffic";
    EXPECT_TRUE(gysim::SentReports(other.path).empty());
}

TEST_F(SimReceiverTest, IncomingReportsAreSortedIntoTheirClassesInOrder)
{
    // The requests are mixed on purpose: their answers belong to three classes, and each class
    // must keep its own order. Ping and the name both give Status reports, and the ping's must
    // come first.
    ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
    ASSERT_TRUE(link.RequestModule(kModuleMidi, 3));
    ASSERT_TRUE(link.SendCommand(UsbCommand::ReadFriendlyName));
    ASSERT_TRUE(link.SetMonitor(kMonitorAxis, true));
    ASSERT_TRUE(link.Process());
    // Monitor reports arise as time passes, so the clock moves before a second Process collects
    // them.
    gysim::AdvanceClock(100);
    ASSERT_TRUE(link.Process());

    Bytes report;
    ASSERT_TRUE(link.PopMessage(TopMessage::Status, report));
    EXPECT_EQ(report.size(), 39u);
    EXPECT_EQ(report[0], 0x32);
    ASSERT_TRUE(link.PopMessage(TopMessage::Status, report));
    EXPECT_EQ(ReadReportName(report), "Gyrot USB");
    EXPECT_EQ(link.PopMessageCode(TopMessage::Status), -1);

    ASSERT_TRUE(link.PopMessage(TopMessage::Command, report));
    EXPECT_EQ(Bytes(report.begin(), report.begin() + 3), (Bytes{0xC3, 2, 3}));
    EXPECT_EQ(link.PopMessageCode(TopMessage::Command), -1);

    int monitorReports = 0;
    // PopMessageCode removes the report whose code it returns, so the loop ends at the first -1.
    while (link.PopMessageCode(TopMessage::Monitor) == 0xB1)
        ++monitorReports;
    EXPECT_GE(monitorReports, 1);
    EXPECT_EQ(link.PopMessageCode(TopMessage::Monitor), -1);
}

TEST_F(SimReceiverTest, AMonitorBurstOfOneLateTickIsKeptWhole)
{
    ASSERT_TRUE(gysim::SetMonitorRate(kPath, 1000));
    ASSERT_TRUE(link.SetMonitor(kMonitorAxis, true));
    ASSERT_TRUE(link.Process());
    // Empties the queue, so that the count below covers only the 60 ms that follow.
    while (link.PopMessageCode(TopMessage::Monitor) >= 0) {}

    gysim::AdvanceClock(60);
    ASSERT_TRUE(link.Process());
    int monitorReports = 0;
    while (link.PopMessageCode(TopMessage::Monitor) == 0xB1)
        ++monitorReports;
    // 1000 reports a second for 60 ms make 60, all collected by a single Process call without a
    // drop.
    EXPECT_EQ(monitorReports, 60);
    EXPECT_EQ(link.DroppedReports(), 0);
}

// The name request goes first so that the last report written, a long name,
// leaves the link's transfer buffer full of letters when the short answer is
// read into it; the caller's vector is dirty too.
TEST_F(SimReceiverTest, AShortReportFromTheDeviceIsZeroFilledTo39Bytes)
{
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kShortReports));
    ASSERT_TRUE(link.SendCommand(UsbCommand::ReadFriendlyName));
    ASSERT_TRUE(link.SendCommandWithData(UsbCommand::SetFriendlyName, Bytes(32, 'n')));
    ASSERT_TRUE(link.Process());
    Bytes report(39, 0xEE);
    ASSERT_TRUE(link.PopMessage(TopMessage::Status, report));
    ASSERT_EQ(report.size(), 39u);
    EXPECT_EQ(report[0], 0x47);
    EXPECT_EQ(ReadReportName(report), "Gyrot USB");
    // Everything past the bytes the device really sent must be zero, with no trace of the letters
    // or of 0xEE.
    EXPECT_EQ(Bytes(report.begin() + gysim::kShortReportLength, report.end()),
              Zeros(39 - gysim::kShortReportLength));
}

} // namespace
