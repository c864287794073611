/*
 * Drives the link window against one simulated receiver and checks which reports it hands to its
 * parent frame, in what order, what it logs and writes, and how fast it ticks. Most tests call
 * Tick instead of running an event loop, and simulated time moves through gysim::AdvanceClock, so
 * a test decides exactly what is due when a tick runs. The fixture connects the link before a test
 * body starts; a frame handler, where a test binds one, copies what arrives into delivered. The
 * event class is tested at the end without a window.
 */
#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <memory>
#include <numeric>
#include <vector>

#include "gysim.h"
#include "sim_setup.h"
#include "wxkdUSBConnection.h"

namespace {

constexpr const char* kPath = "sim-link-window";

struct DeliveredReport
{
    int topMessage;
    ReportBytes report;
    wxObject* source;
};

// Counts the link window's warning while it is the active log target.
class WarningCounter : public wxLog
{
public:
    // SetActiveTarget returns the target it replaces; the destructor puts that one back, so the
    // logger is not left pointing at a dead local.
    WarningCounter() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~WarningCounter() override { wxLog::SetActiveTarget(m_previous); }
    int count = 0;

protected:
    // Nothing is passed on to the previous target, so other log output is swallowed while a
    // counter lives.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        // The text is compared whole, so rewording the window's warning leaves the count at 0.
        if (level == wxLOG_Warning && message == "Could not process event!")
            ++count;
    }

private:
    wxLog* m_previous;
};

class LinkWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseOneSimulatedReceiver(kPath);
        frame = new wxFrame(nullptr, wxID_ANY, "link window test");
        window = new wxkdUSBConnection(frame, 444);
        // Never started: it only lends its id and owner to the events Tick builds, so they reach
        // the window's timer handler.
        tickSource = std::make_unique<wxTimer>(window, wxkdUSBConnection::ID_USB_TIMER);
        ASSERT_TRUE(window->Link().Connect(kPath));
    }

    void TearDown() override
    {
        // The timer goes before the window that owns its events. Deleting the frame takes the
        // child window with it at once, and the simulator is reset after the link has gone.
        tickSource.reset();
        delete frame;
        gysim::Reset();
    }

    void RecordReportsInFrame()
    {
        // The handler does not skip the event, so a report it sees counts as handled and brings no
        // warning.
        frame->Bind(wxEVT_USB_REPORT, [this](wxkdUSBEvent& event) {
            delivered.push_back({event.GetTopMessage(), event.GetReport(), event.GetEventObject()});
        });
    }

    void Tick()
    {
        wxTimerEvent event(*tickSource);
        window->ProcessWindowEvent(event);
    }

    std::vector<int> DeliveredClasses() const
    {
        std::vector<int> classes;
        for (const DeliveredReport& d : delivered)
            classes.push_back(d.topMessage);
        return classes;
    }

    // Switches the axis stream on and leaves a ping answer waiting in the link,
    // then lets two monitor reports come due, so one tick reads both classes.
    void PrepareTwoMonitorReportsAfterAStatusReport()
    {
        UsbLink& link = window->Link();
        ASSERT_TRUE(link.SetMonitor(kMonitorAxis, true));
        Tick();
        delivered.clear();
        ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
        // Processing the link directly, not through the window, reads the answer without
        // delivering it.
        ASSERT_TRUE(link.Process());
        // At 100 reports a second one falls due every 10 ms, so 20 ms make two.
        gysim::AdvanceClock(20);
    }

    wxFrame* frame = nullptr;
    wxkdUSBConnection* window = nullptr;
    std::unique_ptr<wxTimer> tickSource;
    std::vector<DeliveredReport> delivered;
};

