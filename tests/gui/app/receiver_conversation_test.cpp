// The main window talking to simulated receivers under Xvfb: its tick, the
// list manager and the link window are driven by delivering their timer
// events, the scripted dialogs answer every question, and the simulated
// receiver tells what it was sent.
#include "frame_parts.h"
#include "CKDGYDebugDialog.h"
#include "KDGYInfo_Control.h"
#include "frame_children.h"
#include "gtk_message_boxes.h"
#include "gysim.h"
#include "modal_run.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "kdgyusb_frame.h"
#include "new_preset.h"
#include "preset_compare.h"
#include "receiver_readback.h"
#include "receiver_step_mark.h"
#include "panel_test_support.h"
#include "real_progress_dialogs.h"
#include "scripted_dialogs.h"
#include "screenshot.h"
#include "sim_receivers.h"
#include "temporary_working_folder.h"
#include "tool_commands.h"
#include "user_dialogs.h"
#include "wxgypanel_axis.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/infobar.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <unistd.h>

using KDGYUSBFrameTestAccess = FrameParts;

namespace {

using Access = KDGYUSBFrameTestAccess;
using Bytes = std::vector<std::uint8_t>;

const wxString kResources = GY_RESOURCES_DIR;
// The path most tests plug their receiver in at. SentCodes, SentMidiModules and FloodNotices are
// tied to it, so traffic of a second receiver such as "sim:2" has to be read through SentWithCode
// with its path given.
const std::string kPath = "sim:1";
// RunAll delivers the main window's tick when the time passed is a multiple of this value. It has
// to stay a multiple of the 10 ms link step, otherwise the modulo test there would skip ticks;
// with 200, RunAll(1000) delivers five.
constexpr int kFrameTickMs = 200;

// The fixture replaces real time with explicit steps: outside an event loop no timer fires by
// itself, so nothing happens between two calls of Tick, Poll, Run or RunAll. The usual order is
// Plug, Open, FinishRefresh to connect, then Tick for the question about the preset. Receivers
// live in the simulator's global state, which is why both SetUp and TearDown reset it.
class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Receivers left by an earlier test are removed before the clock is switched to manual.
        // From here on the receiver's delays elapse only through gysim::AdvanceClock, which Run
        // and RunAll call.
        gysim::Reset();
        gysim::UseManualClock();
        // Open hands wxGetCwd() to the window as the root of its folders, so the test must stop
        // here if the temporary folder is not the current one; otherwise the window would work on
        // the files of whatever folder the tests were started in.
        ASSERT_TRUE(m_workingFolder.Entered());
        wxFileName::Mkdir(m_folder + "/kdlibrary/presets", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(m_folder + "/kdlibrary/gyupdates", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // The settings are a local object on purpose: the destructor of wxFileConfig writes
        // pending entries to the file, so gyusb.ini is on disk when SetUp returns and the window
        // built later by Open can read it.
        wxFileConfig settings(wxEmptyString, wxEmptyString, m_folder + "/gyusb.ini", wxEmptyString,
                              wxCONFIG_USE_LOCAL_FILE);
        settings.Write("/GENERAL/LastPresetFileName", "gig.gys");
        // The preset offered to a receiver once it is connected.
        wxCopyFile(GY_SAMPLE_PRESET, m_folder + "/kdlibrary/presets/gig.gys");
    }

    // A test that has already destroyed its window must set m_frame to nullptr first, as the
    // readback tests do; this function would otherwise call through a dangling pointer.
    void TearDown() override
    {
        if (m_frame && !wxTheApp->IsScheduledForDestruction(m_frame))
            m_frame->Destroy();
        // Destroy on a top-level window only queues it for deletion, and idle processing performs
        // the deletion. It has to happen before the simulator is reset, so that the window's links
        // are closed while their receivers still exist.
        wxTheApp->ProcessIdle();
        gysim::Reset();
    }

    // The assertion leaves only this helper when the receiver cannot be added; the calling test
    // goes on and fails at its next check of the connection.
    static void Plug(const std::string& path, const std::string& name, unsigned faults = gysim::kNoFault)
    {
        ASSERT_TRUE(gysim::AddReceiver(NamedReceiver(path, name, faults)));
    }

    // Building the window starts the first refresh, but no receiver is connected until
    // FinishRefresh has run. wxWidgets deletes the window, so m_frame is a plain pointer, and a
    // test that opens a second one has to destroy the first beforehand. The seams let a test
    // replace parts of the system the window looks at.
    KDGYUSB_frame& Open(const SystemSeams& seams = {})
    {
        m_frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", kResources, PortableFolders(wxGetCwd()),
                                    seams);
        return *m_frame;
    }

    // One receiver named "Stage Left", connected by the start-up refresh, with
    // the question of the first tick answered No and the traffic so far forgotten.
    KDGYUSB_frame& OpenConnected(const std::string& name = "Stage Left")
    {
        Plug(kPath, name);
        Open();
        FinishRefresh();
        EXPECT_TRUE(Link().IsConnected());
        // This tick asks whether to download the preset. An answer scripted before the call is
        // used here, so a test can turn the usual No into a Yes, as the one about the connection
        // question does.
        Tick();
        m_dialogs->ClearRecords();
        // Connecting sends reports of its own, among them the switches of the monitor streams.
        // They are forgotten here so that SentCodes starts out empty and tests can compare the
        // whole traffic with an exact list.
        gysim::ClearSentReports(kPath);
        return *m_frame;
    }

    wxWindow* Child(int id) const { return FrameChild(m_frame, id); }
    wxkdUSBConnection* LinkWindow() const { return FrameLinkWindow(m_frame); }
    // The link is looked up through the window at each call, so it reflects the current window
    // after a reopen and must not be used while m_frame is null.
    UsbLink& Link() const { return LinkWindow()->Link(); }
    wxkdGYUSBList* List() const { return FrameList(m_frame); }
    void FinishRefresh() { FinishListRefresh(List()); }

    // One 200 ms tick of the main window, then one poll of its link, which
    // writes what the tick sent and hands in what the receiver answered.
    void Tick()
    {
        // The tick comes first because it queues reports that the poll then writes. Neither step
        // moves the manual clock: however many ticks a test delivers, an answer the receiver gives
        // after a delay does not become due.
        DeliverTimer(m_frame, ID_TICK_TIMER);
        Poll();
    }

    // A single poll writes what is queued and reads what is already waiting. The answer to
    // something just written may be picked up only by the following poll, which is why several
    // tests poll twice: once to see the request, once to see its effect.
    void Poll() { DeliverTimer(LinkWindow(), wxkdUSBConnection::ID_USB_TIMER); }

    // Lets `milliseconds` pass on the receiver's clock with the link polled
    // every 10 ms, as the link window does.
    void Run(int milliseconds)
    {
        // The clock moves before each poll so that an answer due at that very moment is read by
        // it. Run(50) makes five polls, and a time that is no multiple of 10 is rounded up, so 15
        // makes two. The main window gets no tick here.
        for (int passed = 0; passed < milliseconds; passed += wxkdUSBConnection::kUsbTickMs) {
            gysim::AdvanceClock(wxkdUSBConnection::kUsbTickMs);
            Poll();
        }
    }

    // Lets `milliseconds` pass with every timer of the window delivered when it
    // falls due: the links every 10 ms, the list's refresh steps and the tick.
    // Stops early, returning the time passed, once `done` holds.
    int RunAll(int milliseconds, const std::function<bool()>& done = [] { return false; })
    {
        const int usbMs = wxkdUSBConnection::kUsbTickMs;
        // Counting starts at one step rather than zero, because zero is a multiple of every period
        // and would fire the list timer and the tick at once. The first main window tick therefore
        // comes at 200 ms, after twenty link polls.
        for (int passed = usbMs; passed <= milliseconds; passed += usbMs) {
            gysim::AdvanceClock(usbMs);
            Poll();
            // The links that probe receivers during a refresh are polled at the same 10 ms pace as
            // the main link, and before the list's own step, so that the step sees answers which
            // arrived at this moment.
            if (List()->IsRefreshing())
                TickProbeLinks(List());
            if (passed % wxkdGYUSBList::kTickMs == 0)
                DeliverTimer(List(), wxkdGYUSBList::ID_REFRESH_TIMER);
            if (passed % kFrameTickMs == 0)
                DeliverTimer(m_frame, ID_TICK_TIMER);
            // The condition is tested after all timers of the step, so the time returned includes
            // the step that fulfilled it. A connection made by the tick at 400 ms returns 400.
            if (done())
                return passed;
        }
        // The full time is returned when the condition never held, and equally when it first held
        // at the last step, where the loop returns the same number. Callers therefore check the
        // condition again afterwards.
        return milliseconds;
    }

    void ChooseRow(int row)
    {
        // Row 0 of the box is "No Device" and receivers start at row 1. SetSelection sends no
        // event, so the choice event is built by hand, with the row as its number, and sent
        // through the control as a user's click would do.
        auto* rows = wxDynamicCast(Access::InfoControlOf(*m_frame)->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice);
        rows->SetSelection(row);
        wxCommandEvent choice(wxEVT_CHOICE, KDGYInfo_Control::ID_LIST);
        choice.SetInt(row);
        rows->ProcessWindowEvent(choice);
    }

    void Command(int id)
    {
        // Only the event is sent; the state of a check item or toggle tool is not changed, as it
        // would be by a real click. Commands where that state matters have helpers that set it
        // first.
        wxCommandEvent command(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(command);
    }

    void SwitchAutoConnectOff()
    {
        // Check sets the item without sending an event, and the command event alone would leave
        // the item checked, so both halves of a click are needed, in this order.
        m_frame->GetMenuBar()->Check(ID_AUTOCONNECT, false);
        Command(ID_AUTOCONNECT);
    }

    // A report as the link window delivers it.
    void Receive(TopMessage topMessage, Bytes bytes)
    {
        // Shorter input is filled up with zeros to 39 bytes and longer input would be cut. These
        // bytes begin with the code itself, whereas a report taken from SentReports has its code
        // at byte 1. The event goes straight to the window without the simulator or its queue, so
        // the effect is complete when Receive returns.
        bytes.resize(39, 0);
        wxkdUSBEvent event(wxEVT_USB_REPORT, 0);
        event.SetTopMessage(static_cast<int>(topMessage));
        event.SetReport(bytes);
        event.SetEventObject(LinkWindow());
        LinkWindow()->ProcessWindowEvent(event);
    }

    // The codes (byte 1) of what the receiver was sent, oldest first.
    static std::vector<int> SentCodes()
    {
        std::vector<int> codes;
        for (const gysim::Report& report : gysim::SentReports(kPath))
            codes.push_back(report[1]);
        return codes;
    }

    // The whole reports are returned, in the order sent. For a module report, code 0xC2, the tests
    // rely on byte 2 being the kind (1 Process, 2 MIDI), byte 3 the index and, for MIDI modules,
    // byte 4 the enabled flag.
    static std::vector<gysim::Report> SentWithCode(int code, const std::string& path = kPath)
    {
        std::vector<gysim::Report> reports;
        for (const gysim::Report& report : gysim::SentReports(path))
            if (report[1] == code)
                reports.push_back(report);
        return reports;
    }

    // Checks that the receiver was sent each of its sixteen modules once, the
    // six Process modules first, each kind in index order.
    static void ExpectTheSixteenModulesSentInOrder()
    {
        const auto modules = SentWithCode(0xC2);
        ASSERT_EQ(modules.size(), 16u);
        for (std::size_t k = 0; k < modules.size(); ++k) {
            // Positions 0 to 5 are Process modules and 6 to 15 MIDI modules. Position 7, for
            // example, must be kind 2 with index 7 - 6 = 1.
            EXPECT_EQ(modules[k][2], k < 6 ? 1 : 2) << k;
            EXPECT_EQ(modules[k][3], k < 6 ? k : k - 6) << k;
        }
    }

    std::vector<ScriptedDialogs::Record> RecordsCaptioned(const wxString& caption)
    {
        // The records are copied, so the result stays usable after the dialogs' own list has been
        // cleared or has grown.
        std::vector<ScriptedDialogs::Record> records;
        for (const ScriptedDialogs::Record& record : m_dialogs->Records())
            if (record.caption == caption)
                records.push_back(record);
        return records;
    }

    // Checks that exactly one box captioned `caption` was shown and that its
    // text holds `part`.
    void ExpectOneBoxSaying(const wxString& caption, const wxString& part)
    {
        const auto records = RecordsCaptioned(caption);
        // The count is asserted before the first record is touched, since indexing an empty result
        // would be undefined. A fatal failure leaves only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_TRUE(records[0].text.Contains(part)) << records[0].text;
    }

    // Plugs the unplugged receiver in again, lets the window connect it and
    // forgets the boxes shown so far.
    void ReplugAndReconnect()
    {
        ASSERT_TRUE(gysim::Replug(kPath));
        // RunAll stops at the step that connects the link. What the window does for the new
        // connection in a later tick, such as sending modules it owes, is left for the caller to
        // drive with Tick and Run.
        RunAll(1000, [&] { return Link().IsConnected(); });
        ASSERT_TRUE(Link().IsConnected());
        m_dialogs->ClearRecords();
    }

    // The MIDI modules the receiver was sent, in order, as (index, enabled).
    static std::vector<std::pair<int, int>> SentMidiModules()
    {
        // Process modules in the traffic are skipped, so a complete send of sixteen modules yields
        // ten pairs here. The result is compared with EveryMidiModule, which builds the same
        // shape.
        std::vector<std::pair<int, int>> modules;
        for (const gysim::Report& report : SentWithCode(0xC2))
            if (report[2] == 2)
                modules.emplace_back(report[3], report[4]);
        return modules;
    }

    // Mute switched on or off as the toolbar's toggle tool does it.
    void PressMute(bool on)
    {
        // ToggleTool changes the tool's state without sending an event, so the state is set first
        // and the command follows, as in a real click on the tool.
        m_frame->GetToolBar()->ToggleTool(ID_MUTE, on);
        Command(ID_MUTE);
    }

    wxString DebugLog() const
    {
        CKDGYDebugDialog& dialog = Access::DebugDialogOf(*m_frame);
        auto* text = wxDynamicCast(dialog.FindWindow(CKDGYDebugDialog::ID_LOG_TEXT), wxTextCtrl);
        // The log is read from the text control of the debug dialog; an empty string stands in
        // when the control cannot be found, so a missing control does not crash the test.
        return text ? text->GetValue() : wxString();
    }

    TemporaryWorkingFolder m_workingFolder{"gy_conversation"};
    // Initialized from m_workingFolder, so it has to be declared after it: members are built in
    // the order of their declaration.
    const wxString m_folder = m_workingFolder.Path();
    // Built before SetUp and destroyed after TearDown, so that the scripted answers are in place
    // for the window's whole life, including the idle processing that deletes it. Without them a
    // question would open a real box and wait.
    ScopedScriptedDialogs m_dialogs;
    // Not owned: wxWidgets deletes the window after Destroy. Null before Open and after a test has
    // disposed of the window itself.
    KDGYUSB_frame* m_frame = nullptr;
};

// Every MIDI module once, in order, with these enabled flags.
std::vector<std::pair<int, int>> EveryMidiModule(std::initializer_list<int> enabled)
{
    std::vector<std::pair<int, int>> modules;
    for (int flag : enabled)
        modules.emplace_back(static_cast<int>(modules.size()), flag);
    return modules;
}

// Modules not listed are disabled, not left as they were. The preset is written directly, past the
// panels, so no edit is announced and nothing goes to the receiver.
void EnableMidiModules(Preset& preset, std::initializer_list<std::size_t> enabled)
{
    for (std::size_t i = 0; i < preset.GetMidiCount(); ++i)
        preset.GetMidi(i)->SetEnabled(std::find(enabled.begin(), enabled.end(), i) != enabled.end());
}

int GaugeValue(wxWindow* panel, int id)
{
    return ControlIn<wxkdGauge>(panel, id)->GetValue();
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping hits count as well: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(ConversationTest, StartUpConnectsTheFirstReceiverAndTheFirstTickOffersThePreset)
{
    Plug(kPath, "Stage Left");
    KDGYUSB_frame& frame = Open();
    KDGYInfo_Control* box = Access::InfoControlOf(frame);
    ASSERT_NE(box, nullptr);
    // Checked before FinishRefresh, while the refresh begun by the constructor is still running; a
    // periodic or start-up refresh must not lock the user out of the box.
    EXPECT_TRUE(box->FindWindow(KDGYInfo_Control::ID_SCAN_BUTTON)->IsEnabled())
        << "the start-up refresh leaves the box usable";
    FinishRefresh();
    ASSERT_TRUE(Link().IsConnected());
    auto* rows = wxDynamicCast(box->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice);
    EXPECT_EQ(rows->GetString(1), "Gyrot USB - Stage Left");
    EXPECT_EQ(rows->GetSelection(), 1);

    // Boxes recorded during start-up are dropped so that the question is the first and only record
    // of this tick.
    m_dialogs->ClearRecords();
    m_dialogs->AnswerMessage(wxYES);
    testing::internal::CaptureStdout();
    Tick();
    const std::string printed = testing::internal::GetCapturedStdout();

    const auto& records = m_dialogs->Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].caption, "Download preset?");
    EXPECT_EQ(records[0].text, "Gyrot USB : Stage Left was just connected\n\n"
                               "Do you want to download the latest preset file:\ngig.gys?");
    EXPECT_EQ(records[0].style, wxYES_NO | wxICON_QUESTION);
    EXPECT_NE(printed.find("Loading latest preset..."), std::string::npos);
    EXPECT_EQ(frame.GetMenuBar()->GetLabel(ID_CONNECT), "&Disconnect");
    EXPECT_EQ(box->FindWindow(KDGYInfo_Control::ID_STATUS_TEXT)->GetLabel(), "Connected");

