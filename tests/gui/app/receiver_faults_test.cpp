// The whole editor against simulated receivers that fail the way real ones
// do, on the real clock with every timer running in the event loop: what the
// window shows, what it claims to have sent and what it asks, case by case.
#include "frame_parts.h"
#include "KDGYInfo_Control.h"
#include "frame_children.h"
#include "gysim.h"
#include "kdgyprocess_panel.h"
#include "kdgyusb_frame.h"
#include "modal_run.h"
#include "real_clock_window.h"
#include "panel_test_support.h"
#include "report_writer.h"
#include "scripted_dialogs.h"
#include "temporary_working_folder.h"
#include "wxgypanel_axis.h"
#include "wxkdUSBConnection.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using KDGYUSBFrameTestAccess = FrameParts;

namespace {

using Access = KDGYUSBFrameTestAccess;

const wxString kResources = GY_RESOURCES_DIR;
const std::string kFirst = "sim:1";
const std::string kSecond = "sim:2";
// The smoothing the edit made at the fault gives Process module 0.
constexpr int kEditedSmooth = 23;
constexpr int kBurnSlot = 5;
// The bounds are one second; this much more absorbs a busy machine.
constexpr long kSecondWithMarginMs = 1500;
// How long a box stays open, running its own event loop as a modal box does.
constexpr int kBoxOpenMs = 150;

// Scripted answers, but every message box runs an event loop of its own while
// it is open, as a real modal box does, and the most boxes open at once are
// counted.
class ModalBoxes : public ScriptedDialogs {
public:
    int ShowMessage(const wxString& text, const wxString& caption, long style, wxWindow* parent) override
    {
        ++m_open;
        m_mostOpen = std::max(m_mostOpen, m_open);
        wxGUIEventLoop loop;
        wxTimer end;
        end.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
        end.StartOnce(kBoxOpenMs);
        loop.Run();
        const int answer = ScriptedDialogs::ShowMessage(text, caption, style, parent);
        --m_open;
        return answer;
    }

    int MostOpenAtOnce() const { return m_mostOpen; }

private:
    int m_open = 0;
    int m_mostOpen = 0;
};

// The longest time the event loop went without running a 10 ms timer: how
// long the window was frozen.
class FreezeMeter {
public:
    FreezeMeter()
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            m_longestMs = std::max(m_longestMs, m_sinceLast.Time());
            m_sinceLast.Start();
        });
        m_timer.Start(10);
    }
    long LongestMs() const { return std::max(m_longestMs, m_sinceLast.Time()); }

private:
    wxTimer m_timer;
    wxStopWatch m_sinceLast;
    long m_longestMs = 0;
};

// The first moment `holds` was seen, checked every 5 ms by a timer, which also
// runs inside the event loops of open boxes; -1 while it was never seen.
class FirstSeen {
public:
    explicit FirstSeen(std::function<bool()> holds)
    {
        m_timer.Bind(wxEVT_TIMER, [this, holds](wxTimerEvent&) {
            if (m_atMs < 0 && holds())
                m_atMs = m_watch.Time();
        });
        m_timer.Start(5);
    }
    long AtMs() const { return m_atMs; }
    bool Seen() const { return m_atMs >= 0; }

private:
    wxTimer m_timer;
    wxStopWatch m_watch;
    long m_atMs = -1;
};

// Random reports from the receiver, every 5 ms while it runs.
class GarbageSource {
public:
    explicit GarbageSource(const std::string& path)
    {
        m_timer.Bind(wxEVT_TIMER, [this, path](wxTimerEvent&) {
            gysim::Report report(gysim::kReportLength);
            for (std::uint8_t& byte : report)
                byte = static_cast<std::uint8_t>(m_random());
            gysim::SendUnprompted(path, report);
        });
        m_timer.Start(5);
    }

private:
    wxTimer m_timer;
    std::mt19937 m_random{20};
};

enum class Loss { None, AtOnce, ByKeepAlive };