TEST_F(LinkWindowTest, DeliversMonitorReportsBeforeStatusReportsOfTheSameTick)
{
    RecordReportsInFrame();
    PrepareTwoMonitorReportsAfterAStatusReport();
    Tick();

    ASSERT_EQ(DeliveredClasses(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(delivered[0].report.size(), 39u);
    EXPECT_EQ(delivered[0].report[0], 0xB1);
    EXPECT_EQ(delivered[1].report[0], 0xB1);
    EXPECT_EQ(delivered[2].report[0], 0x32);
    EXPECT_EQ(delivered[2].source, window);
}

TEST_F(LinkWindowTest, AnUnhandledStatusReportLogsOneWarningAndUnhandledMonitorsNone)
{
    WarningCounter warnings;
    PrepareTwoMonitorReportsAfterAStatusReport();
    Tick();
    EXPECT_EQ(warnings.count, 1);

    RecordReportsInFrame();
    ASSERT_TRUE(window->Link().SendCommand(UsbCommand::Ping));
    // The clock has not moved since the last tick, so no monitor report is due and the ping answer
    // comes alone.
    Tick();
    EXPECT_EQ(warnings.count, 1) << "a handled report gives no warning";
    EXPECT_EQ(DeliveredClasses(), std::vector<int>{0});
}

TEST_F(LinkWindowTest, ResetWithDelayedDisconnectIsWrittenThenTheLinkClosesAndLaterTicksDoNothing)
{
    RecordReportsInFrame();
    UsbLink& link = window->Link();
    ASSERT_TRUE(link.SetMonitor(kMonitorAxis, true));
    ASSERT_TRUE(link.SendCommand(UsbCommand::Reset));
    link.RequestDelayedDisconnect();
    ASSERT_FALSE(window->IsIdleTimerRunning());
    Tick();

    EXPECT_FALSE(link.IsConnected());
    EXPECT_TRUE(window->IsIdleTimerRunning()) << "the idle timer is re-armed once the link has closed";
    const auto sent = gysim::SentReports(kPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1][1], 0xA5);
    EXPECT_EQ(gysim::State(kPath)->resets, 1);

    // Waits out the reset, so that the closed link and not an absent receiver refuses the command.
    gysim::AdvanceClock(gysim::kResetAbsenceMs + 100);
    EXPECT_FALSE(link.SendCommand(UsbCommand::Ping));
    for (int k = 0; k < 3; ++k)
        Tick();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(gysim::SentReports(kPath).size(), 2u);
}

TEST_F(LinkWindowTest, ADownloadAdvancesOneReportPerTickWithoutAnyoneElseDrivingIt)
{
    ReportBytes file(70);
    // Bytes 1 to 70 are all different, so a lost or swapped block would change the image.
    std::iota(file.begin(), file.end(), 1);
    UsbLink& link = window->Link();
    link.SetDownloadFile(file);
    link.SetDownloadFileId(1);
    link.StartDownload(true);

    // Header, three blocks and the end report: ceil(70 / 32) + 2 ticks. Each
    // tick writes what the one before queued.
    for (std::size_t tick = 1; tick <= 5; ++tick) {
        Tick();
        EXPECT_EQ(gysim::SentReports(kPath).size(), tick - 1) << "tick " << tick;
    }
    // Tick 5 has queued the end report and the link counts as completed, but only four reports are
    // written; the next tick sends the fifth and lets the receiver finish.
    EXPECT_EQ(link.GetDownloadState(), DownloadState::Completed);
    Tick();

    const gysim::Download download = gysim::State(kPath)->download;
    EXPECT_TRUE(download.complete);
    EXPECT_EQ(download.blocksReceived, 3);
    EXPECT_EQ(ReportBytes(download.image.begin(), download.image.end()), file);
    EXPECT_TRUE(download.problems.empty());
}

TEST_F(LinkWindowTest, StartedTimerTicksOnItsOwnThroughTheEventLoop)
{
    wxEventLoop loop;
    frame->Bind(wxEVT_USB_REPORT, [this, &loop](wxkdUSBEvent& event) {
        delivered.push_back({event.GetTopMessage(), event.GetReport(), event.GetEventObject()});
        loop.Exit();
    });
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    // Ends the loop after two seconds if no report comes, so the test fails on the check below and
    // does not hang.
    guard.StartOnce(2000);
    ASSERT_TRUE(window->Link().SendCommand(UsbCommand::Ping));
    window->Start();
    loop.Run();
    window->Stop();

    ASSERT_EQ(DeliveredClasses(), std::vector<int>{0});
    EXPECT_EQ(delivered[0].report[0], 0x32);
}

TEST_F(LinkWindowTest, AQuietLinkRestsAndTheNextSendWakesItAtOnce)
{
    window->Start();
    // Runs one tick short of the limit; no event loop is running, so the started timer adds none
    // of its own.
    for (int k = 1; k < wxkdUSBConnection::kTicksBeforeRest; ++k)
        Tick();
    EXPECT_EQ(window->GetTickInterval(), wxkdUSBConnection::kUsbTickMs);
    Tick();
    EXPECT_EQ(window->GetTickInterval(), wxkdUSBConnection::kRestingTickMs);

    ASSERT_TRUE(window->Link().SendCommand(UsbCommand::Ping));
    EXPECT_TRUE(window->IsRunning());
    EXPECT_EQ(window->GetTickInterval(), wxkdUSBConnection::kUsbTickMs) << "woken before the next tick";

    window->Stop();
    ASSERT_TRUE(window->Link().SendCommand(UsbCommand::Ping));
    EXPECT_FALSE(window->IsRunning()) << "a send does not start a stopped link";
}

// Reports arriving on every tick, or a download that queues its reports inside
// the tick, keep the 10 ms pace however long they last.
TEST_F(LinkWindowTest, StreamsAndDownloadsKeepTheTenMillisecondTick)
{
    UsbLink& link = window->Link();
    window->Start();
    ASSERT_TRUE(link.SetMonitor(kMonitorAxis, true));
    for (int k = 0; k < 3 * wxkdUSBConnection::kTicksBeforeRest; ++k) {
        gysim::AdvanceClock(wxkdUSBConnection::kUsbTickMs);
        Tick();
    }
    EXPECT_EQ(window->GetTickInterval(), wxkdUSBConnection::kUsbTickMs) << "streaming";

    ASSERT_TRUE(link.SetMonitor(kMonitorAxis, false));
    Tick();
    // Drops what the stream left behind, so that the download alone has to hold the pace.
    link.ClearQueues();
    // Enough blocks for 3 * kTicksBeforeRest ticks at one a tick, so the download is still running
    // after 2 * kTicksBeforeRest.
    link.SetDownloadFile(ReportBytes(3 * wxkdUSBConnection::kTicksBeforeRest * kDownloadBlockSize, 0x5A));
    link.StartDownload(true);
    for (int k = 0; k < 2 * wxkdUSBConnection::kTicksBeforeRest; ++k)
        Tick();
    EXPECT_EQ(link.GetDownloadState(), DownloadState::Running);
    EXPECT_EQ(window->GetTickInterval(), wxkdUSBConnection::kUsbTickMs) << "downloading";
    window->Stop();
}

TEST(USBEvent, CloneAndQueueKeepTopMessageAndReport)
{
    ReportBytes report(39, 0);
    report[0] = 0xC3;
    report[38] = 0x7E;
    wxkdUSBEvent original(wxEVT_USB_CURRENT_CHOSEN, 3);
    original.SetTopMessage(2);
    original.SetReport(report);

    std::unique_ptr<wxEvent> clone(original.Clone());
    auto* copy = wxDynamicCast(clone.get(), wxkdUSBEvent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetEventType(), wxEVT_USB_CURRENT_CHOSEN);
    EXPECT_EQ(copy->GetId(), 3);
    EXPECT_EQ(copy->GetTopMessage(), 2);
    EXPECT_EQ(copy->GetReport(), report);

    wxEvtHandler handler;
    ReportBytes received;
    handler.Bind(wxEVT_USB_CURRENT_CHOSEN, [&received](wxkdUSBEvent& event) { received = event.GetReport(); });
    handler.AddPendingEvent(original);
    // AddPendingEvent queues a clone, so emptying the original here must not touch the report the
    // handler gets.
    original.SetReport({});
    handler.ProcessPendingEvents();
    EXPECT_EQ(received, report);

    const wxkdUSBEvent fresh(wxEVT_USB_REPORT);
    EXPECT_EQ(fresh.GetTopMessage(), 0);
    EXPECT_TRUE(fresh.GetReport().empty());
    EXPECT_STREQ(fresh.GetClassInfo()->GetClassName(), L"wxkdUSBEvent");
}

} // namespace
