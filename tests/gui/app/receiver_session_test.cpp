// The conversation with the receivers without the editor's window: the
// session's two hidden windows in a plain owner, the simulated receivers on a
// manual clock, the timers delivered by hand, and a listener that records
// what the window would be told.
#include "frame_children.h"
#include "gysim.h"
#include "main_window_ids.h"
#include "receiver_access.h"
#include "receiver_reports.h"
#include "receiver_session.h"
#include "scripted_dialogs.h"
#include "sim_receivers.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

constexpr int kTickMs = 200;

class RecordedListener : public ReceiverSessionListener {
public:
    void ShowConnection(bool connected) override { shownConnected = connected; }
    void ReceiverConnected() override { said.push_back("connected"); }
    void NewReceiverConnected() override { said.push_back("asked"); }
    void ReceiverLeft() override { said.push_back("left"); }
    void ReceiverChosen() override { said.push_back("chosen"); }
    void ReceiverNamed() override { said.push_back("named"); }
    void RenameRefused() override { said.push_back("refused"); }
    void AccessRefused(const std::string& path, int) override { said.push_back("denied " + path); }

    bool shownConnected = false;
    std::vector<std::string> said;
};

class ReceiverSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gysim::Reset();
        gysim::UseManualClock();
    }

    void TearDown() override
    {
        m_session.reset();
        m_owner->Destroy();
        wxTheApp->ProcessIdle();
        gysim::Reset();
    }

    static void Plug(const std::string& path, const std::string& name, unsigned faults = gysim::kNoFault)
    {
        ASSERT_TRUE(gysim::AddReceiver(NamedReceiver(path, name, faults)));
    }

    ReceiverSession& Start()
    {
        m_session = std::make_unique<ReceiverSession>(m_owner, ID_USB_CONNECTION, ID_USB_LIST, m_listener);
        m_session->Start();
        FinishListRefresh(&m_session->List());
        return *m_session;
    }

    // One 200 ms tick of the window: the session's, then what the links and
    // the list manager do meanwhile.
    void Tick()
    {
        m_session->Tick();
        for (int step = 0; step < kTickMs / wxkdGYUSBList::kTickMs; ++step) {
            gysim::AdvanceClock(wxkdGYUSBList::kTickMs);
            DeliverTimer(&m_session->LinkWindow(), wxkdUSBConnection::ID_USB_TIMER);
            DeliverTimer(&m_session->List(), wxkdGYUSBList::ID_REFRESH_TIMER);
            TickProbeLinks(&m_session->List());
        }
    }

    static int Pings()
    {
        int pings = 0;
        for (const gysim::Report& report : gysim::SentReports("sim:1"))
            pings += report[1] == 0x45 ? 1 : 0;
        return pings;
    }

    std::vector<std::string> TakeSaid()
    {
        std::vector<std::string> said;
        said.swap(m_listener.said);
        return said;
    }

    wxFrame* m_owner = new wxFrame(nullptr, wxID_ANY, "owner");
    RecordedListener m_listener;
    std::unique_ptr<ReceiverSession> m_session;
    ScopedScriptedDialogs m_dialogs;
};

// The first answering receiver is connected; the first tick tells the window,
// which asks about a receiver only once.
TEST_F(ReceiverSessionTest, TheFirstAnsweringReceiverIsConnectedAndAskedAboutOnce)
{
    Plug("sim:1", "Stage Left");
    ReceiverSession& session = Start();
    ASSERT_TRUE(session.IsConnected());
    EXPECT_EQ(session.Current().friendlyName, "Stage Left");
    EXPECT_EQ(TakeSaid(), std::vector<std::string>{"chosen"});

    Tick();
    EXPECT_TRUE(m_listener.shownConnected);
    EXPECT_EQ(TakeSaid(), (std::vector<std::string>{"connected", "asked"}));
    Tick();
    EXPECT_TRUE(TakeSaid().empty());
}

// A silent receiver is pinged from the 50th tick and given up at the 65th;
// once a probe hears it again, it is connected and not asked about again.
TEST_F(ReceiverSessionTest, ASilentReceiverIsGivenUpAndTakenBackOnceItAnswers)
{
    Plug("sim:1", "Stage Left");
    ReceiverSession& session = Start();
    Tick();
    TakeSaid();
    ASSERT_TRUE(gysim::SetFaults("sim:1", gysim::kSilent));
    gysim::ClearSentReports("sim:1");
    for (int tick = 0; tick < 64 && session.IsConnected(); ++tick)
        Tick();
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(Pings(), 15);
    Tick();
    EXPECT_FALSE(session.IsConnected());
    for (int tick = 0; tick < 10; ++tick)
        Tick();
    EXPECT_FALSE(session.IsConnected()) << "not reopened while it says nothing";
    EXPECT_EQ(TakeSaid(), std::vector<std::string>{"left"});
    ASSERT_TRUE(gysim::SetFaults("sim:1", gysim::kNoFault));
    for (int tick = 0; tick < 20 && !session.IsConnected(); ++tick)
        Tick();
    Tick();
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(TakeSaid(), (std::vector<std::string>{"chosen", "connected"})) << "not asked again";
}

// The user's Disconnect holds against auto-connect; a receiver plugged in is
// connected all the same, plugging one in being asking for it.
TEST_F(ReceiverSessionTest, TheUsersDisconnectHoldsUntilAReceiverIsPluggedIn)
{
    Plug("sim:1", "Stage Left");
    ReceiverSession& session = Start();
    Tick();
    session.ToggleConnection();
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    EXPECT_FALSE(session.IsConnected());

    Plug("sim:2", "Spare");
    for (int tick = 0; tick < 5 && !session.IsConnected(); ++tick)
        Tick();
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.Link().GetPath(), "sim:2");
}

// Names are taken only as answers to a request, and a receiver this user may
// not open is told once.
TEST_F(ReceiverSessionTest, OnlyAskedNamesAreTakenAndARefusedOpenIsToldOnce)
{
    Plug("sim:1", "Stage Left");
    Plug("sim:3", "Locked", gysim::kAccessDenied);
    ReceiverSession& session = Start();
    Tick();
    EXPECT_EQ(TakeSaid(), (std::vector<std::string>{"chosen", "denied sim:3", "connected", "asked"}))
        << "the first answering receiver is taken before the others were probed";

    StatusReport name;
    name.meaning = StatusReport::Meaning::ReceiverName;
    name.code = 0x47;
    name.name = "Stray";
    session.TakeStatus(name);
    EXPECT_EQ(session.Current().friendlyName, "Stage Left");
    session.Identify();
    session.TakeStatus(name);
    EXPECT_EQ(session.Current().friendlyName, "Stray");
    EXPECT_EQ(TakeSaid(), std::vector<std::string>{"named"});

    session.ResetAll();
    FinishListRefresh(&session.List());
    Tick();
    for (const std::string& said : TakeSaid())
        EXPECT_NE(said, "denied sim:3");
}

} // namespace
