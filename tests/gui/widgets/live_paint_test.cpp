// The paint pacer repaints a stream of live values once a period, all windows
// in one pass right after a burst of values, and a lone value at once; the
// quiet timer ticks like a one-shot wxTimer without waking the idle pass.
#include "widget_test_support.h"
#include "wxkd_paint_pacer.h"
#include "wxkd_quiet_timer.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

constexpr int kPeriodMs = 40;
constexpr int kBurstGapMs = 30;
constexpr int kGiveUpMs = 3000;

// A window that counts the repaints asked of it.
class RefreshCounter : public wxWindow
{
public:
    explicit RefreshCounter(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}

    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        wxWindow::Refresh(eraseBackground, rect);
    }

    int refreshes = 0;
};

// Runs the event loop until `done` holds or `limitMs` passed.
void RunUntil(const std::function<bool()>& done, int limitMs = kGiveUpMs)
{
    wxEventLoop loop;
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    guard.StartOnce(limitMs);
    wxTimer check;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done())
            loop.Exit();
    });
    check.Start(2);
    loop.Run();
}

class PaintPacerTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        m_first = new RefreshCounter(m_frame);
        m_second = new RefreshCounter(m_frame);
    }

    RefreshCounter* m_first = nullptr;
    RefreshCounter* m_second = nullptr;
};

TEST_F(PaintPacerTest, ALoneValueRepaintsAtOnceAndAStreamOncePerPeriodForAllItsWindows)
{
    wxkdPaintPacer pacer(kPeriodMs);

    pacer.Refresh(*m_first);
    EXPECT_EQ(m_first->refreshes, 1) << "nothing was repainted within the period";
    EXPECT_FALSE(pacer.IsWaiting());

    for (int value = 0; value < 5; ++value) {
        pacer.Refresh(*m_first);
        pacer.Refresh(*m_second);
    }
    EXPECT_EQ(m_first->refreshes, 1) << "held until the period ends";
    EXPECT_EQ(m_second->refreshes, 0);
    EXPECT_TRUE(pacer.IsWaiting(*m_first));
    EXPECT_TRUE(pacer.IsWaiting(*m_second));

    RunUntil([&pacer] { return !pacer.IsWaiting(); });
    EXPECT_EQ(m_first->refreshes, 2) << "five requests, one repaint";
    EXPECT_EQ(m_second->refreshes, 1);
}

// The first value of a burst that comes after the period repaints every
// waiting window at once, within the burst, so the pass follows it; the
// pacer's timer would come at a moment of its own.
TEST_F(PaintPacerTest, AValueAfterThePeriodRepaintsEveryWaitingWindowAtOnce)
{
    wxkdPaintPacer pacer(kPeriodMs, kBurstGapMs);
    pacer.Refresh(*m_first);
    pacer.Refresh(*m_first);
    pacer.Refresh(*m_second);
    ASSERT_EQ(m_first->refreshes, 1);

    wxMilliSleep(kPeriodMs + 5);
    pacer.Refresh(*m_second);
    EXPECT_EQ(m_first->refreshes, 2) << "a window that waited goes with the burst's pass";
    EXPECT_EQ(m_second->refreshes, 1);
    EXPECT_FALSE(pacer.IsWaiting());

    pacer.Refresh(*m_first);
    EXPECT_EQ(m_first->refreshes, 2) << "the burst's pass starts a new period";
}

// With no further value, the windows that wait are repainted by the pacer's
// timer, but only a burst gap after the period's end: within a stream the
// next burst comes first.
TEST_F(PaintPacerTest, WithoutAFurtherValueTheWaitingWindowsArePaintedABurstGapAfterThePeriod)
{
    wxkdPaintPacer pacer(kPeriodMs, kBurstGapMs);
    pacer.Refresh(*m_first);
    const auto lastPass = std::chrono::steady_clock::now();
    pacer.Refresh(*m_second);

    RunUntil([this] { return m_second->refreshes > 0; });
    const auto waited = std::chrono::steady_clock::now() - lastPass;
    EXPECT_EQ(m_second->refreshes, 1);
    EXPECT_GE(waited, std::chrono::milliseconds(kPeriodMs + kBurstGapMs));
    EXPECT_FALSE(pacer.IsWaiting());
}

TEST_F(PaintPacerTest, AWindowDestroyedWhileWaitingIsLeftOutAndFlushRepaintsTheRestAtOnce)
{
    wxkdPaintPacer pacer(kPeriodMs);
    pacer.Refresh(*m_first);
    pacer.Refresh(*m_first);
    pacer.Refresh(*m_second);
    delete m_second;

    pacer.Flush();
    EXPECT_EQ(m_first->refreshes, 2);
    EXPECT_FALSE(pacer.IsWaiting());

    pacer.Refresh(*m_first);
    EXPECT_EQ(m_first->refreshes, 2) << "a flush starts a new period";
}

TEST_F(PaintPacerTest, WithoutAPacerALiveValueRepaintsAtOnce)
{
    wxkdRepaintLive(nullptr, *m_first);
    wxkdRepaintLive(nullptr, *m_first);
    EXPECT_EQ(m_first->refreshes, 2);
}