    // The second tick finds the same connection still open. A question tied to being connected,
    // rather than to becoming connected, would show up as a second record.
    Tick();
    EXPECT_EQ(m_dialogs->Records().size(), 1u) << "asked once per connection";
}

// The question names the file a Yes loads: the first recent file, else the
// default preset, else the first preset in the folder.
TEST_F(ConversationTest, TheQuestionAfterAConnectionNamesTheFileItOffers)
{
    // The settings still name gig.gys as the last preset, but the file is gone, so the window has
    // to fall back to the folder. b.gys is created before a.gys and a.gys is still expected, which
    // tells a choice by name from one by creation order.
    wxRemoveFile(m_folder + "/kdlibrary/presets/gig.gys");
    wxCopyFile(GY_SAMPLE_PRESET, m_folder + "/kdlibrary/presets/b.gys");
    wxCopyFile(GY_SAMPLE_PRESET, m_folder + "/kdlibrary/presets/a.gys");
    Plug(kPath, "Stage Left");
    Open();
    FinishRefresh();
    Tick();
    ASSERT_EQ(RecordsCaptioned("Download preset?").size(), 1u);
    EXPECT_EQ(RecordsCaptioned("Download preset?")[0].text,
              "Gyrot USB : Stage Left was just connected\n\n"
              "Do you want to download the latest preset file:\na.gys?");
}

TEST_F(ConversationTest, WithoutAPresetFileNothingIsOfferedAfterAConnection)
{
    // The settings go on naming this file. A question based on the setting alone would offer a
    // preset that cannot be loaded.
    wxRemoveFile(m_folder + "/kdlibrary/presets/gig.gys");
    Plug(kPath, "Stage Left");
    Open();
    FinishRefresh();
    Tick();
    ASSERT_TRUE(Link().IsConnected());
    EXPECT_TRUE(RecordsCaptioned("Download preset?").empty());
}

TEST_F(ConversationTest, TitleNamesTheConnectedReceiverOrUnnamedOrNone)
{
    Plug(kPath, "Stage Left");
    // The second receiver has an empty name: the title must then say "unnamed", which is different
    // from the blank it shows when no receiver is connected at all.
    Plug("sim:2", "");
    KDGYUSB_frame& frame = Open();
    EXPECT_EQ(frame.GetTitle(), "Kordane Gyrot USB -  : gig.gys");
    FinishRefresh();
    EXPECT_EQ(frame.GetTitle(), "Kordane Gyrot USB - Stage Left : gig.gys");

    KDGYInfo_Control* box = Access::InfoControlOf(frame);
    auto* rows = wxDynamicCast(box->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice);
    rows->SetSelection(2);
    wxCommandEvent choice(wxEVT_CHOICE, KDGYInfo_Control::ID_LIST);
    choice.SetInt(2);
    rows->ProcessWindowEvent(choice);
    EXPECT_EQ(Access::CurrentOf(frame).key, "sim:2");
    EXPECT_EQ(frame.GetTitle(), "Kordane Gyrot USB - unnamed : gig.gys");

    // With auto-connect off, the tick after the disconnect has no reason to open the receiver
    // again, so the title that follows is the one of a window without a receiver.
    SwitchAutoConnectOff();
    Command(ID_CONNECT);
    Tick();
    EXPECT_EQ(frame.GetTitle(), "Kordane Gyrot USB -  : gig.gys");
}

// The control bytes of this name are dropped as the answer is read; the DEL
// bytes left are no text to show, in the title, the list or a question.
TEST_F(ConversationTest, ANameOfControlBytesIsShownAsNoName)
{
    // Of these four bytes 0x01 and 0x1B are dropped and the two 0x7F are kept, so the stored name
    // has a length of two. A display that tested only for an empty string would print them.
    Plug(kPath, "\x01\x7F\x1B\x7F");
    KDGYUSB_frame& frame = Open();
    FinishRefresh();
    ASSERT_TRUE(Link().IsConnected());
    EXPECT_EQ(Access::CurrentOf(frame).friendlyName, "\x7F\x7F");
    EXPECT_EQ(frame.GetTitle(), "Kordane Gyrot USB - unnamed : gig.gys");
    auto* rows = wxDynamicCast(Access::InfoControlOf(frame)->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice);
    // Without a name to show, the list numbers the receiver by its place; the title says "unnamed"
    // and the question leaves the gap between the colon and "was".
    EXPECT_EQ(rows->GetString(1), "Gyrot USB 1");
    Tick();
    const auto questions = RecordsCaptioned("Download preset?");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.StartsWith("Gyrot USB :  was just connected")) << questions[0].text;
}

TEST_F(ConversationTest, ASilentReceiverIsPingedFifteenTimesThenDisconnectedAndComesBackOnceItAnswers)
{
    KDGYUSB_frame& frame = OpenConnected();
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kSilent));

    testing::internal::CaptureStdout();
    // The count traced: pings begin at the 50th silent tick and go out once per tick up to the
    // 64th, which makes fifteen. The 65th tick sends none and closes the link instead, so both the
    // 64th and the 65th are checked.
    for (int tick = 1; tick < 65; ++tick)
        Tick();
    EXPECT_TRUE(Link().IsConnected()) << "still connected after 64 silent ticks";
    Tick();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Link().IsConnected());
    EXPECT_EQ(SentWithCode(0x45).size(), 15u);
    EXPECT_EQ(Occurrences(printed, "*Sending Ping message"), 15u);
    EXPECT_EQ(Occurrences(printed, "**Warning: disconnecting due to no response..."), 1u);

    // One refresh probes it in the ticks of its two waits and a few steps;
    // the next one starts at its end.
    const int roundTicks = 6 + wxkdGYUSBList::kAnswerTicks + wxkdGYUSBList::kBootLoaderTicks;
    // This drives the list's refresh alone, without a tick of the main window, so the test decides
    // when the window may react to what the probe found.
    const auto probeFor = [&](int listTicks) {
        for (int tick = 0; tick < listTicks; ++tick) {
            DeliverTimer(List(), wxkdGYUSBList::ID_REFRESH_TIMER);
            TickProbeLinks(List());
        }
    };
    for (int round = 0; round < 3; ++round) {
        probeFor(roundTicks);
        Tick();
        EXPECT_FALSE(Link().IsConnected()) << "a receiver that does not answer the probe is not reopened";
    }
    EXPECT_TRUE(List()->IsRefreshing()) << "the probe goes on while it stays silent";

    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kNoFault));
    // The receiver begins to answer at an arbitrary point of a running refresh, which may already
    // have written it off. Several rounds make sure that at least one whole refresh sees it
    // answering.
    probeFor(3 * roundTicks);
    Tick();
    EXPECT_TRUE(Link().IsConnected()) << "taken back once it answered the probe";
    Tick();
    Tick();
    EXPECT_TRUE(RecordsCaptioned("Download preset?").empty()) << "the same receiver is not asked again";
    EXPECT_EQ(frame.GetMenuBar()->GetLabel(ID_CONNECT), "&Disconnect");
}

TEST_F(ConversationTest, AliveAnswersKeepTheReceiverAndCarryItsFirmwareVersion)
{
    KDGYUSB_frame& frame = OpenConnected();
    // 45 silent ticks, an alive answer, 45 more: the answer starts the count
    // of silent ticks again, so the pings that begin at the 50th never come.
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kSilent));
    for (int tick = 0; tick < 45; ++tick)
        Tick();
    // In these bytes index 5 carries the major version and index 6 the minor one, giving 2.7. The
    // report is delivered by hand because the silenced receiver would not send it.
    Receive(TopMessage::Status, {0x32, 0x05, 0x00, 0x00, 0x00, 0x02, 0x07, 0x00});
    for (int tick = 0; tick < 45; ++tick)
        Tick();
    // Together the two stretches are 90 silent ticks, more than the 65 that end a connection. That
    // no ping was sent shows the count was restarted and not merely paused.
    EXPECT_TRUE(SentWithCode(0x45).empty());
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kNoFault));
    EXPECT_EQ(Access::CurrentOf(frame).FirmwareMajor(), 2);
    EXPECT_EQ(Access::CurrentOf(frame).FirmwareMinor(), 7);
    EXPECT_EQ(List()->Entries()[0].FirmwareMinor(), 7) << "the list manager's entry is updated too";

    ASSERT_TRUE(gysim::SetFirmwareVersion(kPath, 3, 1));
    // An answering receiver still gets a ping after each quiet stretch of about 50 ticks, so 120
    // ticks must hold at least two. Their answers also bring the new version 3.1 to the window
    // without a reconnect.
    for (int tick = 0; tick < 120; ++tick)
        Tick();
    EXPECT_TRUE(Link().IsConnected()) << "an answering receiver is never given up";
    EXPECT_GE(SentWithCode(0x45).size(), 2u);
    EXPECT_EQ(Access::CurrentOf(frame).FirmwareMajor(), 3);
}

TEST_F(ConversationTest, NameAnswersRenameTheCurrentReceiverInListBoxAndTitleOnlyWhenAskedFor)
{
    KDGYUSB_frame& frame = OpenConnected();
    // Two different reports can carry a name, 0x47 and 0x4A. Neither may rename anything as long
    // as no request is open.
    Receive(TopMessage::Status, {0x47, 'S', 't', 'r', 'a', 'y', 0});
    Receive(TopMessage::Status, {0x4A, 'G', 'i', 'g', 0});
    EXPECT_EQ(Access::CurrentOf(frame).friendlyName, "Stage Left") << "names nobody asked for";
    EXPECT_EQ(frame.GetTitle(), "Kordane Gyrot USB - Stage Left : gig.gys");

    Command(ID_IDENTIFY_RECEIVER);
    // The name is cut and cleaned while it is read: 0x41 and 0x42 are kept, the line feed between
    // them is dropped, the zero ends the name and the byte after it is ignored, which leaves "AB".
    Receive(TopMessage::Status, {0x47, 0x41, 0x0A, 0x42, 0x00, 0x43});
    EXPECT_EQ(Access::CurrentOf(frame).friendlyName, "AB");
    EXPECT_EQ(List()->Entries()[0].friendlyName, "AB");
    auto* rows = wxDynamicCast(Access::InfoControlOf(frame)->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice);
    EXPECT_EQ(rows->GetString(1), "Gyrot USB - AB");
    EXPECT_EQ(frame.GetTitle(), "Kordane Gyrot USB - AB : gig.gys");
    // The answer above used up the request made by Identify, so a further name report is again one
    // that nobody asked for.
    Receive(TopMessage::Status, {0x47, 'L', 'a', 't', 'e', 0});
    EXPECT_EQ(Access::CurrentOf(frame).friendlyName, "AB") << "one request, one answer";
}

