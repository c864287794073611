// A window with idle on demand hands the idle pass only to the windows in it
// that have idle work: idle or update events asked for, a keyboard order to
// bring up to date after a child came, went or was enabled, a request for
// more idle time. The quiet windows and the hidden ones are not visited at all.
#include "widget_test_support.h"
#include "wxkd_idle_on_demand.h"

#include <functional>
#include <wx/app.h>
#include <wx/panel.h>

namespace {

// A plain window that counts the idle passes it was given.
class CountingWindow : public wxWindow
{
public:
    CountingWindow(wxWindow* parent, long extraStyle = 0) : wxWindow(parent, wxID_ANY)
    {
        SetExtraStyle(extraStyle);
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            ++idleEvents;
            if (wantsMore) {
                wantsMore = false;
                event.RequestMore();
            }
        });
    }

    void OnInternalIdle() override
    {
        ++passes;
        wxWindow::OnInternalIdle();
    }

    int passes = 0;
    int idleEvents = 0;
    bool wantsMore = false;
};

class IdleOnDemandTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
        wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
        m_area = new wxkdIdleOnDemand<wxPanel>(m_frame, wxID_ANY);
        m_group = new wxPanel(m_area, wxID_ANY);
        m_quiet = new CountingWindow(m_group);
        Settle();
    }

    void TearDown() override
    {
        wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
        wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL);
        WidgetTest::TearDown();
    }

    // Idle passes until the windows have done the work their creation left,
    // then the counts start from zero.
    void Settle()
    {
        for (int pass = 0; pass < 3; ++pass)
            wxTheApp->ProcessIdle();
        m_quiet->passes = 0;
    }

    wxkdIdleOnDemand<wxPanel>* m_area = nullptr;
    wxPanel* m_group = nullptr;
    CountingWindow* m_quiet = nullptr;
};

TEST_F(IdleOnDemandTest, QuietWindowsAreNotVisitedWhileOnesAskingGetTheirEvents)
{
    auto* asking = new CountingWindow(m_group, wxWS_EX_PROCESS_IDLE);
    Settle();
    asking->passes = 0;
    asking->idleEvents = 0;

    wxTheApp->ProcessIdle();
    wxTheApp->ProcessIdle();

    EXPECT_EQ(m_quiet->passes, 0);
    EXPECT_EQ(m_quiet->idleEvents, 0);
    EXPECT_EQ(asking->passes, 2);
    EXPECT_EQ(asking->idleEvents, 2);
}

TEST_F(IdleOnDemandTest, ARequestForMoreIdleTimeFromDeepInsideReachesTheApplication)
{
    auto* asking = new CountingWindow(new wxPanel(m_group, wxID_ANY), wxWS_EX_PROCESS_IDLE);
    Settle();
    asking->wantsMore = true;

    EXPECT_TRUE(wxTheApp->ProcessIdle());
    EXPECT_FALSE(wxTheApp->ProcessIdle());
}

// A child added or removed, or a window enabled, leaves the keyboard order of
// its parent (of all its parents when enabled) to be brought up to date in
// the next idle pass.
TEST_F(IdleOnDemandTest, AChangedKeyboardOrderIsBroughtUpToDateInTheNextPass)
{
    struct Change {
        const char* what;
        std::function<void(CountingWindow&)> make;
    };
    const Change changes[] = {
        {"child added", [](CountingWindow& parent) { new wxPanel(&parent, wxID_ANY); }},
        {"child removed", [](CountingWindow& parent) { parent.GetChildren().front()->Destroy(); }},
        {"child enabled", [](CountingWindow& parent) { parent.GetChildren().front()->Enable(); }},
    };
    auto* parent = new CountingWindow(m_group);
    auto* child = new wxPanel(parent, wxID_ANY);
    child->Disable();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        if (parent->GetChildren().empty())
            new wxPanel(parent, wxID_ANY);
        parent->GetChildren().front()->Disable();
        Settle();
        parent->passes = 0;

        change.make(*parent);
        EXPECT_TRUE(parent->m_dirtyTabOrder);
        wxTheApp->ProcessIdle();

        EXPECT_FALSE(parent->m_dirtyTabOrder);
        EXPECT_EQ(parent->passes, 1);
        wxTheApp->ProcessIdle();
        EXPECT_EQ(parent->passes, 1);
    }
}

// A hidden window, like the body of a collapsed panel, is passed over with
// everything in it; what waited there is done in the first pass after it is
// shown.
TEST_F(IdleOnDemandTest, HiddenWindowsWaitWithTheirIdleWorkUntilShown)
{
    auto* body = new wxPanel(m_group, wxID_ANY);
    auto* asking = new CountingWindow(body, wxWS_EX_PROCESS_IDLE);
    auto* parent = new CountingWindow(body);
    Settle();
    body->Hide();
    new wxPanel(parent, wxID_ANY);
    asking->idleEvents = 0;
    parent->passes = 0;

    wxTheApp->ProcessIdle();
    EXPECT_EQ(asking->idleEvents, 0);
    EXPECT_EQ(parent->passes, 0);
    EXPECT_TRUE(parent->m_dirtyTabOrder);

    body->Show();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(asking->idleEvents, 1);
    EXPECT_FALSE(parent->m_dirtyTabOrder);
}

TEST_F(IdleOnDemandTest, EveryWindowIsVisitedWhenIdleEventsGoToEveryWindow)
{
    wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);

    wxTheApp->ProcessIdle();

    EXPECT_EQ(m_quiet->passes, 1);
    EXPECT_EQ(m_quiet->idleEvents, 1);
}

TEST_F(IdleOnDemandTest, AWindowAskingForUpdateEventsGetsThem)
{
    auto* asking = new CountingWindow(m_group, wxWS_EX_PROCESS_UI_UPDATES);
    int updates = 0;
    asking->Bind(wxEVT_UPDATE_UI, [&updates](wxUpdateUIEvent&) { ++updates; });
    Settle();
    updates = 0;

    wxTheApp->ProcessIdle();

    EXPECT_EQ(updates, 1);
    EXPECT_EQ(m_quiet->passes, 0);
}

} // namespace