struct FaultCase {
    const char* name;
    std::vector<std::string> receivers; // the first is connected when the fault comes
    std::function<void()> fault;
    Loss loss;
    std::function<void()> recover;      // after the loss was seen; none when empty
    std::string connectedAtEnd;         // empty: no receiver is connected at the end
    bool reconnectWithinASecond;        // through the device monitor
    int questions;                      // "Download preset?" after the fault
    int warnings;                       // "Warning" boxes after the fault
    // The edit made at the fault reaches the receiver connected at the end by
    // itself; otherwise that receiver is another one, which is only told.
    bool editReachesTheReceiver;
};

void PrintTo(const std::tuple<FaultCase, gysim::Announcements>& run, std::ostream* out)
{
    *out << std::get<0>(run).name
         << (std::get<1>(run) == gysim::Announcements::kQuiet ? " without device events" : "");
}

gysim::ReceiverConfig Receiver(const std::string& path)
{
    gysim::ReceiverConfig config;
    config.path = path;
    config.name = path == kFirst ? "Stage Left" : "Stage Right";
    return config;
}

// Every fault runs twice: with the system's plug announcements, and with a
// device monitor that hears nothing, as in a container without udev events.
class ReceiverFaultTest : public ::testing::TestWithParam<std::tuple<FaultCase, gysim::Announcements>> {
protected:
    void SetUp() override
    {
        gysim::Reset();
        gysim::SetAnnouncements(std::get<1>(GetParam()));
        ASSERT_NO_FATAL_FAILURE(EnterFolderWithOneLibraryPreset(m_workingFolder));
        m_previousDialogs = InstallDialogs(std::unique_ptr<UserDialogs>(m_dialogs));
    }

    void TearDown() override
    {
        CloseWindowAndRestoreDialogs(m_frame, m_previousDialogs);
        gysim::Reset();
        EXPECT_TRUE(ReportWriter::WaitForAbandonedWrites(10000)) << "a write is still blocked";
    }

    int Asked(const wxString& caption) const
    {
        return static_cast<int>(std::count_if(m_dialogs->Records().begin(), m_dialogs->Records().end(),
                                              [&](const auto& record) { return record.caption == caption; }));
    }

    UsbLink& Link() const { return FrameLinkWindow(m_frame)->Link(); }

    static const char* Mode()
    {
        return std::get<1>(GetParam()) == gysim::Announcements::kQuiet ? " (without device events)" : "";
    }

    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(command);
    }

    // The window connected to the first receiver, its question answered No,
    // with the gauges moving.
    void OpenMonitoring(const std::vector<std::string>& receivers)
    {
        for (const std::string& path : receivers)
            ASSERT_TRUE(gysim::AddReceiver(Receiver(path)));
        m_frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", kResources);
        m_frame->Show();
        ASSERT_TRUE(YieldUntil([&] { return Asked("Download preset?") == 1; }, 10000));
        ASSERT_EQ(Link().GetPath(), kFirst);
        if (Access::MonitorOf(*m_frame) == 0)
            Command(ID_MONITOR);
        ASSERT_TRUE(YieldUntil([&] { return !GaugesEmpty(); }, 3000)) << "the gauges move";
        m_dialogs->ClearRecords();
    }

    wxString StatusText() const
    {
        return m_frame->FindWindow(KDGYInfo_Control::ID_STATUS_TEXT)->GetLabel();
    }

    bool GaugesEmpty() const
    {
        const auto& axes = Access::AxisPanelsOf(*m_frame);
        return std::all_of(axes.begin(), axes.end(), [](wxGYpanel_axis* axis) { return axis->GetValue() == 0; });
    }

    bool ShowsDisconnected() const { return StatusText() == "Disconnected" && GaugesEmpty(); }

    bool ConnectedTo(const std::string& path) const { return Link().IsConnected() && Link().GetPath() == path; }

    // The edit a musician makes as the fault strikes, and a Burn of it.
    void EditAndBurn()
    {
        TurnKnobTo(Access::ProcessPanelsOf(*m_frame)[0], KDGYProcess_Panel::ID_SMOOTH_KNOB, kEditedSmooth);
        m_dialogs->AnswerChoice(kBurnSlot);
        Command(ID_BURN);
    }

    // Every module panel that shows its module in step holds what the
    // connected receiver runs; none does without a connected receiver.
    void ExpectNoModuleClaimedThatTheReceiverLacks(const std::string& connectedPath)
    {
        const auto state = gysim::State(connectedPath);
        const auto& panels = Access::ProcessPanelsOf(*m_frame);
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (!panels[i]->IsReceiverInStep())
                continue;
            ASSERT_TRUE(state.has_value() && Link().IsConnected()) << "module " << i << " claimed without a receiver";
        // Only the edited field is compared: garbage module answers change others.
            EXPECT_EQ(state->running.process[i].smooth, Access::PresetOf(*m_frame).GetProcess(i)->GetSmooth())
                << "module " << i << " is shown in step but the receiver lacks it";
        }
    }

    // A burn is reported done only when the slot holds it; a burn that was
    // sent but never confirmed is reported failed.
    void ExpectTheBurnReportedAsItWent(const std::string& path, bool burnSent)
    {
        const auto state = gysim::State(path);
        const bool stored = state.has_value() && state->slots.count(kBurnSlot) > 0;
        EXPECT_EQ(Asked("Success") > 0, stored) << "stored: " << stored;
        if (burnSent && !stored) {
            EXPECT_EQ(Asked("Error"), 1) << "the failed burn is reported";
        }
    }

    wxEventLoop m_loop;
    wxEventLoopActivator m_activeLoop{&m_loop};
    TemporaryWorkingFolder m_workingFolder{"gy_faults"};
    ModalBoxes* m_dialogs = new ModalBoxes;
    std::unique_ptr<UserDialogs> m_previousDialogs;
    KDGYUSB_frame* m_frame = nullptr;
};