TEST_F(ConversationTest, ReportsWithoutACaseArePrintedAndChangeNothing)
{
    KDGYUSB_frame& frame = OpenConnected();
    const Preset before = Access::PresetOf(frame);
    testing::internal::CaptureStdout();
    // A module answer with index 10, one past the last of the ten MIDI modules; the index must be
    // refused before it is used to reach a module. The next report has a kind that is neither
    // Process nor MIDI.
    Receive(TopMessage::Command, {0xC3, 0x02, 0x0A, 0x01, 0x02, 0x03});
    Receive(TopMessage::Command, {0xC3, 0x03, 0x00});
    Receive(TopMessage::Command, {0xD0, 0x01, 0x00});
    Receive(TopMessage::Status, {0x21, 0x01});
    Receive(static_cast<TopMessage>(5), {0x32});
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(Access::PresetOf(frame), before);
    EXPECT_EQ(Occurrences(printed, " Asked to decode module type: 3. No idea how to do that."), 1u);
    EXPECT_EQ(Occurrences(printed, "error: no idea what to do with this command: 0xd0"), 1u);
    EXPECT_EQ(Occurrences(printed, "#### Unknown status event 0x21"), 1u);
    EXPECT_EQ(Occurrences(printed, " TopMessage: 5"), 1u);
    // An unknown report must not provoke traffic either: an answer to each would let a confused
    // receiver keep the window sending.
    EXPECT_TRUE(gysim::SentReports(kPath).empty());
}

// The editor asks for modules only to read the whole preset back; a module
// report outside that read must not replace what the user made.
TEST_F(ConversationTest, AModuleNobodyAskedForChangesNeitherThePanelsNorTheEditHistory)
{
    KDGYUSB_frame& frame = OpenConnected();
    // A real edit first, so that there is a history entry and a changed module that a stray report
    // could destroy. The poll writes the edit's own report, which is then forgotten so that the
    // final list of codes holds only what follows.
    TurnKnobTo(Access::ProcessPanelsOf(frame)[2], KDGYProcess_Panel::ID_SMOOTH_KNOB, 9);
    Poll();
    const Preset edited = Access::PresetOf(frame);
    gysim::ClearSentReports(kPath);
    testing::internal::CaptureStdout();
    Receive(TopMessage::Command, {0xC3, 0x01, 0x02, 0x01, 0x02, 0x01, 0x40, 0x03, 0x04});
    // The second stray answer comes from the simulator itself: the link is told to store a
    // different module 3 and to ask for it back, past the window, which has no read in progress.
    // With the report delivered by hand this makes the two ignored ones counted below.
    ASSERT_TRUE(Link().SendModule(kModuleMidi, 3, {1, 0xFF, 5, 1}));
    ASSERT_TRUE(Link().RequestModule(kModuleMidi, 3));
    // The first poll writes the module and the request, the second reads the answer.
    Poll();
    Poll();
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(Access::PresetOf(frame), edited);
    EXPECT_EQ(SpinValue(Access::ProcessPanelsOf(frame)[2], KDGYProcess_Panel::ID_CALIBRATION),
              edited.GetProcess(2)->GetCalibration());
    EXPECT_EQ(SpinValue(Access::MidiPanelsOf(frame)[3], KDGYMIDI_Panel::ID_CHANNEL),
              edited.GetMidi(3)->GetChannel() + 1);
    EXPECT_TRUE(frame.GetMenuBar()->IsEnabled(wxID_UNDO)) << "the edit can still be undone";
    EXPECT_EQ(Occurrences(printed, "nobody asked for, ignored"), 2u) << printed;
    EXPECT_EQ(SentCodes(), (std::vector<int>{0xC2, 0xC3})) << "only what the test itself sent";
}

TEST_F(ConversationTest, BurnSendsEveryModuleThenTheSlotAndItsLabel)
{
    KDGYUSB_frame& frame = OpenConnected();
    // The answer is a position in the list. Position 1 is labelled "Slot 2", the receiver is sent
    // slot number 1, and the label stored with the preset also says 1, while the progress text
    // uses the user's count.
    m_dialogs->AnswerChoice(1);
    Command(ID_BURN);
    ASSERT_EQ(m_dialogs->Records().size(), 2u) << "the slot, then the wait for the receiver";
    const ScriptedDialogs::Record& choice = m_dialogs->Records()[0];
    EXPECT_EQ(choice.caption, "Burn Preset Dialog");
    EXPECT_EQ(choice.text, "Please select a memory slot to burn the current preset into:");
    ASSERT_EQ(choice.choices.size(), 128u);
    EXPECT_EQ(choice.choices[1], "Slot 2 - MIDI PC 2");
    EXPECT_EQ(choice.parent, &frame);
    EXPECT_EQ(m_dialogs->Records()[1].kind, ScriptedDialogs::Kind::Progress);
    EXPECT_EQ(m_dialogs->Records()[1].text, "Burning the preset into slot 2...");

    Poll();
    // The whole burn is 23 reports: three switches that stop the streams, sixteen modules, the
    // burn itself and three switches that start the streams again. The modules must precede the
    // burn, because the receiver stores the preset it is running.
    std::vector<int> expected = {0xB1, 0xB2, 0xB3};
    expected.insert(expected.end(), 16, 0xC2);
    expected.insert(expected.end(), {0xAF, 0xB1, 0xB2, 0xB3});
    EXPECT_EQ(SentCodes(), expected) << "the streams pause for the burn and come back";
    const std::vector<gysim::Report> switches = SentWithCode(0xB2);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0][2], 0);
    EXPECT_EQ(switches[1][2], 1);
    const gysim::Report burn = SentWithCode(0xAF).at(0);
    const std::string label = "Slot 1, gig.gys";
    EXPECT_EQ(burn[2], 0x01);
    EXPECT_EQ(std::string(burn.begin() + 3, burn.begin() + 3 + label.size()), label);
    EXPECT_EQ(gysim::State(kPath)->slots.at(1).label, label);

    Poll();
    // The link has read the confirmation, but only the main window's tick looks at it and closes
    // the progress. The result box is queued from there and appears when pending events run, so
    // that no modal box holds up the tick's handler.
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 1) << "the receiver confirmed the burn";
    Tick();
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
    EXPECT_TRUE(RecordsCaptioned("Success").empty()) << "not from inside the tick";
    wxTheApp->ProcessPendingEvents();
    const auto success = RecordsCaptioned("Success");
    ASSERT_EQ(success.size(), 1u);
    EXPECT_EQ(success[0].text, "Burn to memory slot successful!");
    EXPECT_EQ(success[0].style, wxOK | wxICON_INFORMATION);

    gysim::ClearSentReports(kPath);
    // No answer is scripted this time, which counts as a cancelled choice.
    Command(ID_BURN);
    Poll();
    EXPECT_TRUE(SentWithCode(0xAF).empty()) << "a cancelled choice burns nothing";

    // Monitoring is now off. The pause around the burn must restore the earlier state and not
    // switch the streams on regardless, so the burn itself has to be the last report. Position 127
    // is also the last of the 128 slots.
    Command(ID_MONITOR);
    gysim::ClearSentReports(kPath);
    m_dialogs->AnswerChoice(127);
    Command(ID_BURN);
    Poll();
    EXPECT_EQ(SentCodes().back(), 0xAF) << "streams that were off stay off";
    EXPECT_EQ(SentWithCode(0xAF).at(0)[2], 127);

    // A receiver that never confirms is said not to have stored the preset.
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kSilent));
    // This tick and the queued events finish the previous burn, so that its result is not mistaken
    // for one of the burn that follows.
    Tick();
    wxTheApp->ProcessPendingEvents();
    m_dialogs->ClearRecords();
    m_dialogs->AnswerChoice(3);
    Command(ID_BURN);
    // The wait is counted in ticks: after 24 the progress is still open and the 25th gives up,
    // which is 5 seconds at 200 ms a tick.
    for (int tick = 0; tick < 24; ++tick)
        Tick();
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 1);
    Tick();
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(RecordsCaptioned("Success").empty());
    ASSERT_NO_FATAL_FAILURE(ExpectOneBoxSaying("Error", "did not confirm the burn"));
}

TEST_F(ConversationTest, RenameSendsAtMost32BytesAndTheRingRefusalComesAfterTheHandler)
{
    KDGYUSB_frame& frame = OpenConnected();
    // Forty characters, eight more than fit. The name starts at byte 2 of the report, so its 32
    // bytes fill 2 to 33 and byte 34 has to be zero.
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    m_dialogs->AnswerText(wxString(forty));
    Command(ID_RENAME_RECEIVER);
    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    EXPECT_EQ(m_dialogs->Records()[0].caption, "Rename Gyrot USB Stick");
    EXPECT_EQ(m_dialogs->Records()[0].text, "Please enter a new name for this stick\nCurrent Name: Stage Left");
    EXPECT_EQ(m_dialogs->Records()[0].value, "");

    Poll();
    // The rename is followed by a request for the name, and the window takes the name from the
    // answer instead of from the text typed. Hence the cut name appears after the second poll, and
    // a refused rename leaves the old one.
    EXPECT_EQ(SentCodes(), (std::vector<int>{0x46, 0x47}));
    const gysim::Report rename = SentWithCode(0x46).at(0);
    EXPECT_EQ(std::string(rename.begin() + 2, rename.begin() + 34), forty.substr(0, 32));
    EXPECT_EQ(rename[34], 0) << "the 33rd byte is not sent";
    Poll();
    EXPECT_EQ(Access::CurrentOf(frame).friendlyName, forty.substr(0, 32));

    ASSERT_TRUE(gysim::SetRingOn(kPath, true));
    m_dialogs->AnswerText(wxString("Other"));
    Command(ID_RENAME_RECEIVER);
    // One poll writes the rename and the next reads the refusal. The box must still be absent
    // then, since it is queued and shown only by ProcessPendingEvents, outside the handler of the
    // report.
    Poll();
    Poll();
    EXPECT_TRUE(RecordsCaptioned("Error").empty());
    wxTheApp->ProcessPendingEvents();
    const auto refusal = RecordsCaptioned("Error");
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_EQ(refusal[0].text, "Please turn the Gyrot ring off first before renaming the USB Receiver.");
    EXPECT_EQ(refusal[0].style, wxOK | wxICON_ERROR);
    EXPECT_EQ(gysim::State(kPath)->name, forty.substr(0, 32));
}

TEST_F(ConversationTest, IdentifyRadioResetSendAllAndMonitorReachTheReceiver)
{
    KDGYUSB_frame& frame = OpenConnected();
    Command(ID_IDENTIFY_RECEIVER);
    Command(ID_RADIO_RESET);
    Poll();
    // Identify sends two reports, the LED test and a request for the name; the third code belongs
    // to the radio reset.
    EXPECT_EQ(SentCodes(), (std::vector<int>{0xC0, 0x47, 0xAB}));
    EXPECT_EQ(gysim::State(kPath)->ledTests, 1);
    EXPECT_EQ(gysim::State(kPath)->radioResets, 1);

    gysim::ClearSentReports(kPath);
    Command(ID_SEND_ALL);
    Poll();
    ASSERT_NO_FATAL_FAILURE(ExpectTheSixteenModulesSentInOrder());
    const wxString log = DebugLog();
    EXPECT_TRUE(log.Contains("Sending update for ALL modules\nProcess Send from Module 0 (6 bytes)...OK\n")) << log;
    EXPECT_TRUE(log.Contains(" Midi Send from Module 9 (")) << log;
    // One heading and one line for each of the sixteen modules make seventeen line ends.
    EXPECT_EQ(log.Freq('\n'), 17);

    gysim::ClearSentReports(kPath);
    Command(ID_MONITOR);
    EXPECT_EQ(Access::MonitorOf(frame), 0);
    // Command does not touch the check mark, so the window itself must bring the menu item in line
    // with its monitoring state.
    EXPECT_FALSE(frame.GetMenuBar()->IsChecked(ID_MONITOR));
    Command(ID_MONITOR);
    EXPECT_EQ(Access::MonitorOf(frame), 1);
    EXPECT_TRUE(frame.GetMenuBar()->IsChecked(ID_MONITOR));
    Poll();
    std::vector<std::pair<int, int>> switches;
    for (const gysim::Report& report : gysim::SentReports(kPath))
        switches.emplace_back(report[1], report[2]);
    EXPECT_EQ(switches, (std::vector<std::pair<int, int>>{
                            {0xB1, 0}, {0xB2, 0}, {0xB3, 0}, {0xB1, 1}, {0xB2, 1}, {0xB3, 1}}));
}

TEST_F(ConversationTest, ReceiverCommandsSayThatNoReceiverIsConnected)
{
    Open();
    // The tick is delivered so that the commands meet a window in its settled, disconnected state;
    // whatever boxes start-up produced are cleared, since one box per command is counted below.
    Tick();
    m_dialogs->ClearRecords();
    const int commands[] = {ID_BURN, ID_RENAME_RECEIVER, ID_IDENTIFY_RECEIVER, ID_RADIO_RESET,
                            ID_SEND_ALL, ID_ERASE_PRESET_MEMORY, ID_READ_PRESET};
    for (int id : commands)
        Command(id);
    const auto& records = m_dialogs->Records();
    ASSERT_EQ(records.size(), std::size(commands)) << "one box per command, and no question";
    for (const ScriptedDialogs::Record& record : records) {
        EXPECT_EQ(record.caption, "Warning");
        EXPECT_TRUE(record.text.StartsWith("No Gyrot USB receiver is connected: ")) << record.text;
        EXPECT_EQ(record.style, wxOK | wxICON_WARNING);
    }
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
    EXPECT_EQ(DebugLog(), "");
}

TEST_F(ConversationTest, ConnectCommandDisconnectsAndConnectsTheCurrentReceiver)
{
    KDGYUSB_frame& frame = OpenConnected();
    SwitchAutoConnectOff();
    Command(ID_CONNECT);
    EXPECT_FALSE(Link().IsConnected());
    // The command closes the link at once but leaves the texts alone. Menu label, title and status
    // are brought up to date by the tick, so tests look at them only after one.
    EXPECT_EQ(frame.GetMenuBar()->GetLabel(ID_CONNECT), "&Disconnect") << "labels follow at the next tick";
    Tick();
    EXPECT_EQ(frame.GetMenuBar()->GetLabel(ID_CONNECT), "&Connect");
    Tick();
    EXPECT_FALSE(Link().IsConnected()) << "auto-connect is off";

    Command(ID_CONNECT);
    EXPECT_TRUE(Link().IsConnected());
    Tick();
    EXPECT_EQ(frame.GetMenuBar()->GetLabel(ID_CONNECT), "&Disconnect");
    // A connection made by the user's own command is asked about again, even to the same receiver;
    // one the window restores by itself after silence or Reset All is not.
    ASSERT_EQ(RecordsCaptioned("Download preset?").size(), 1u);
}