// Counts the idle passes of the event loop through a window that asks for
// idle events.
class IdleCounter : public wxWindow
{
public:
    explicit IdleCounter(wxWindow* parent) : wxWindow(parent, wxID_ANY)
    {
        SetExtraStyle(wxWS_EX_PROCESS_IDLE);
        Bind(wxEVT_IDLE, [this](wxIdleEvent&) { ++passes; });
    }

    int passes = 0;
};

class QuietTimerTest : public WidgetTest
{
protected:
    enum { kTimerId = 4711 };

    void SetUp() override
    {
        WidgetTest::SetUp();
        m_frame->Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
            ++m_ticks;
            m_lastOwner = event.GetTimer().GetOwner();
            if (m_onTick)
                m_onTick();
        }, kTimerId);
        m_timer.SetOwner(m_frame, kTimerId);
    }

    // Ticks `count` times, re-armed from its own handler as the link does, and
    // returns how many idle passes the event loop ran meanwhile. Nothing else
    // ticks: the guard only ends a run that went wrong.
    template <class Timer>
    int IdlePassesDuringTicks(Timer& timer, int count)
    {
        auto* idle = new IdleCounter(m_frame);
        wxTheApp->ProcessIdle();
        idle->passes = 0;
        m_ticks = 0;
        wxEventLoop loop;
        m_onTick = [this, &timer, &loop, count] {
            if (m_ticks < count)
                timer.StartOnce(2);
            else
                loop.Exit();
        };
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
        guard.StartOnce(kGiveUpMs);
        timer.StartOnce(2);
        loop.Run();
        m_onTick = nullptr;
        EXPECT_EQ(m_ticks, count);
        const int passes = idle->passes;
        idle->Destroy();
        return passes;
    }

    wxkdQuietTimer m_timer;
    int m_ticks = 0;
    wxEvtHandler* m_lastOwner = nullptr;
    std::function<void()> m_onTick;
};

TEST_F(QuietTimerTest, FiresOnceWithItsOwnerAndIdAndCanBeStoppedOrRestarted)
{
    m_timer.StartOnce(5);
    EXPECT_TRUE(m_timer.IsRunning());
    EXPECT_EQ(m_timer.GetInterval(), 5);
    RunUntil([this] { return m_ticks > 0; });
    EXPECT_EQ(m_ticks, 1);
    EXPECT_EQ(m_lastOwner, m_frame);
    EXPECT_FALSE(m_timer.IsRunning()) << "one shot";

    m_timer.StartOnce(5);
    m_timer.Stop();
    EXPECT_FALSE(m_timer.IsRunning());
    m_timer.StartOnce(20);
    m_timer.StartOnce(5);
    EXPECT_EQ(m_timer.GetInterval(), 5);
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(m_ticks, 2) << "a stopped start never fires and a restart fires once";
}

TEST_F(QuietTimerTest, ItsTicksWakeNoIdlePassWhereAToolkitTimersDo)
{
    constexpr int kTicks = 20;
    wxTimer toolkitTimer(m_frame, kTimerId);
    const int toolkitPasses = IdlePassesDuringTicks(toolkitTimer, kTicks);
    const int quietPasses = IdlePassesDuringTicks(m_timer, kTicks);

    EXPECT_GE(toolkitPasses, kTicks) << "every toolkit timer tick is followed by an idle pass";
    EXPECT_LT(quietPasses, kTicks / 2);
}

TEST_F(QuietTimerTest, ATimerDestroyedWhileRunningNeverFires)
{
    auto doomed = std::make_unique<wxkdQuietTimer>();
    doomed->SetOwner(m_frame, kTimerId);
    doomed->StartOnce(2);
    doomed.reset();
    RunUntil([] { return false; }, 60);
    EXPECT_EQ(m_ticks, 0);
}

// A stream of values, fed by a timer that wakes no idle pass itself, as the
// link's is: each period ends in a repaint and in no idle pass, which would
// walk every window of the editor.
TEST_F(PaintPacerTest, AStreamRepaintsEachPeriodWithoutWakingAnIdlePass)
{
    constexpr int kValueEveryMs = 5;
    constexpr int kValues = 60;
    wxkdPaintPacer pacer(kPeriodMs);
    auto* idle = new IdleCounter(m_frame);
    wxTheApp->ProcessIdle();
    idle->passes = 0;

    wxEventLoop loop;
    wxEvtHandler stream;
    wxkdQuietTimer next;
    next.SetOwner(&stream, wxID_ANY);
    int values = 0;
    stream.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        pacer.Refresh(*m_first);
        if (++values < kValues)
            next.StartOnce(kValueEveryMs);
        else
            loop.Exit();
    });
    next.StartOnce(kValueEveryMs);
    loop.Run();

    const int periods = m_first->refreshes;
    EXPECT_GE(periods, 4) << "a stream of " << kValues * kValueEveryMs << " ms spans several periods";
    EXPECT_LT(periods, kValues / 2) << "values within a period share one repaint";
    EXPECT_LT(idle->passes, periods / 2);
    idle->Destroy();
}

} // namespace