TEST_P(ReceiverFaultTest, TheWindowTellsTheTruthAndComesBack)
{
    const FaultCase& c = std::get<0>(GetParam());
    OpenMonitoring(c.receivers);
    const FreezeMeter freeze;

    const FirstSeen shownDisconnected([&] { return ShowsDisconnected(); });
    const FirstSeen takenOver(
        [&] { return (c.loss == Loss::None || shownDisconnected.Seen()) && ConnectedTo(c.connectedAtEnd); });
    c.fault();
    const bool burnSent = Link().IsConnected();
    EditAndBurn();

    if (c.loss != Loss::None) {
        const long bound = c.loss == Loss::AtOnce ? kSecondWithMarginMs : 20000;
        EXPECT_TRUE(YieldUntil([&] { return shownDisconnected.Seen(); }, bound + 1000)) << StatusText();
        std::printf("%s%s: shown disconnected, gauges empty after %ld ms\n", c.name, Mode(), shownDisconnected.AtMs());
        EXPECT_LE(shownDisconnected.AtMs(), bound);
    }
    if (c.recover) {
        EXPECT_FALSE(YieldUntil([&] { return Link().IsConnected(); }, 1500)) << "connected before it came back";
        EXPECT_EQ(StatusText(), "Disconnected");
    }

    const FirstSeen connectedAfterRecovery([&] { return ConnectedTo(c.connectedAtEnd); });
    if (c.recover)
        c.recover();
    // Without a recovery another receiver takes over, timed from the fault.
    const FirstSeen& connected = c.recover ? connectedAfterRecovery : takenOver;
    if (!c.connectedAtEnd.empty()) {
        EXPECT_TRUE(YieldUntil([&] { return connected.Seen(); }, 20000));
        const long reconnectMs = connected.AtMs();
        std::printf("%s%s: connected to %s after %ld ms\n", c.name, Mode(), c.connectedAtEnd.c_str(), reconnectMs);
        if (c.reconnectWithinASecond) {
            EXPECT_LE(reconnectMs, kSecondWithMarginMs);
        }
    }
    // Long enough for a question, a box or a second connection to follow.
    YieldUntil([] { return false; }, 1500);
    std::printf("%s%s: longest freeze %ld ms, %zu dialogs, at most %d box open at once\n", c.name, Mode(),
                freeze.LongestMs(), m_dialogs->Records().size(), m_dialogs->MostOpenAtOnce());

    EXPECT_EQ(Link().IsConnected(), !c.connectedAtEnd.empty());
    if (!c.connectedAtEnd.empty()) {
        EXPECT_EQ(Link().GetPath(), c.connectedAtEnd);
    }
    EXPECT_EQ(StatusText(), c.connectedAtEnd.empty() ? "Disconnected" : "Connected");
    EXPECT_EQ(Asked("Download preset?"), c.questions);
    EXPECT_EQ(Asked("Warning"), c.warnings);
    EXPECT_LE(m_dialogs->MostOpenAtOnce(), 1);
    EXPECT_LT(freeze.LongestMs(), 1000) << "the window froze";
    ExpectNoModuleClaimedThatTheReceiverLacks(c.connectedAtEnd);
    ExpectTheBurnReportedAsItWent(kFirst, burnSent);
    if (c.editReachesTheReceiver) {
        EXPECT_EQ(gysim::State(c.connectedAtEnd)->running.process[0].smooth, kEditedSmooth);
    } else if (!c.connectedAtEnd.empty()) {
        EXPECT_TRUE(m_frame->FindWindow(ID_STEP_BAR)->IsShown()) << "the window says the receiver plays its own";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReceiverFaultTest,
    ::testing::Combine(::testing::Values(
        FaultCase{"unplugged", {kFirst}, [] { ASSERT_TRUE(gysim::Unplug(kFirst)); }, Loss::AtOnce, {}, "", false, 0,
                  0, false},
        FaultCase{"replugged at the same path", {kFirst}, [] { ASSERT_TRUE(gysim::Unplug(kFirst)); }, Loss::AtOnce,
                  [] { ASSERT_TRUE(gysim::Replug(kFirst)); }, kFirst, true, 0, 0, true},
        FaultCase{"replugged at a new path", {kFirst}, [] { ASSERT_TRUE(gysim::Unplug(kFirst)); }, Loss::AtOnce,
                  [] { ASSERT_TRUE(gysim::ReplugAt(kFirst, "sim:9")); }, "sim:9", true, 1, 0, false},
        FaultCase{"silent", {kFirst}, [] { ASSERT_TRUE(gysim::SetFaults(kFirst, gysim::kSilent)); },
                  Loss::ByKeepAlive, [] { ASSERT_TRUE(gysim::SetFaults(kFirst, gysim::kNoFault)); }, kFirst, false,
                  0, 0, true},
        FaultCase{"stalled write", {kFirst}, [] { ASSERT_TRUE(gysim::SetFaults(kFirst, gysim::kStalledWrite)); },
                  Loss::AtOnce, [] { ASSERT_TRUE(gysim::SetFaults(kFirst, gysim::kNoFault)); }, kFirst, false, 0, 0, true},
        FaultCase{"garbage", {kFirst},
                  [] {
                      auto garbage = std::make_shared<GarbageSource>(kFirst);
                      YieldUntil([] { return false; }, 2000);
                  },
                  Loss::None, {}, kFirst, false, 0, 0, true},
        FaultCase{"access denied", {kFirst},
                  [] {
                      ASSERT_TRUE(gysim::Unplug(kFirst));
                      gysim::ReceiverConfig denied = Receiver(kSecond);
                      denied.faults = gysim::kAccessDenied;
                      ASSERT_TRUE(gysim::AddReceiver(denied));
                  },
                  Loss::AtOnce, {}, "", false, 0, 1, false},
        FaultCase{"the current of two unplugged", {kFirst, kSecond}, [] { ASSERT_TRUE(gysim::Unplug(kFirst)); },
                  Loss::AtOnce, {}, kSecond, true, 1, 0, false}),
                       ::testing::Values(gysim::Announcements::kOn, gysim::Announcements::kQuiet)),
    [](const ::testing::TestParamInfo<std::tuple<FaultCase, gysim::Announcements>>& info) {
        std::string name = std::get<0>(info.param).name;
        if (std::get<1>(info.param) == gysim::Announcements::kQuiet)
            name += " without device events";
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

} // namespace