TEST_F(ConversationTest, EraseAllShowsProgressUntilTheReceiverConfirms)
{
    OpenConnected();
    // The refusal is tested first: without a Yes nothing may be sent and no progress may open,
    // since the erase cannot be taken back.
    m_dialogs->AnswerMessage(wxNO);
    Command(ID_ERASE_PRESET_MEMORY);
    Poll();
    EXPECT_TRUE(SentCodes().empty());
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);

    m_dialogs->ClearRecords();
    m_dialogs->AnswerMessage(wxYES);
    Command(ID_ERASE_PRESET_MEMORY);
    const auto& records = m_dialogs->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text,
              "This action will erase ALL presets from the Gyrot USB stick, do you want to proceed?");
    EXPECT_EQ(records[0].style, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE) << "No unless asked";
    EXPECT_EQ(records[1].kind, ScriptedDialogs::Kind::Progress);
    EXPECT_EQ(records[1].caption, "Erase All Command");
    EXPECT_EQ(records[1].text, "Erase All in progress, please wait...");
    EXPECT_EQ(records[1].style, wxPD_APP_MODAL);
    EXPECT_EQ(records[1].parent, m_frame);
    ASSERT_FALSE(m_dialogs->ProgressSteps().empty());
    // A value of 0 with an empty message repaints the dialog and keeps its text, so the window
    // opens showing the wait instead of an empty frame.
    EXPECT_EQ(m_dialogs->ProgressSteps().back().value, 0);
    EXPECT_EQ(m_dialogs->ProgressSteps().back().message, "") << "the message stays";
    Poll();
    EXPECT_EQ(SentCodes(), std::vector<int>{0x4C});

    // The command has been sent, but the clock has not moved, so the confirmation is not due and
    // the progress has to stay. Run then passes the simulator's delay while polling, and the next
    // tick closes it.
    Tick();
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 1);
    Run(gysim::kEraseAllDelayMs);
    Tick();
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_dialogs->Records().size(), 2u) << "a confirmed erase needs no message";
}

TEST_F(ConversationTest, EraseProgressEndsWhenTheReceiverGoesAwayOrNeverConfirms)
{
    OpenConnected();
    m_dialogs->AnswerMessage(wxYES);
    Command(ID_ERASE_PRESET_MEMORY);
    Poll();
    ASSERT_TRUE(gysim::Unplug(kPath));
    // Losing the receiver is noticed by the poll whose read fails; there is no separate signal
    // here. The tick after it ends the progress and queues the warning.
    Poll();
    EXPECT_FALSE(Link().IsConnected()) << "the failed read closed the link";
    Tick();
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
    wxTheApp->ProcessPendingEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectOneBoxSaying("Warning", "disconnected before it confirmed"));

    ASSERT_NO_FATAL_FAILURE(ReplugAndReconnect());
    m_dialogs->AnswerMessage(wxYES);
    Command(ID_ERASE_PRESET_MEMORY);
    // The wait for an erase is longer than for a burn: it is given up at the 100th tick, 20
    // seconds at 200 ms. Pings are answered without a delay, so the connection itself outlasts the
    // failed erase.
    for (int tick = 0; tick < 99; ++tick)
        Tick();
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 1) << "the clock stands still: no confirmation yet";
    Tick();
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
    EXPECT_TRUE(Link().IsConnected()) << "the receiver answered its pings all along";
    wxTheApp->ProcessPendingEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectOneBoxSaying("Warning", "did not confirm"));
}

// The first failed read or write closes the link; the next tick shows it.
TEST_F(ConversationTest, AnUnpluggedReceiverIsShownDisconnectedWithEmptyGaugesAtTheNextTick)
{
    KDGYUSB_frame& frame = OpenConnected();
    const auto& axes = Access::AxisPanelsOf(frame);
    const auto& midis = Access::MidiPanelsOf(frame);
    // The streams run for a while and one value is set by hand, so the gauges are known to be away
    // from zero before the unplugging. Without that, the zeros checked later would prove nothing.
    Run(100);
    Receive(TopMessage::Monitor, {0xB3, 0x02, 0x50, 0x60});
    ASSERT_NE(axes[0]->GetValue(), 0);
    ASSERT_EQ(GaugeValue(midis[1], KDGYMIDI_Panel::ID_OUTPUT_GAUGE), 0x60);

    ASSERT_TRUE(gysim::Unplug(kPath));
    Poll();
    EXPECT_FALSE(Link().IsConnected());
    Tick();
    EXPECT_EQ(Access::InfoControlOf(frame)->FindWindow(KDGYInfo_Control::ID_STATUS_TEXT)->GetLabel(),
              "Disconnected");
    EXPECT_EQ(frame.GetMenuBar()->GetLabel(ID_CONNECT), "&Connect");
    EXPECT_EQ(frame.GetTitle(), "Kordane Gyrot USB -  : gig.gys");
    for (wxGYpanel_axis* axis : axes)
        EXPECT_EQ(axis->GetValue(), 0);
    for (KDGYProcess_Panel* panel : Access::ProcessPanelsOf(frame))
        EXPECT_EQ(GaugeValue(panel, KDGYProcess_Panel::ID_OUTPUT_GAUGE), 0);
    for (KDGYMIDI_Panel* panel : midis)
        EXPECT_EQ(GaugeValue(panel, KDGYMIDI_Panel::ID_OUTPUT_GAUGE), 0);
    EXPECT_EQ(DebugLog().Find("OK"), wxNOT_FOUND);
}

TEST_F(ConversationTest, ABurnTheReceiverDidNotConfirmBeforeItWentAwayIsReportedAsFailed)
{
    OpenConnected();
    m_dialogs->AnswerChoice(0);
    Command(ID_BURN);
    // Unplugged before any poll, so the queued burn never reaches the receiver and the failure
    // must be reported as such.
    ASSERT_TRUE(gysim::Unplug(kPath));
    Poll();
    Tick();
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(RecordsCaptioned("Success").empty());
    ASSERT_NO_FATAL_FAILURE(ExpectOneBoxSaying("Error", "disconnected before it confirmed the burn"));

    ASSERT_NO_FATAL_FAILURE(ReplugAndReconnect());
    m_dialogs->AnswerChoice(0);
    Command(ID_BURN);
    // Two polls: the first writes the modules and the burn, the second reads the confirmation. The
    // receiver is gone before the tick that looks at the result, so the tick has to consult the
    // confirmation before it considers the lost link.
    Run(20);
    ASSERT_TRUE(gysim::Unplug(kPath));
    Poll();
    Tick();
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(RecordsCaptioned("Success").size(), 1u);
    EXPECT_TRUE(RecordsCaptioned("Error").empty()) << "a confirmed burn stays confirmed";
}

