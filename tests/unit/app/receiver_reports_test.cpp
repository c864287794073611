// What the main window reads from a receiver's reports, without a window.
#include "new_preset.h"
#include "receiver_reports.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// A report as the link delivers it: the given bytes, zero-filled to 39.
ReportBytes Report(std::initializer_list<unsigned char> bytes, std::size_t length = kReportLength)
{
    ReportBytes report(bytes);
    // With a smaller length the same helper builds the truncated reports for the short-report
    // tests.
    report.resize(length, 0);
    return report;
}

// A function that returns a value cannot use the fatal ASSERT macros, so a wrong variant is
// recorded as a failure and a default report is returned. Without that fallback std::get would
// throw.
StatusReport Status(const ReportBytes& report)
{
    const IncomingReport incoming = ReadIncomingReport(static_cast<int>(TopMessage::Status), report);
    EXPECT_TRUE(std::holds_alternative<StatusReport>(incoming));
    return std::holds_alternative<StatusReport>(incoming) ? std::get<StatusReport>(incoming)
                                                          : StatusReport();
}

MonitorReport Monitor(const ReportBytes& report)
{
    const IncomingReport incoming = ReadIncomingReport(static_cast<int>(TopMessage::Monitor), report);
    EXPECT_TRUE(std::holds_alternative<MonitorReport>(incoming));
    return std::holds_alternative<MonitorReport>(incoming) ? std::get<MonitorReport>(incoming)
                                                           : MonitorReport();
}

// Module reports arrive under the Command class, not under a class of their own.
ModuleReport Module(const ReportBytes& report)
{
    const IncomingReport incoming = ReadIncomingReport(static_cast<int>(TopMessage::Command), report);
    EXPECT_TRUE(std::holds_alternative<ModuleReport>(incoming));
    return std::holds_alternative<ModuleReport>(incoming) ? std::get<ModuleReport>(incoming)
                                                          : ModuleReport();
}

TEST(StatusReports, EachCodeHasItsMeaning)
{
    using Meaning = StatusReport::Meaning;
    const struct {
        unsigned char code;
        Meaning meaning;
    } cases[] = {
        {0x10, Meaning::RenameRefused}, {0x32, Meaning::Alive},      {0x47, Meaning::ReceiverName},
        {0x48, Meaning::BurnDone},      {0x4A, Meaning::PresetName}, {0x4C, Meaning::EraseAllDone},
        {0x00, Meaning::Unknown},       {0x33, Meaning::Unknown},    {0x4F, Meaning::Unknown},
    };
    for (const auto& c : cases) {
        // The bytes after the code are arbitrary, since the code alone decides the meaning. An
        // unknown code is still kept in the report.
        const StatusReport status = Status(Report({c.code, 1, 2, 3}));
        EXPECT_EQ(status.meaning, c.meaning) << int(c.code);
        EXPECT_EQ(status.code, c.code);
    }
}

TEST(StatusReports, AliveCarriesTheFirmwareVersionIntoTheCurrentEntry)
{
    ReceiverEntry current;
    current.key = "sim:1";
    current.friendlyName = "Stage Left";
    current.current = 1;
    // The bytes after the code are copied to the entry, so report byte 1 lands in alive[0]. The
    // version is read from report bytes 5 and 6, here 2 and 7, while key, name and current flag
    // must survive.
    ApplyStatusReport(Status(Report({0x32, 0x05, 0, 0, 0, 0x02, 0x07, 0})), current);

    EXPECT_EQ(current.FirmwareMajor(), 2);
    EXPECT_EQ(current.FirmwareMinor(), 7);
    EXPECT_EQ(current.alive[0], 0x05);
    EXPECT_EQ(current.key, "sim:1");
    EXPECT_EQ(current.friendlyName, "Stage Left");
    EXPECT_EQ(current.current, 1);
}

// Unprintable bytes are skipped and a zero ends the name: 'A', 0x0A, 'B', 0, 'C' gives "AB",
// because the line feed is dropped and 'C' comes after the end.
TEST(StatusReports, NamesKeepPrintableBytesAndStopAfterAZero)
{
    const struct {
        ReportBytes report;
        const char* name;
    } cases[] = {
        {Report({0x47, 'A', 0x0A, 'B', 0, 'C'}), "AB"},
        {Report({0x4A, 'G', 'i', 'g', 0}), "Gig"},
        {ReportBytes(39, 'x'), ""},  // not a name code: no name is read
    };
    for (const auto& c : cases) {
        ReceiverEntry current;
        current.friendlyName = "before";
        const StatusReport status = Status(c.report);
        ApplyStatusReport(status, current);
        EXPECT_EQ(status.name, c.name);
        // Only a report with a name code may replace the friendly name; the one filled with 'x'
        // has to leave "before" in place.
        EXPECT_EQ(current.friendlyName, c.report[0] == 'x' ? "before" : c.name);
    }
    // There are 38 bytes after the code and no zero among them, so the limit of 32 characters is
    // what ends this name.
    ReportBytes longName(kReportLength, 'N');
    longName[0] = 0x47;
    EXPECT_EQ(Status(longName).name, std::string(32, 'N'));
}