// A made-up system where the packaged rule is installed and this user is at
// the seat: what is missing is udev applying the rule to the receiver.
TEST_F(ConversationTest, AReceiverThisUserMayNotOpenIsExplainedOncePerRun)
{
    // The window checks the rule file and the seat below this folder instead of the real system's
    // root, so the advice does not depend on the machine that runs the test. Other contents here
    // would lead to another explanation.
    const wxString root = m_folder + "/system";
    ASSERT_TRUE(wxFileName::Mkdir(root + "/usr/lib/udev/rules.d", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(root + "/run/systemd/seats", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // The file object is a temporary and closes at the end of the statement, so the contents are
    // on disk before the window looks for them. The seat file names the current user's id as the
    // active one.
    wxFFile(root + "/usr/lib/udev/rules.d/70-gyusb-receiver.rules", "w").Write("rule\n");
    wxFFile(root + "/run/systemd/seats/seat0", "w").Write(wxString::Format("ACTIVE=3\nACTIVE_UID=%u\n", getuid()));
    Plug(kPath, "Stage Left", gysim::kAccessDenied);
    SystemSeams seams;
    seams.systemRoot = root.ToStdString();
    KDGYUSB_frame& frame = Open(seams);
    m_dialogs->ClearRecords();
    FinishRefresh();
    auto warnings = RecordsCaptioned("Warning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].style, wxOK | wxICON_WARNING);
    EXPECT_EQ(warnings[0].text, "A Gyrot USB receiver was found at sim:1, but access to it was refused.\n\n"
                                "The udev rule is installed (/usr/lib/udev/rules.d/70-gyusb-receiver.rules) but "
                                "udev has not applied it to this receiver yet. Reload the rules:\n\n"
                                "sudo udevadm control --reload\n\n"
                                "Then unplug the receiver and plug it in again.");

    // Reset All starts another refresh, which meets the same refusal. The warning must not come
    // back, or the repeated refreshes would keep interrupting the user.
    Command(ID_RESET_ALL);
    FinishRefresh();
    Tick();
    EXPECT_EQ(RecordsCaptioned("Warning").size(), 1u);
    EXPECT_FALSE(Link().IsConnected());
    EXPECT_EQ(Access::InfoControlOf(frame)->FindWindow(KDGYInfo_Control::ID_STATUS_TEXT)->GetLabel(),
              "Disconnected");
}

TEST_F(ConversationTest, TheReceiverBoxIsOnTheToolbarAndTheListIsRefreshedEveryHundredTicks)
{
    gysim::SetPlugAnnouncements(false); // the periodic refresh runs where no device monitor does
    Plug(kPath, "Stage Left");
    KDGYUSB_frame& frame = Open();
    FinishRefresh();
    wxToolBar* toolBar = frame.GetToolBar();
    ASSERT_EQ(toolBar->GetToolsCount(), 15u);
    // Six separators push the receiver box, the last of the fifteen entries, away from the
    // buttons; positions 8 to 13 are those separators.
    for (int position = 8; position < 14; ++position)
        EXPECT_TRUE(toolBar->GetToolByPos(position)->IsSeparator()) << position;
    const wxToolBarToolBase* last = toolBar->GetToolByPos(14);
    ASSERT_TRUE(last->IsControl());
    EXPECT_EQ(last->GetControl(), Access::InfoControlOf(frame));

    // The tick counter alone starts the refresh: none after 99 ticks, one at the 100th, which is
    // every 20 seconds at 200 ms a tick. The refresh has to leave the open link alone while it
    // looks around.
    for (int tick = 1; tick < 100; ++tick)
        Tick();
    EXPECT_FALSE(List()->IsRefreshing());
    Tick();
    EXPECT_TRUE(List()->IsRefreshing());
    EXPECT_TRUE(Access::InfoControlOf(frame)->FindWindow(KDGYInfo_Control::ID_SCAN_BUTTON)->IsEnabled());
    EXPECT_TRUE(Link().IsConnected()) << "the periodic refresh keeps the main receiver";
    FinishRefresh();
    EXPECT_EQ(List()->GetCurrentIndex(), 0);
}

TEST_F(ConversationTest, MonitorReportsShowTheirValuesInThePanelsOfTheirKind)
{
    KDGYUSB_frame& frame = OpenConnected();
    Preset& preset = Access::PresetOf(frame);
    // The flags are set in the preset without an event, so the panels are not told; the window
    // must look at the module itself when a value arrives.
    preset.GetProcess(0)->SetEnabled(0);
    preset.GetMidi(1)->SetEnabled(0);
    const auto& axes = Access::AxisPanelsOf(frame);
    const auto& processes = Access::ProcessPanelsOf(frame);
    const auto& midis = Access::MidiPanelsOf(frame);
    constexpr int kProcessGauge = KDGYProcess_Panel::ID_OUTPUT_GAUGE;
    constexpr int kMidiGauge = KDGYMIDI_Panel::ID_OUTPUT_GAUGE;
    const int untouched = GaugeValue(processes[0], kProcessGauge);
    const int untouchedMidi = GaugeValue(midis[1], kMidiGauge);

    // Byte 1 tells how many values follow. Of the three here, 0x10 belongs to the disabled module
    // 0 and is dropped, 0x20 shows as 32 and 0x30 as 48; module 3 got no value and keeps what it
    // showed.
    Receive(TopMessage::Monitor, {0xB2, 0x03, 0x10, 0x20, 0x30});
    EXPECT_EQ(GaugeValue(processes[0], kProcessGauge), untouched) << "a disabled module shows nothing";
    EXPECT_EQ(GaugeValue(processes[1], kProcessGauge), 32);
    EXPECT_EQ(LabelText(processes[1], KDGYProcess_Panel::ID_OUTPUT_VALUE), "32");
    EXPECT_EQ(GaugeValue(processes[2], kProcessGauge), 48);
    EXPECT_EQ(GaugeValue(processes[3], kProcessGauge), untouched) << "the report held three values";

    // Five values for three axis panels: the surplus has to be ignored without reaching past the
    // last panel.
    Receive(TopMessage::Monitor, {0xB1, 0x05, 11, 22, 33, 44, 55});
    EXPECT_EQ(axes[0]->GetValue(), 11);
    EXPECT_EQ(axes[1]->GetValue(), 22);
    EXPECT_EQ(axes[2]->GetValue(), 33);

    Bytes midiValues = {0xB3, 10};
    for (std::uint8_t value = 100; value < 110; ++value)
        midiValues.push_back(value);
    Receive(TopMessage::Monitor, midiValues);
    EXPECT_EQ(GaugeValue(midis[0], kMidiGauge), 100);
    EXPECT_EQ(LabelText(midis[0], KDGYMIDI_Panel::ID_OUTPUT_VALUE), "100");
    EXPECT_EQ(GaugeValue(midis[1], kMidiGauge), untouchedMidi);
    EXPECT_EQ(GaugeValue(midis[9], kMidiGauge), 109);

    // A count of zero wins over the bytes that follow it, so 0x40 must not appear. The second
    // report has a plausible count but a code that belongs to no kind of panel.
    Receive(TopMessage::Monitor, {0xB2, 0x00, 0x40, 0x40});
    Receive(TopMessage::Monitor, {0xB5, 0x03, 1, 2, 3});
    EXPECT_EQ(GaugeValue(processes[1], kProcessGauge), 32) << "no values, or values of no kind";
    EXPECT_EQ(axes[0]->GetValue(), 11);
}

// Live values are taken at once and painted at the pace of the window's
// pacer: values arriving within one period wait for its end, then all panels
// show the last ones.
TEST_F(ConversationTest, LiveValuesWithinOnePeriodArePaintedTogetherAtItsEnd)
{
    KDGYUSB_frame& frame = OpenConnected();
    const auto& axes = Access::AxisPanelsOf(frame);
    const auto& processes = Access::ProcessPanelsOf(frame);
    wxkdPaintPacer& pacer = Access::LivePaintOf(frame);
    // The time is taken before the flush starts a new period, so elapsed can only be too long,
    // never too short. If it is still below the period, the three reports surely arrived within
    // it.
    const auto periodStart = std::chrono::steady_clock::now();
    pacer.Flush();

    Receive(TopMessage::Monitor, {0xB2, 0x02, 0x10, 0x20});
    Receive(TopMessage::Monitor, {0xB1, 0x01, 0x30});
    Receive(TopMessage::Monitor, {0xB2, 0x02, 0x11, 0x21});
    const auto elapsed = std::chrono::steady_clock::now() - periodStart;
    EXPECT_EQ(GaugeValue(processes[1], KDGYProcess_Panel::ID_OUTPUT_GAUGE), 0x21);
    EXPECT_EQ(LabelText(processes[1], KDGYProcess_Panel::ID_OUTPUT_VALUE), "33");
    EXPECT_EQ(axes[0]->GetValue(), 0x30);
    // On a slow machine the period may be over by now and the values painted already, so the check
    // for waiting controls is made only when the measured time allows it.
    if (elapsed < std::chrono::milliseconds(pacer.GetPeriod())) {
        SCOPED_TRACE("held until the period ends");
        EXPECT_TRUE(pacer.IsWaiting(*ControlIn<wxkdGauge>(processes[1], KDGYProcess_Panel::ID_OUTPUT_GAUGE)));
        EXPECT_TRUE(pacer.IsWaiting(*ControlIn<wxKDStaticText>(processes[1], KDGYProcess_Panel::ID_OUTPUT_VALUE)));
        EXPECT_TRUE(pacer.IsWaiting(*ControlIn<wxkdGauge>(axes[0], wxGYpanel_axis::ID_GAUGE)));
    }

    wxEventLoop loop;
    wxTimer check;
    int checks = 0;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The loop ends as soon as nothing waits, or after about 400 checks of 5 ms, roughly two
        // seconds, so a pacer that never paints fails the test and does not hang it.
        if (!pacer.IsWaiting() || ++checks > 400)
            loop.Exit();
    });
    check.Start(5);
    loop.Run();
    EXPECT_FALSE(pacer.IsWaiting());
    EXPECT_EQ(LabelText(processes[1], KDGYProcess_Panel::ID_OUTPUT_VALUE), "33");
}

// A receiver starts with its streams off; the window's monitoring state goes
// to it with every new connection.
TEST_F(ConversationTest, TheGaugesFollowTheReceiversStreamsFromTheConnectOn)
{
    KDGYUSB_frame& frame = OpenConnected();
    // The connection alone has switched all three streams on in the receiver. Nothing in this test
    // asked for it.
    const auto streams = gysim::State(kPath)->monitor;
    EXPECT_TRUE(streams[0] && streams[1] && streams[2]);
    const auto& axes = Access::AxisPanelsOf(frame);
    const auto axisValues = [&] {
        return std::vector<int>{axes[0]->GetValue(), axes[1]->GetValue(), axes[2]->GetValue()};
    };
    EXPECT_TRUE(axes[0]->IsMonitorActive());
    Run(100);
    const std::vector<int> first = axisValues();
    EXPECT_NE(first, std::vector<int>(3, 0));
    Run(1000);
    EXPECT_NE(axisValues(), first) << "the hand moves";
    // Polling every 10 ms keeps up with the three streams; a slower reader would let the
    // receiver's queue run over and lose reports.
    EXPECT_EQ(gysim::State(kPath)->droppedInputReports, 0u);

    SwitchAutoConnectOff();
    Command(ID_CONNECT);
    // The command is given while no receiver is there to hear it. The window has to remember the
    // new state and send it with the next connection, which must leave the streams off.
    Command(ID_MONITOR);
    Command(ID_CONNECT);
    Tick();
    const auto off = gysim::State(kPath)->monitor;
    EXPECT_FALSE(off[0] || off[1] || off[2]) << "monitoring switched off while disconnected";
    EXPECT_FALSE(axes[0]->IsMonitorActive());
}

TEST_F(ConversationTest, PanelEditsReachTheReceiverAtOnce)
{
    KDGYUSB_frame& frame = OpenConnected();
    // A knob and a button stand for two ways of editing. The module is queued by the edit itself,
    // so one poll without a tick is enough to bring both to the receiver.
    TurnKnobTo(Access::ProcessPanelsOf(frame)[0], KDGYProcess_Panel::ID_SMOOTH_KNOB, 17);
    ClickButton(Access::MidiPanelsOf(frame)[4], KDGYMIDI_Panel::ID_ENABLE);
    Poll();
    const auto modules = SentWithCode(0xC2);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ((std::vector<int>{modules[0][2], modules[0][3], modules[1][2], modules[1][3]}),
              (std::vector<int>{1, 0, 2, 4}))
        << "Process module 0, then MIDI module 4";
    const auto state = gysim::State(kPath);
    EXPECT_EQ(state->running.process[0].smooth, 17);
    EXPECT_EQ(state->running.midi[4].enabled, 0);
    EXPECT_EQ(DebugLog(), " Process send from module 0\n Midi Send from module 4\n");
    EXPECT_EQ(frame.GetTitle(), "Kordane Gyrot USB - Stage Left : *gig.gys");

    SwitchAutoConnectOff();
    Command(ID_CONNECT);
    TurnKnobTo(Access::ProcessPanelsOf(frame)[0], KDGYProcess_Panel::ID_SMOOTH_KNOB, 20);
    Command(ID_CONNECT);
    Poll();
    EXPECT_EQ(SentWithCode(0xC2).size(), 2u) << "an edit without a receiver is not sent later";
    EXPECT_EQ(Access::PresetOf(frame).GetProcess(0)->GetSmooth(), 20);
}

TEST_F(ConversationTest, CenterTakesTheLiveValueOfAMonitoredAxisAndSendsTheModuleOnce)
{
    KDGYUSB_frame& frame = OpenConnected();
    KDGYProcess_Panel* panel = Access::ProcessPanelsOf(frame)[0];
    Choose(panel, KDGYProcess_Panel::ID_INPUT, 1);
    // The process takes its input from axis 1, so of the three values the middle one, 0x55, is the
    // one Center must use. Choosing the input was an edit and sent a report, which is cleared
    // before the click.
    Receive(TopMessage::Monitor, {0xB1, 0x03, 10, 0x55, 30});
    Poll();
    gysim::ClearSentReports(kPath);

    ClickButton(panel, KDGYProcess_Panel::ID_CENTER);
    Poll();
    const ModuleProcess* process = Access::PresetOf(frame).GetProcess(0);
    EXPECT_EQ(process->GetCalibration(), 0x55);
    EXPECT_EQ(SpinValue(panel, KDGYProcess_Panel::ID_CALIBRATION), 0x55);
    const auto modules = SentWithCode(0xC2);
    // Setting the calibration also changes the spin control. The module must go out once, not once
    // for the value and once more for the control's change.
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0][2], 1);
    EXPECT_EQ(modules[0][3], 0);
    EXPECT_EQ(gysim::State(kPath)->running.process[0].calibration, 0x55);
    EXPECT_TRUE(DebugLog().EndsWith(" Process send from module 0\n Calibration sent to Process Module 0\n"))
        << DebugLog();

    Command(ID_MONITOR);
    // Earlier edits have marked the preset as modified. The mark is cleared so that a Center
    // without effect can be shown to leave it clear.
    Access::PresetOf(frame).SetModified(0);
    // The value still arrives, as one already under way when monitoring was switched off might. It
    // must not be taken for the live position: the calibration stays 0x55.
    Receive(TopMessage::Monitor, {0xB1, 0x03, 10, 0x66, 30});
    Poll();
    gysim::ClearSentReports(kPath);
    ClickButton(panel, KDGYProcess_Panel::ID_CENTER);
    Poll();
    EXPECT_EQ(process->GetCalibration(), 0x55) << "an axis not monitored has no live value";
    EXPECT_TRUE(SentCodes().empty());
    EXPECT_TRUE(DebugLog().EndsWith(" Can't calibrate process module 0.\n  Maybe the Axis Monitor is off...\n"));
    EXPECT_EQ(Access::PresetOf(frame).IsModified(), 0) << "a Center that changes nothing marks nothing";
}

TEST_F(ConversationTest, SoloSendsOneEnabledModuleAndItsEndRestoresTheFlagsLeavingTheModifiedMark)
{
    KDGYUSB_frame& frame = OpenConnected();
    Preset& preset = Access::PresetOf(frame);
    EnableMidiModules(preset, {0, 2, 5});
    const auto& midis = Access::MidiPanelsOf(frame);

    ClickButton(midis[2], KDGYMIDI_Panel::ID_SOLO);
    Poll();
    // Soloing module 2 sends all ten modules: it stays enabled and the others go out disabled.
    // Solo is a way of listening and not an edit, so the modified mark stays clear.
    EXPECT_EQ(SentMidiModules(), EveryMidiModule({0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(preset.GetMidi(i)->GetSolo(), i == 2 ? 1 : 0) << i;
    EXPECT_EQ(preset.IsModified(), 0);
    EXPECT_TRUE(frame.GetTitle().Contains(" [SOLO] ")) << frame.GetTitle();

    gysim::ClearSentReports(kPath);
    ClickButton(midis[2], KDGYMIDI_Panel::ID_SOLO);
    Poll();
    EXPECT_EQ(SentMidiModules(), EveryMidiModule({1, 0, 1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(preset.GetMidi(2)->GetSolo(), 0);
    EXPECT_EQ(preset.IsModified(), 0);
    EXPECT_FALSE(frame.GetTitle().Contains("SOLO"));

    preset.SetModified(1);
    // The second solo starts from flags the first has already changed. If it saved those, ending
    // it would leave only module 7 enabled; the flags of 0, 2 and 5 have to come back instead, and
    // the modified mark set beforehand must survive.
    ClickButton(midis[7], KDGYMIDI_Panel::ID_SOLO);
    ClickButton(midis[3], KDGYMIDI_Panel::ID_SOLO);
    Poll();
    gysim::ClearSentReports(kPath);
    Command(ID_UNSOLO);
    Poll();
    EXPECT_EQ(SentMidiModules(), EveryMidiModule({1, 0, 1, 0, 0, 1, 0, 0, 0, 0}))
        << "a second solo keeps the flags the first one saved";
    EXPECT_EQ(preset.IsModified(), 1);
    gysim::ClearSentReports(kPath);
    Command(ID_UNSOLO);
    Poll();
    EXPECT_TRUE(SentCodes().empty()) << "nothing is soloed";
}

TEST_F(ConversationTest, MuteSendsEveryModuleDisabledAndEndsASoloFirst)
{
    KDGYUSB_frame& frame = OpenConnected();
    Preset& preset = Access::PresetOf(frame);
    EnableMidiModules(preset, {0, 2, 5});
    preset.SetModified(1);

    PressMute(true);
    Poll();
    EXPECT_EQ(SentMidiModules(), EveryMidiModule({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    gysim::ClearSentReports(kPath);
    PressMute(false);
    Poll();
    EXPECT_EQ(SentMidiModules(), EveryMidiModule({1, 0, 1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(preset.IsModified(), 1);

    preset.SetModified(0);
    ClickButton(Access::MidiPanelsOf(frame)[4], KDGYMIDI_Panel::ID_SOLO);
    Poll();
    gysim::ClearSentReports(kPath);
    PressMute(true);
    Poll();
    // Twenty modules are expected: ten that restore the user's flags as the solo ends, then ten
    // disabled ones. Muting straight from the solo would save the solo's flags and bring those
    // back at unmute.
    auto expected = EveryMidiModule({1, 0, 1, 0, 0, 1, 0, 0, 0, 0});
    const auto muted = EveryMidiModule({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    expected.insert(expected.end(), muted.begin(), muted.end());
    EXPECT_EQ(SentMidiModules(), expected) << "the solo ends and is sent, then everything is muted";
    EXPECT_FALSE(frame.GetTitle().Contains("SOLO"));
    gysim::ClearSentReports(kPath);
    PressMute(false);
    Poll();
    EXPECT_EQ(SentMidiModules(), EveryMidiModule({1, 0, 1, 0, 0, 1, 0, 0, 0, 0}))
        << "unmuting brings back the user's flags, not the solo's";
    EXPECT_EQ(preset.IsModified(), 0);
}

// Message boxes through the installed dialogs, counting how many are open at
// once; `insideBox` runs while one is open, as the box's own event loop would
// run timers and queued events.
class NestingCounter : public UserDialogs {
public:
    // The dialogs passed in are kept by reference and must outlive this object; an empty function
    // for insideBox is allowed and means that nothing extra runs.
    NestingCounter(UserDialogs& boxes, std::function<void()> insideBox)
        : m_boxes(boxes), m_insideBox(std::move(insideBox))
    {
    }

    int ShowMessage(const wxString& text, const wxString& caption, long style, wxWindow* parent) override
    {
        // The count goes up before anything nested can run and down after the box has closed, so a
        // box opened from within another sees a count of two and raises m_mostOpen.
        ++m_open;
        ++m_shown[caption];
        m_mostOpen = std::max(m_mostOpen, m_open);
        // Before the fault was mended every box opened the next inside
        // itself; a few levels show it without waiting for the stack to end.
        if (m_open <= 3 && m_insideBox)
            m_insideBox();
        const int answer = m_boxes.ShowMessage(text, caption, style, parent);
        --m_open;
        return answer;
    }
    std::optional<wxString> AskText(const wxString& message, const wxString& caption, const wxString& value,
                                    wxWindow* parent) override
    {
        return m_boxes.AskText(message, caption, value, parent);
    }
    int AskChoice(const wxString& message, const wxString& caption, const wxArrayString& choices, long style,
                  wxWindow* parent) override
    {
        return m_boxes.AskChoice(message, caption, choices, style, parent);
    }
    std::optional<wxString> AskFilePath(const FileDialogRequest& request) override
    {
        return m_boxes.AskFilePath(request);
    }
    std::unique_ptr<ProgressDisplay> ShowProgress(const wxString& title, const wxString& message, int maximum,
                                                  wxWindow* parent, long style) override
    {
        return m_boxes.ShowProgress(title, message, maximum, parent, style);
    }

    int MostOpenAtOnce() const { return m_mostOpen; }
    int Shown(const wxString& caption) const
    {
        // Looked up with find, because operator[] on the map would insert an entry and cannot be
        // used in a const function.
        const auto found = m_shown.find(caption);
        return found == m_shown.end() ? 0 : found->second;
    }

private:
    UserDialogs& m_boxes;
    std::function<void()> m_insideBox;
    int m_open = 0;
    int m_mostOpen = 0;
    std::map<wxString, int> m_shown;
};

// The receiver says "rename refused" and "burn done" `times` times each.
void FloodNotices(int times)
{
    for (int k = 0; k < times; ++k) {
        // The reports only wait in the simulator here; the next poll hands them to the window. One
        // call with 10 queues twenty of them.
        gysim::SendUnprompted(kPath, {0x10, 1, 2, 3});
        gysim::SendUnprompted(kPath, {0x48, 1, 2, 3});
    }
}

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The second number in statm is the resident size in pages. With pages of 4096 bytes the
        // factor below is 4, so 500 pages are 2000 kB. If the file cannot be opened or read the
        // result is 0.
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Refusals, burn and erase confirmations and names that answer nothing asked
// are logged, never shown: a flood of them opens no box and renames nothing.
TEST_F(ConversationTest, AFloodOfNoticesNobodyAskedForOpensNoBoxAndLeavesNothingQueued)
{
    KDGYUSB_frame& frame = OpenConnected();
    const long residentBefore = ResidentKilobytes();
    // The rounds add up to 300 times 22, or 6600 reports. Each round is polled and its pending
    // events are run, so a box queued for any of them would be recorded at once.
    for (int round = 0; round < 300; ++round) {
        FloodNotices(10);
        gysim::SendUnprompted(kPath, {0x47, 'S', 't', 'r', 'a', 'y', 0});
        gysim::SendUnprompted(kPath, {0x4C, 0});
        Poll();
        wxTheApp->ProcessPendingEvents();
    }
    const long residentAfter = ResidentKilobytes();
    wxTheApp->ProcessPendingEvents();

    EXPECT_TRUE(m_dialogs->Records().empty());
    EXPECT_EQ(Access::CurrentOf(frame).friendlyName, "Stage Left");
    // Work queued per notice and never released would show up as growing memory even if no box
    // appeared; the bound leaves room for ordinary fluctuation.
    EXPECT_LT(residentAfter - residentBefore, 16 * 1024) << "kB";
}

// A refusal the user's rename asked for is shown once, in a real box, however
// many copies of it and other notices follow while the box is open.
TEST_F(ConversationTest, TheRealBoxOfAnAskedRefusalOpensOnceUnderAFlood)
{
    const GtkMessageBoxes gtk;
    if (!gtk.Usable())
        GTEST_SKIP() << "wx is not built on GTK here";
    OpenConnected();
    ASSERT_TRUE(gysim::SetRingOn(kPath, true));
    m_dialogs->AnswerText(wxString("Other"));
    // The rename is given while the scripted dialogs are still installed, because they supply the
    // new name. Only then are the real boxes put in place, before any poll can bring the refusal.
    Command(ID_RENAME_RECEIVER);
    std::unique_ptr<UserDialogs> real = MakeWxDialogs();
    auto counting = std::make_unique<NestingCounter>(*real, nullptr);
    // The reference is taken before the object is handed over. InstallDialogs returns the dialogs
    // installed so far, which are kept to be put back at the end.
    NestingCounter& boxes = *counting;
    auto scripted = InstallDialogs(std::move(counting));

    int floods = 0;
    wxTimer flood;
    flood.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Fifty rounds of four notices, 200 in all; the call after them sends nothing and makes
        // the count pass 50, which ends the first wait.
        if (++floods > 50)
            return;
        FloodNotices(2);
        Poll();
    });
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { gtk.CloseAll({"Error", "Success"}); });
    flood.Start(20);
    closer.Start(300);
    YieldUntil([&] { return floods > 50; }, 20000);
    // A further second with the closing timer running gives a wrongly queued second box the time
    // to open and be counted.
    YieldUntil([] { return false; }, 1000);
    flood.Stop();
    closer.Stop();
    gtk.CloseAll({"Error", "Success"});
    wxTheApp->ProcessPendingEvents();
    // The returned pointer has to be kept: it owns the counter, which boxes still refers to in the
    // checks below. Being declared after the real dialogs, it is also destroyed before them.
    const auto counted = InstallDialogs(std::move(scripted));

    EXPECT_EQ(boxes.MostOpenAtOnce(), 1);
    EXPECT_EQ(boxes.Shown("Error"), 1) << "one rename, one refusal";
    EXPECT_EQ(boxes.Shown("Success"), 0) << "no burn waited";
}

TEST_F(ConversationTest, APresetWithManyRecordsSendsOnlyTheSixteenModulesTheReceiverHas)
{
    KDGYUSB_frame& frame = OpenConnected();
    Preset& preset = Access::PresetOf(frame);
    // A preset may hold more records than the receiver has modules. Of the 120 in each list only
    // the first 6 and the first 10 may be sent, for the whole preset and for mute alike.
    preset.SetProcessCount(120);
    preset.SetMidiCount(120);
    for (std::size_t k = 0; k < 10; ++k)
        preset.GetMidi(k)->SetChannel(static_cast<int>(k) + 3);
    Command(ID_SEND_ALL);
    Poll();
    ASSERT_NO_FATAL_FAILURE(ExpectTheSixteenModulesSentInOrder());
    for (std::size_t k = 0; k < 10; ++k)
        EXPECT_EQ(gysim::State(kPath)->running.midi[k].channel, static_cast<int>(k) + 3) << k;
    EXPECT_EQ(preset.GetProcessCount(), 120u) << "the extra records stay in the document";
    EXPECT_EQ(preset.GetMidiCount(), 120u);

    gysim::ClearSentReports(kPath);
    PressMute(true);
    Poll();
    EXPECT_EQ(SentMidiModules(), EveryMidiModule({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ConversationTest, AModuleTheFullOutQueueRefusedIsSentAtTheNextTick)
{
    KDGYUSB_frame& frame = OpenConnected();
    Preset& preset = Access::PresetOf(frame);
    // The loop fills the link's out-queue until a command is refused. Every module of the
    // following Send All is then refused as well, which the log reports as FAILED.
    while (Link().SendCommand(UsbCommand::TestLeds)) {
    }
    preset.GetMidi(4)->SetChannel(9);
    Command(ID_SEND_ALL);
    EXPECT_TRUE(DebugLog().Contains(" Midi Send from Module 4 (")) << DebugLog();
    EXPECT_TRUE(DebugLog().Contains("FAILED\n"));
    Poll();
    EXPECT_TRUE(SentWithCode(0xC2).empty()) << "the queue was full of other reports";
    // Changed between the refusal and the retry: the window must remember which modules are owed
    // and read them again at the retry. A stored copy of the refused report would bring the
    // outdated channel 9.
    preset.GetMidi(4)->SetChannel(11);
    Tick();
    const auto modules = SentWithCode(0xC2);
    EXPECT_EQ(modules.size(), 16u);
    EXPECT_EQ(gysim::State(kPath)->running.midi[4].channel, 11) << "what the module holds at the retry";
    gysim::ClearSentReports(kPath);
    Tick();
    EXPECT_TRUE(SentWithCode(0xC2).empty()) << "sent once";
}

// Reading the preset back from the receiver: the read runs by itself, driven
// by the link's polls and the main window's ticks, and its result is shown
// after the tick that saw it end.
class ReadbackTest : public ConversationTest {
protected:
    void ReadPreset()
    {
        Command(ID_READ_PRESET);
        // A closed progress dialog is the sign that the read has ended. Each round passes 50 ms
        // for requests and answers and then lets the tick look at the outcome; the limit of 40
        // keeps a read that never ends from hanging the test. Answers to the result box must be
        // scripted before the call.
        for (int tick = 0; tick < 40 && m_dialogs->OpenProgressDialogs() > 0; ++tick) {
            Run(50);
            Tick();
        }
        wxTheApp->ProcessPendingEvents();
    }

    std::vector<ScriptedDialogs::Record> RecordsOfKind(ScriptedDialogs::Kind kind)
    {
        std::vector<ScriptedDialogs::Record> records;
        for (const ScriptedDialogs::Record& record : m_dialogs->Records())
            if (record.kind == kind)
                records.push_back(record);
        return records;
    }

    // The panel of module `index` announces an edit of its module.
    void Edited(wxEventType type, int index)
    {
        // Tests change the preset directly and then send this event, which is what makes the
        // window send the module and note that the receiver holds it.
        wxCommandEvent edit(type);
        edit.SetInt(index);
        m_frame->ProcessWindowEvent(edit);
    }

    // The receiver gets module `index` of `preset` from elsewhere, as from
    // another computer.
    void PutOnReceiver(int kind, int index, const Preset& preset)
    {
        DataVector form;
        if (kind == kModuleMidi)
            preset.GetMidi(static_cast<std::size_t>(index))->ToDataVector(form);
        else
            preset.GetProcess(static_cast<std::size_t>(index))->ToDataVector(form);
        // The module goes out through the link without the window's knowledge, so the editor and
        // its header marks go on assuming the old contents until a read finds the difference.
        ASSERT_TRUE(Link().SendModule(kind, index, form));
        Run(50);
    }

    // The header marks of the 6 Process and the 10 MIDI panels: "1" for a
    // module the receiver is known to hold, "0" otherwise.
    std::string StepMarks()
    {
        std::string marks;
        for (KDGYProcess_Panel* panel : Access::ProcessPanelsOf(*m_frame))
            marks += panel->IsReceiverInStep() ? '1' : '0';
        marks += ' ';
        for (KDGYMIDI_Panel* panel : Access::MidiPanelsOf(*m_frame))
            marks += panel->IsReceiverInStep() ? '1' : '0';
        return marks;
    }

    wxString ProcessMarkTip(std::size_t index)
    {
        // The tip is empty when the panel has no mark or the mark has no tip, so a comparison with
        // an expected text fails instead of crashing.
        wxWindow* mark = Access::ProcessPanelsOf(*m_frame)[index]->FindWindow(KDGYProcess_Panel::ID_STEP_MARK);
        return mark && mark->GetToolTip() ? mark->GetToolTip()->GetTip() : wxString();
    }

    static std::string FileBytes(const wxString& path)
    {
        std::ifstream in(path.ToStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(ReadbackTest, ReadNamesExactlyTheChangedModulesThenSavesOrTakesTheReceivers)
{
    KDGYUSB_frame& frame = OpenConnected();
    EXPECT_TRUE(frame.GetMenuBar()->IsEnabled(ID_READ_PRESET));
    Command(ID_SEND_ALL);
    Run(50);
    Preset& preset = Access::PresetOf(frame);
    const Preset sent = preset;
    // The two edits are announced and sent, and then the older modules are put back on the
    // receiver behind the window's back. That leaves exactly two differences for the read to find.
    preset.GetMidi(2)->SetChannel(4);
    preset.GetProcess(1)->SetDepth(9);
    Edited(EVT_MIDI_MODULE_CHANGED, 2);
    Edited(EVT_PROCESS_MODULE_CHANGED, 1);
    PutOnReceiver(kModuleMidi, 2, sent);
    PutOnReceiver(kModuleProcess, 1, sent);

    const wxString saved = m_folder + "/receiver.gys";
    m_dialogs->AnswerChoice(static_cast<int>(ReadbackChoice::SaveReceivers));
    m_dialogs->AnswerFilePath(saved);
    ReadPreset();
    const auto progress = RecordsOfKind(ScriptedDialogs::Kind::Progress);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].caption, "Read Preset from Receiver");
    EXPECT_TRUE(progress[0].style & wxPD_CAN_ABORT);
    const auto choices = RecordsOfKind(ScriptedDialogs::Kind::Choice);
    ASSERT_EQ(choices.size(), 1u);
    // Indexes and channels are shown counted from one: Process index 1 is "Process 2", and the
    // MIDI channels 0 and 4 read as 1 and 5. The depth is a plain value and is shown as it is.
    EXPECT_EQ(choices[0].text, "The receiver differs from the editor in 2 modules:\n\n"
                               "Process 2: depth 4 on the receiver, 9 in the editor\n"
                               "MIDI 3: channel 1 on the receiver, 5 in the editor\n\n"
                               "What do you want to do?");
    EXPECT_EQ(choices[0].choices.size(), 3u);
    EXPECT_EQ(preset.GetMidi(2)->GetChannel(), 4) << "saving the receiver's preset leaves the editor's alone";
    EXPECT_EQ(preset.IsModified(), 1);

    m_dialogs->ClearRecords();
    m_dialogs->AnswerChoice(static_cast<int>(ReadbackChoice::TakeReceivers));
    ReadPreset();
    // Compared in the receiver's scope, which leaves out what a receiver does not hold. The
    // module's name belongs to the editor and has to survive the takeover.
    EXPECT_TRUE(ComparePresets(preset, sent, CompareScope::Receiver).empty());
    EXPECT_EQ(preset.GetMidi(2)->GetName(), "MIDI 3");
    EXPECT_EQ(preset.IsModified(), 1);
    EXPECT_TRUE(frame.GetTitle().Contains("*")) << frame.GetTitle();

    m_dialogs->ClearRecords();
    ReadPreset();
    const auto messages = RecordsOfKind(ScriptedDialogs::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The receiver matches the editor");
    EXPECT_TRUE(RecordsOfKind(ScriptedDialogs::Kind::Choice).empty());

    // The tool's answers would reach the window's own handle as well.
    m_frame->Destroy();
    wxTheApp->ProcessIdle();
    m_frame = nullptr;
    const wxString backup = m_folder + "/backup.gys";
    std::istringstream in;
    std::ostringstream out, err;
    ASSERT_EQ(RunTool({"preset", "backup", backup.ToStdString(), "--receiver", kPath}, in, out, err), 0) << err.str();
    // The window and the command line tool read the same receiver independently; equal bytes show
    // that both write the same preset file for it.
    EXPECT_EQ(FileBytes(saved), FileBytes(backup));
}

// Taking the receiver's preset is one step of the Edit menu: its undo gives
// the editor, and the receiver, the editor's modules back.
TEST_F(ReadbackTest, TakingTheReceiversPresetIsUndoneInOneStep)
{
    KDGYUSB_frame& frame = OpenConnected();
    Preset& preset = Access::PresetOf(frame);
    Command(ID_SEND_ALL);
    Run(50);
    // The state before the takeover, copied while editor and receiver agree. It is what a single
    // undo has to restore, although two modules are replaced.
    const Preset editors = preset;
    Preset receivers = editors;
    receivers.GetMidi(2)->SetChannel(7);
    receivers.GetMidi(6)->SetChannel(12);
    PutOnReceiver(kModuleMidi, 2, receivers);
    PutOnReceiver(kModuleMidi, 6, receivers);

    m_dialogs->AnswerChoice(static_cast<int>(ReadbackChoice::TakeReceivers));
    ReadPreset();
    ASSERT_EQ(preset.GetMidi(2)->GetChannel(), 7);
    ASSERT_EQ(preset.GetMidi(6)->GetChannel(), 12);
    EXPECT_EQ(frame.GetMenuBar()->GetLabel(wxID_UNDO), "&Undo Receiver's Preset\tCtrl+Z");
    EXPECT_EQ(StepMarks(), "111111 1111111111");
    EXPECT_TRUE(frame.GetTitle().Contains("*")) << frame.GetTitle();

    Command(wxID_UNDO);
    EXPECT_TRUE(ComparePresets(preset, editors, CompareScope::File).empty());
    EXPECT_EQ(SpinValue(Access::MidiPanelsOf(frame)[6], KDGYMIDI_Panel::ID_CHANNEL),
              editors.GetMidi(6)->GetChannel() + 1);
    // The undo leads back to the unmodified preset, so the star in the title disappears too.
    EXPECT_FALSE(frame.GetTitle().Contains("*")) << frame.GetTitle();
    // Undo queues the restored modules for the receiver; they are written by the polls in here, so
    // the receiver's state can be checked only afterwards.
    Run(50);
    EXPECT_EQ(gysim::State(kPath)->running.midi[2].channel, editors.GetMidi(2)->GetChannel());

    Command(wxID_REDO);
    EXPECT_EQ(preset.GetMidi(6)->GetChannel(), 12);
}

// The mark in each module panel's header: not known after a connection whose
// question was answered No, in step after a send; an edit that reached the
// receiver keeps its module in step, a send the full out-queue refused loses
// it until the retry, a read finds the module the receiver holds otherwise,
// and the end of the connection loses them all.
TEST_F(ReadbackTest, TheHeaderMarksTellWhichModulesTheReceiverIsKnownToHold)
{
    m_dialogs->AnswerMessage(wxNO);
    KDGYUSB_frame& frame = OpenConnected();
    Preset& preset = Access::PresetOf(frame);
    EXPECT_EQ(StepMarks(), "000000 0000000000");
    EXPECT_EQ(ProcessMarkTip(0), KDGYReceiverStepMark::kUnknownText);

    Command(ID_SEND_ALL);
    Run(50);
    EXPECT_EQ(StepMarks(), "111111 1111111111");
    EXPECT_EQ(ProcessMarkTip(0), KDGYReceiverStepMark::kInStepText);

    preset.GetMidi(2)->SetChannel(4);
    Edited(EVT_MIDI_MODULE_CHANGED, 2);
    EXPECT_EQ(StepMarks(), "111111 1111111111");

    // With the queue full, the edit of Process 3 cannot be queued and its mark is the one that
    // goes out. The poll below empties the queue and the tick sends the module again.
    while (Link().SendCommand(UsbCommand::TestLeds)) {
    }
    preset.GetProcess(3)->SetDepth(7);
    Edited(EVT_PROCESS_MODULE_CHANGED, 3);
    EXPECT_EQ(StepMarks(), "111011 1111111111");
    EXPECT_EQ(ProcessMarkTip(3), KDGYReceiverStepMark::kUnknownText);
    Poll();
    Tick();
    EXPECT_EQ(StepMarks(), "111111 1111111111") << "the retry went out";

    Preset elsewhere = preset;
    elsewhere.GetMidi(8)->SetChannel(11);
    PutOnReceiver(kModuleMidi, 8, elsewhere);
    m_dialogs->AnswerChoice(static_cast<int>(ReadbackChoice::SaveReceivers));
    m_dialogs->AnswerFilePath(m_folder + "/receiver.gys");
    ReadPreset();
    // The position tells the module: the ninth place of the second group is MIDI index 8, changed
    // elsewhere. Saving the receiver's preset alters neither side, so the mark stays off.
    EXPECT_EQ(StepMarks(), "111111 1111111101");

    gysim::Unplug(kPath);
    Poll();
    Tick();
    ASSERT_FALSE(Link().IsConnected());
    EXPECT_EQ(StepMarks(), "000000 0000000000");
}

// The window says, on standard output and in a bar under the panels,
// whether the connected receiver is known to hold every module as shown; the
// bar's button sends the preset.
TEST_F(ReadbackTest, TheStepBarTellsWhenTheReceiverMayPlayOtherModulesAndItsButtonSendsThePreset)
{
    // Capturing begins before the window exists, because the first line, with 0 of 16 modules in
    // step, is printed while it connects.
    testing::internal::CaptureStdout();
    m_dialogs->AnswerMessage(wxNO);
    KDGYUSB_frame& frame = OpenConnected();
    auto* bar = wxDynamicCast(frame.FindWindow(ID_STEP_BAR), wxInfoBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsShown()) << "the receiver plays its own preset";

    wxCommandEvent send(wxEVT_BUTTON, ID_SEND_ALL);
    // The button event is sent to the bar and, being a command event, travels up to the window,
    // where the id selects the same handler as the menu's Send All. The tick afterwards updates
    // the bar.
    bar->ProcessWindowEvent(send);
    Run(50);
    Tick();
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(StepMarks(), "111111 1111111111");

    gysim::Unplug(kPath);
    Poll();
    Tick();
    EXPECT_FALSE(bar->IsShown()) << "no receiver, nothing to compare";
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("*Receiver step: 0 of 16 modules in step\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("*Receiver step: 16 of 16 modules in step\n"), std::string::npos);
    EXPECT_NE(printed.find("*Receiver step: not connected\n"), std::string::npos);
}

// Edits made while the receiver was away reach it when it comes back, with
// every module it held as shown before (it may have restarted); modules it was
// never known to hold stay its own, and the bar says so.
TEST_F(ReadbackTest, EditsMadeWhileTheReceiverWasAwayReachItWhenItComesBack)
{
    m_dialogs->AnswerMessage(wxNO);
    KDGYUSB_frame& frame = OpenConnected();
    Preset& preset = Access::PresetOf(frame);
    preset.GetProcess(0)->SetSmooth(6);
    Edited(EVT_PROCESS_MODULE_CHANGED, 0);
    Run(50);
    // The edit alone made one module known; the other fifteen remain what the receiver had of its
    // own.
    ASSERT_EQ(StepMarks(), "100000 0000000000");

    gysim::Unplug(kPath);
    Poll();
    Tick();
    // Two kinds of debt arise while the receiver is away: Process 0, which it held before and
    // which has changed, and MIDI 4, which it was never known to hold but which the user has now
    // edited.
    preset.GetProcess(0)->SetSmooth(8);
    Edited(EVT_PROCESS_MODULE_CHANGED, 0);
    preset.GetMidi(4)->SetChannel(1);
    Edited(EVT_MIDI_MODULE_CHANGED, 4);
    gysim::ClearSentReports(kPath);
    ASSERT_NO_FATAL_FAILURE(ReplugAndReconnect());
    Tick();
    Run(50);

    const auto state = gysim::State(kPath);
    EXPECT_EQ(state->running.process[0].smooth, 8);
    EXPECT_EQ(state->running.midi[4].channel, 1);
    EXPECT_EQ(SentWithCode(0xC2).size(), 2u) << "the two modules owed, not the receiver's own";
    EXPECT_EQ(StepMarks(), "100000 0000100000");
}

// A receiver that was in step with every module and comes back gets them all
// again; another receiver that takes over gets nothing it did not ask for.
TEST_F(ReadbackTest, AReturningReceiverGetsThePresetItHeldButAnotherOneIsOnlyTold)
{
    m_dialogs->AnswerMessage(wxNO);
    KDGYUSB_frame& frame = OpenConnected();
    Command(ID_SEND_ALL);
    Run(50);
    gysim::Unplug(kPath);
    Poll();
    Tick();
    ASSERT_NO_FATAL_FAILURE(ReplugAndReconnect());
    // Cleared after the link is up again and before the tick, so the sixteen modules counted below
    // are those sent in answer to the return.
    gysim::ClearSentReports(kPath);
    Tick();
    Run(50);
    EXPECT_EQ(SentWithCode(0xC2).size(), 16u) << "it may have restarted with another preset";
    EXPECT_EQ(StepMarks(), "111111 1111111111");

    // The spare is plugged in before the first receiver leaves, so the refresh started by the loss
    // finds it. It may be playing a preset of its own, so nothing is sent to it and the bar offers
    // the step to the user.
    Plug("sim:2", "Spare");
    gysim::Unplug(kPath);
    Poll();
    RunAll(3000, [&] { return Link().IsConnected(); });
    ASSERT_TRUE(Link().IsConnected());
    ASSERT_EQ(Link().GetPath(), "sim:2");
    Tick();
    Run(50);
    EXPECT_TRUE(SentWithCode(0xC2, "sim:2").empty());
    EXPECT_EQ(StepMarks(), "000000 0000000000");
    auto* bar = wxDynamicCast(frame.FindWindow(ID_STEP_BAR), wxInfoBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsShown());
}

// A Yes to the question after a connection loads the offered preset and
// sends it: every module is in step.
TEST_F(ReadbackTest, APresetSentAfterTheConnectionQuestionPutsEveryModuleInStep)
{
    m_dialogs->AnswerMessage(wxYES);
    OpenConnected();
    EXPECT_EQ(StepMarks(), "111111 1111111111");
}

TEST_F(ReadbackTest, SendingTheEditorsPresetMakesTheReceiverMatch)
{
    KDGYUSB_frame& frame = OpenConnected();
    Preset& preset = Access::PresetOf(frame);
    // Changed without an event, so the receiver is not told and the read finds a difference.
    // Sending the editor's modules is no edit, hence the unmodified state at the end.
    preset.GetMidi(7)->SetModuleType(MidiModuleType::TRIGGER_SINGLE);
    m_dialogs->AnswerChoice(static_cast<int>(ReadbackChoice::SendEditors));
    ReadPreset();
    Run(50);
    EXPECT_EQ(gysim::State(kPath)->running.midi[7].moduleType, MidiModuleType::TRIGGER_SINGLE);
    EXPECT_EQ(preset.IsModified(), 0);
}

TEST_F(ReadbackTest, AReceiverThatFailsIsReportedAndNothingChanges)
{
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::string problem;
    };
    const Case cases[] = {
        {"silent", [] { gysim::SetFaults(kPath, gysim::kSilent); },
         "the receiver did not answer the module requests"},
        {"damaged", [] { gysim::SetFaults(kPath, gysim::kDamagedModules); },
         "the receiver answered with a damaged module (Process 1)"},
        {"unplugged", [] { gysim::Unplug(kPath); }, ""},
    };
    for (const Case& c : cases) {
        // Every case gets its own window and receiver, because a broken receiver or a lost link
        // would carry over into the next one.
        SCOPED_TRACE(c.what);
        KDGYUSB_frame& frame = OpenConnected();
        Preset& preset = Access::PresetOf(frame);
        // An unsent change makes the editor differ from the receiver. If a failed read took over
        // even part of the receiver's modules, the comparison with the copy would show it.
        preset.GetMidi(0)->SetChannel(9);
        const Preset before = preset;
        c.breakIt();
        ReadPreset();
        const auto messages = RecordsCaptioned("Error");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.StartsWith("The preset could not be read from the receiver: " + c.problem))
            << messages[0].text;
        EXPECT_TRUE(messages[0].text.EndsWith("Nothing was changed."));
        EXPECT_TRUE(ComparePresets(preset, before, CompareScope::File).empty());
        EXPECT_EQ(preset.IsModified(), 0);
        EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
        // The steps repeat TearDown and the start of SetUp: the window is deleted before the
        // simulator is reset, and the clock is set to manual again because the reset is followed
        // by a new receiver.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        m_frame = nullptr;
        gysim::Reset();
        gysim::UseManualClock();
    }
}

TEST_F(ReadbackTest, CancelEndsTheReadWithoutAnAnswerBox)
{
    KDGYUSB_frame& frame = OpenConnected();
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kSilent));
    // The cancel is given at the first progress step, whose value is 0. The command opens the
    // dialog and the next tick sees the cancel; the user chose to stop, so no box follows.
    m_dialogs->CancelProgressWhen([](const ScriptedDialogs::ProgressStep& step) { return step.value == 0; });
    Command(ID_READ_PRESET);
    Tick();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
    EXPECT_TRUE(RecordsOfKind(ScriptedDialogs::Kind::Message).empty());
    EXPECT_EQ(Access::PresetOf(frame).IsModified(), 0);
    EXPECT_TRUE(frame.GetMenuBar()->IsEnabled(ID_READ_PRESET));
}

// Once with wxWidgets' own progress dialog inside a running event loop, where
// the window's own tick and link timers run: a timer presses Cancel, and the
// next tick closes the dialog without asking anything.
TEST_F(ReadbackTest, TheRealProgressDialogsCancelEndsTheRead)
{
    OpenConnected();
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kSilent));
    // The previous dialogs come back as the return value and are reinstalled after the loop, so
    // the remaining checks and TearDown run with scripted answers.
    auto scripted = InstallDialogs(MakeWxDialogs());
    bool offeredCancel = false;
    wxTimer press;
    press.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxProgressDialog* shown = ShownProgressDialog();
        wxWindow* cancel = shown ? shown->FindWindow(wxID_CANCEL) : nullptr;
        offeredCancel = cancel && cancel->IsShown() && cancel->IsEnabled();
        // If the dialog or its button is not there, nothing is pressed; the timer fires once, so
        // the loop then runs into the 10 second limit of the watchdog and the test fails on
        // offeredCancel.
        if (!offeredCancel)
            return;
        SaveScreenshot(shown, "read-preset-progress.png");
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        shown->ProcessWindowEvent(click);
    });
    wxGUIEventLoop loop;
    const wxStopWatch watch;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if ((offeredCancel && !ShownProgressDialog()) || watch.Time() > 10000)
            loop.Exit();
    });
    // The command opens a dialog that needs a running event loop, so it is queued and runs as the
    // loop's first work. The timer for Cancel starts after it, which leaves the dialog 600 ms to
    // appear.
    wxTheApp->CallAfter([&] {
        Command(ID_READ_PRESET);
        press.StartOnce(600);
        watchdog.Start(50);
    });
    loop.Run();
    watchdog.Stop();
    InstallDialogs(std::move(scripted));
    EXPECT_TRUE(offeredCancel);
    EXPECT_EQ(ShownProgressDialog(), nullptr);
    EXPECT_LT(watch.Time(), 3000) << "closed by the tick after Cancel, before the read would have given up";
    EXPECT_EQ(SentWithCode(0xC3).size(), 16u) << "no second round of requests after Cancel";
}

// The read may end inside the progress dialog's very first update, which
// runs the event loop: the receiver answers at once and the window's tick
// comes in there. The dialog must outlive its own update, and the result
// come once, after it.
TEST_F(ReadbackTest, AReadThatEndsInsideTheRealDialogsFirstUpdateClosesItAfterwards)
{
    OpenConnected();
    // The raw pointer is kept to read the records while the installed dialogs own the object; it
    // becomes invalid when the scripted ones are put back.
    auto* dialogs = new RealProgressDialogs;
    auto scripted = InstallDialogs(std::unique_ptr<UserDialogs>(dialogs));
    bool tickedInsideTheDialog = false;
    wxTimer inside;
    inside.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        Run(50);
        Tick();
        tickedInsideTheDialog = ShownProgressDialog() != nullptr;
    });
    // One millisecond is enough for the timer to be due when the dialog's first update runs the
    // event loop. Its handler then completes the whole read from within the call that shows the
    // dialog.
    inside.StartOnce(1);
    Command(ID_READ_PRESET);
    YieldUntil([&] { return dialogs->Records().size() >= 2; }, 3000);
    wxTheApp->ProcessPendingEvents();
    // Copied before the next line, which discards the returned pointer and so destroys the dialogs
    // that hold the records.
    const auto records = dialogs->Records();
    InstallDialogs(std::move(scripted));

    EXPECT_TRUE(tickedInsideTheDialog);
    EXPECT_EQ(ShownProgressDialog(), nullptr);
    ASSERT_EQ(records.size(), 2u) << "the progress, then the result once";
    EXPECT_EQ(records[0].kind, ScriptedDialogs::Kind::Progress);
    EXPECT_EQ(records[1].caption, "Read Preset from Receiver");
}

// The loss of the current receiver starts a refresh at once, before anything
// announces the departure (if anything does); that refresh connects another
// answering receiver.
TEST_F(ConversationTest, TheRefreshALossStartsConnectsAnotherAnsweringReceiver)
{
    // Nothing announces the departure here, as in a container without udev events.
    gysim::SetAnnouncements(gysim::Announcements::kQuiet);
    Plug(kPath, "Stage Left");
    Plug("sim:2", "Spare");
    Open();
    FinishRefresh();
    Tick();
    ASSERT_EQ(Link().GetPath(), kPath);
    ASSERT_TRUE(gysim::Unplug(kPath));
    Poll();
    ASSERT_FALSE(Link().IsConnected());
    // The poll has closed the link, and this tick is the first to notice it. The refresh must be
    // running straight afterwards, without waiting for the 100 ticks of the periodic one.
    Tick();
    ASSERT_TRUE(List()->IsRefreshing()) << "the loss asked for a refresh";
    RunAll(3000, [&] { return !List()->IsRefreshing(); });

    EXPECT_TRUE(Link().IsConnected());
    EXPECT_EQ(Link().GetPath(), "sim:2");
}

// What the user chose holds against auto-connect, the periodic refresh and
// the refreshes of Scan, until the user connects again.
TEST_F(ConversationTest, TheUsersDisconnectAndNoDeviceHoldAndScanDoesNotReconnectMidway)
{
    gysim::SetPlugAnnouncements(false); // the periodic refresh runs where no device monitor does
    const auto choose = [&](int row) {
        auto* rows = wxDynamicCast(Access::InfoControlOf(*m_frame)->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice);
        rows->SetSelection(row);
        wxCommandEvent choice(wxEVT_CHOICE, KDGYInfo_Control::ID_LIST);
        choice.SetInt(row);
        rows->ProcessWindowEvent(choice);
    };
    // A hundred ticks are enough to reach the next periodic refresh. It is then finished, and one
    // more tick gives auto-connect its chance to act on the result.
    const auto ridePeriodicRefresh = [&] {
        for (int tick = 0; tick < 100; ++tick)
            Tick();
        FinishRefresh();
        Tick();
    };
    const struct {
        const char* name;
        std::function<void()> release;
    } choices[] = {
        {"USB > Disconnect", [&] { Command(ID_CONNECT); }},
        {"No Device", [&] { choose(0); }},
    };
    OpenConnected();
    for (const auto& c : choices) {
        SCOPED_TRACE(c.name);
        c.release();
        EXPECT_FALSE(Link().IsConnected());
        ridePeriodicRefresh();
        EXPECT_FALSE(Link().IsConnected()) << "auto-connect and the refresh respect the choice";
        Command(ID_CONNECT);
        // After a Disconnect the same command connects again. After "No Device" there may be no
        // current receiver for it to connect, so the receiver's row is chosen instead; either way
        // the connection is the user's own.
        if (!Link().IsConnected())
            choose(1);
        EXPECT_TRUE(Link().IsConnected());
        m_dialogs->ClearRecords();
        Tick();
        Tick();
        EXPECT_EQ(RecordsCaptioned("Download preset?").size(), 1u) << "the user's own connect is asked once";
    }

    wxCommandEvent scan(wxEVT_BUTTON, KDGYInfo_Control::ID_SCAN_BUTTON);
    Access::InfoControlOf(*m_frame)->FindWindow(KDGYInfo_Control::ID_SCAN_BUTTON)->ProcessWindowEvent(scan);
    EXPECT_FALSE(Link().IsConnected());
    // The main window ticks between the steps of the scan, as it does in use. Each of these ticks
    // could let auto-connect open a receiver the scan is still probing, so the link is checked
    // after every one.
    while (List()->IsRefreshing()) {
        Tick();
        EXPECT_FALSE(Link().IsConnected()) << "not in the middle of the scan";
        DeliverTimer(List(), wxkdGYUSBList::ID_REFRESH_TIMER);
        Poll();
        TickProbeLinks(List());
    }
}

TEST_F(ConversationTest, ChoosingAnotherReceiverLeavesTheFirstAsksOnceAndHoldsAgainstThePeriodicRefresh)
{
    gysim::SetPlugAnnouncements(false); // the periodic refresh runs where no device monitor does
    Plug(kPath, "Stage Left");
    Plug("sim:2", "Stage Right");
    KDGYUSB_frame& frame = Open();
    FinishRefresh();
    EXPECT_EQ(Link().GetPath(), kPath);
    Tick();
    m_dialogs->ClearRecords();
    auto* rows = wxDynamicCast(Access::InfoControlOf(frame)->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice);
    rows->SetSelection(2);
    wxCommandEvent choice(wxEVT_CHOICE, KDGYInfo_Control::ID_LIST);
    choice.SetInt(2);
    rows->ProcessWindowEvent(choice);
    EXPECT_TRUE(Link().IsConnected());
    EXPECT_EQ(Link().GetPath(), "sim:2") << "the first receiver was closed before the second was opened";

    Tick();
    Tick();
    const auto questions = RecordsCaptioned("Download preset?");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.Contains("Stage Right"));

    // The first receiver is still plugged in and comes first in the list. A refresh that simply
    // took the first answering one would drop the user's choice here.
    for (int tick = 0; tick < 100; ++tick)
        Tick();
    FinishRefresh();
    Tick();
    EXPECT_EQ(Link().GetPath(), "sim:2") << "the periodic refresh keeps the chosen receiver";
    EXPECT_EQ(Access::CurrentOf(frame).key, "sim:2");
    EXPECT_EQ(RecordsCaptioned("Download preset?").size(), 1u);
}

TEST_F(ConversationTest, ResetAllDoesNotAskAgainAboutTheSameReceiver)
{
    OpenConnected();
    // The link is closed at once and the refresh has to find the receiver anew. Since it is the
    // same one, the two ticks afterwards bring no question.
    Command(ID_RESET_ALL);
    EXPECT_FALSE(Link().IsConnected());
    FinishRefresh();
    Tick();
    Tick();
    EXPECT_TRUE(Link().IsConnected());
    EXPECT_TRUE(RecordsCaptioned("Download preset?").empty());
}

// The system announces receivers as they come and go: one plugged in is
// connected within a second, at its old path or a new one, even against the
// user's Disconnect or "No Device"; one that comes back is not asked about
// again, and the other of two takes over from one unplugged.
enum class UserHold { None, Disconnect, NoDevice };

// One way of losing and gaining receivers. Hold is what the user did beforehand, connectedPath
// where the window must end up, and questions how many times it may ask about the preset: 0 for a
// receiver that returns to its path, 1 for one that is new there.
struct PlugCase {
    const char* name;
    UserHold hold;
    std::function<void()> unplugAndPlug;
    std::string connectedPath;
    std::size_t questions;
};

// GoogleTest finds this function by its argument and uses it to print the parameter; without it a
// failure would show the raw bytes of the structure.
void PrintTo(const PlugCase& plugCase, std::ostream* out)
{
    *out << plugCase.name;
}

class PlugTest : public ConversationTest, public ::testing::WithParamInterface<PlugCase> {
protected:
    void Hold(UserHold hold)
    {
        if (hold == UserHold::Disconnect)
            Command(ID_CONNECT);
        else if (hold == UserHold::NoDevice)
            ChooseRow(0);
        // The hold must have taken effect at once, otherwise the case would start from a connected
        // window and prove nothing about overriding the user's choice.
        EXPECT_EQ(Link().IsConnected(), hold == UserHold::None);
    }
};

void UnplugAndReplug(const std::string& path)
{
    ASSERT_TRUE(gysim::Unplug(path));
    ASSERT_TRUE(gysim::Replug(path));
}

TEST_P(PlugTest, APluggedReceiverIsConnectedWithinASecondOfItsAnnouncement)
{
    const PlugCase& c = GetParam();
    OpenConnected();
    Plug("sim:2", "Stage Right");
    // The second receiver is announced and probed in this second, but it must not replace the one
    // in use. Its presence makes the later cases stricter, since the window could always pick the
    // wrong one.
    RunAll(1000);
    ASSERT_EQ(Link().GetPath(), kPath);
    Hold(c.hold);
    RunAll(1000);
    m_dialogs->ClearRecords();

    c.unplugAndPlug();
    // The path is part of the condition because the link to the old receiver is still open right
    // after it is unplugged; being connected alone would end the wait in the first step.
    const int ms = RunAll(3000, [&] { return Link().IsConnected() && Link().GetPath() == c.connectedPath; });
    EXPECT_TRUE(Link().IsConnected());
    EXPECT_EQ(Link().GetPath(), c.connectedPath);
    EXPECT_LE(ms, 1000);
    std::printf("%s: connected after %d ms\n", c.name, ms);
    // The question comes with a tick after the connection. Another second, five ticks, gives it
    // time to appear and a repeated one time to be noticed.
    RunAll(1000);
    EXPECT_EQ(RecordsCaptioned("Download preset?").size(), c.questions);
    EXPECT_EQ(Access::CurrentOf(*m_frame).key, c.connectedPath);
}

INSTANTIATE_TEST_SUITE_P(
    Plugs, PlugTest,
    ::testing::Values(
        PlugCase{"replugged at the same path", UserHold::None, [] { UnplugAndReplug(kPath); }, kPath, 0},
        PlugCase{"replugged at a new path", UserHold::None, [] { ASSERT_TRUE(gysim::ReplugAt(kPath, "sim:9")); },
                 "sim:9", 1},
        PlugCase{"replugged after the user's Disconnect", UserHold::Disconnect, [] { UnplugAndReplug(kPath); },
                 kPath, 0},
        PlugCase{"another plugged in after No Device", UserHold::NoDevice,
                 [] {
                     gysim::ReceiverConfig config;
                     config.path = "sim:5";
                     config.name = "Spare";
                     ASSERT_TRUE(gysim::AddReceiver(config));
                 },
                 "sim:5", 1},
        PlugCase{"the current of two unplugged", UserHold::None, [] { ASSERT_TRUE(gysim::Unplug(kPath)); }, "sim:2", 1}),
    [](const ::testing::TestParamInfo<PlugCase>& info) {
        // Test names may hold only letters, digits and underscores, so each other character is
        // replaced: "replugged after the user's Disconnect" becomes
        // "replugged_after_the_user_s_Disconnect". The cast is needed because isalnum is undefined
        // for negative values.
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// Without a device monitor the periodic refresh still finds a receiver that
// came back at a new path after the refresh its loss started was over.
TEST_F(ConversationTest, WithoutADeviceMonitorThePeriodicRefreshFindsAReceiverAtItsNewPath)
{
    gysim::SetPlugAnnouncements(false);
    OpenConnected();
    ASSERT_TRUE(gysim::Unplug(kPath));
    // Five seconds let the refresh started by the loss run to its end with nothing found, so the
    // receiver comes back when no refresh is looking for it.
    RunAll(5000);
    ASSERT_FALSE(Link().IsConnected());
    ASSERT_TRUE(gysim::ReplugAt(kPath, "sim:9"));
    RunAll(5000);
    EXPECT_FALSE(Link().IsConnected()) << "nothing announced it";
    // The periodic refresh comes every 100 ticks, or 20 seconds, so 30 seconds are sure to include
    // one and leave time for its probes.
    const int ms = RunAll(30000, [&] { return Link().IsConnected(); });
    EXPECT_EQ(Link().GetPath(), "sim:9");
    std::printf("found by the periodic refresh after %d ms more\n", ms);
}

} // namespace