TEST(StatusReports, OtherMeaningsChangeNothingInTheEntry)
{
    ReceiverEntry current;
    current.friendlyName = "Stage Left";
    // The stored bytes differ from the nines in the reports, so a copy made by mistake would show.
    current.alive = {1, 2, 3, 4, 5, 6, 7};
    for (unsigned char code : {0x10, 0x48, 0x4C, 0x20}) {
        ApplyStatusReport(Status(Report({code, 9, 9, 9, 9, 9, 9, 9})), current);
        EXPECT_EQ(current.friendlyName, "Stage Left") << int(code);
        EXPECT_EQ(current.alive[6], 7) << int(code);
    }
}

// Each class has its own minimum length: 4 bytes for Status and Monitor, 11 for Command. One byte
// less makes the report short even when its code is a known one, and an empty report is short too.
TEST(IncomingReports, TooShortReportsAndUnknownClassesAreTold)
{
    const struct {
        TopMessage topMessage;
        std::size_t minimum;
        unsigned char code;
    } classes[] = {
        {TopMessage::Status, 4, 0x32},
        {TopMessage::Monitor, 4, 0xB1},
        {TopMessage::Command, 11, 0xC3},
    };
    for (const auto& c : classes) {
        const int top = static_cast<int>(c.topMessage);
        EXPECT_TRUE(std::holds_alternative<ShortReport>(ReadIncomingReport(top, {})));
        EXPECT_TRUE(std::holds_alternative<ShortReport>(
            ReadIncomingReport(top, Report({c.code, 1, 1}, c.minimum - 1))));
        EXPECT_FALSE(std::holds_alternative<ShortReport>(
            ReadIncomingReport(top, Report({c.code, 1, 1}, c.minimum))));
    }
    // The class number is kept in the result, so the caller can tell which one was not understood.
    const IncomingReport unknown = ReadIncomingReport(7, Report({0x32}));
    ASSERT_TRUE(std::holds_alternative<UnknownClassReport>(unknown));
    EXPECT_EQ(std::get<UnknownClassReport>(unknown).topMessage, 7);
}

// Byte 1 holds the number of values and the values start at byte 2. CountFor limits that number to
// the panels there are: five axis values for three panels give 3, while three process values for
// six panels stay 3.
TEST(MonitorReports, ValuesGoToThePanelsThatExist)
{
    const MonitorReport process = Monitor(Report({0xB2, 3, 0x10, 0x20, 0x30}));
    EXPECT_EQ(process.kind, kMonitorProcess);
    ASSERT_EQ(process.CountFor(6), 3);
    EXPECT_EQ(process.values[0], 16);
    EXPECT_EQ(process.values[1], 32);
    EXPECT_EQ(process.values[2], 48);

    const MonitorReport axis = Monitor(Report({0xB1, 5, 1, 2, 3, 4, 5}));
    EXPECT_EQ(axis.kind, kMonitorAxis);
    EXPECT_EQ(axis.count, 5);
    EXPECT_EQ(axis.CountFor(3), 3);

    EXPECT_EQ(Monitor(Report({0xB3, 0, 7})).CountFor(10), 0);
    // An unknown monitor code is still a MonitorReport, marked by kind 0.
    EXPECT_EQ(Monitor(Report({0xB7, 2, 7, 7})).kind, 0);
}

// The count byte comes from the receiver and may claim more than was delivered. In a full report
// 39 - 2 = 37 values remain, so 255 becomes 37; in a report of 4 bytes 200 becomes 2.
TEST(MonitorReports, ACountPastTheReportsEndIsCutThere)
{
    const MonitorReport full = Monitor(Report({0xB3, 255, 1}));
    EXPECT_EQ(full.count, kReportLength - 2);
    const MonitorReport shortReport = Monitor(Report({0xB3, 200, 1, 2}, 4));
    EXPECT_EQ(shortReport.count, 2);
    EXPECT_EQ(shortReport.values[1], 2);
}

// Byte 1 is the kind and byte 2 the index. Process modules end at 5 and MIDI modules at 9, so 6
// and 10 are the first indexes refused. The 0xD0 case has a valid kind and index, which shows that
// the code must match as well.
TEST(ModuleReports, KindAndIndexDecideWhatHappens)
{
    using Meaning = ModuleReport::Meaning;
    const struct {
        ReportBytes report;
        Meaning meaning;
    } cases[] = {
        {Report({0xC3, 1, 0}), Meaning::Process},      {Report({0xC3, 1, 5}), Meaning::Process},
        {Report({0xC3, 1, 6}), Meaning::IndexTooLarge}, {Report({0xC3, 2, 9}), Meaning::Midi},
        {Report({0xC3, 2, 10}), Meaning::IndexTooLarge}, {Report({0xC3, 3, 0}), Meaning::UnknownKind},
        {Report({0xC3, 0, 0}), Meaning::UnknownKind},  {Report({0xD0, 1, 0}), Meaning::UnknownCode},
    };
    for (const auto& c : cases) {
        const ModuleReport module = Module(c.report);
        EXPECT_EQ(module.meaning, c.meaning) << int(c.report[0]) << " " << int(c.report[1]) << " "
                                             << int(c.report[2]);
        EXPECT_EQ(module.code, c.report[0]);
    }
    EXPECT_EQ(Module(Report({0xC3, 3, 0})).kind, 3);
}

} // namespace
