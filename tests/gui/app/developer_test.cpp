// The developer menu and button row of a main window started with the
// developer setting, driven by events against a simulated receiver. The link
// window's timer is delivered by hand, so each poll of the receiver is a step
// of the test.
#include "frame_parts.h"
#include "gysim.h"
#include "kdgyusb_frame.h"
#include "screenshot.h"
#include "scripted_dialogs.h"
#include "temporary_working_folder.h"
#include "wxkdUSBConnection.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using KDGYUSBFrameTestAccess = FrameParts;

namespace {

const wxString kResources = GY_RESOURCES_DIR;
const std::string kReceiver = "sim:developer";

// The button ids in the row's order, left to right.
const int kRowOrder[] = {485, 486, 487, 488, 489, 490, 492, 491, 493};

// The file object is a temporary, so it is closed, and the text is on disk, when the function
// returns. Missing folders are not created.
void WriteText(const wxString& path, const wxString& text)
{
    wxFFile(path, "w").Write(text);
}

wxString ReadText(const wxString& path)
{
    wxString text;
    wxFFile(path, "r").ReadAll(&text);
    return text;
}

// Runs the event loop for a while, because showing a window and laying it out are finished by
// events that arrive later. The short sleep keeps the wait from using a full processor core.
void Settle(long milliseconds = 300)
{
    const wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        wxYield();
        wxMilliSleep(10);
    }
}

// A HEX file of one 16-byte data record, 0x00 to 0x0F (byte sum 0x78).
const char* const kSmallHexFile =
    ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n";

// Every test runs in its own temporary working folder with a fresh simulator. A test calls Open
// first, then Connect if it needs the receiver, then acts with Click or Menu, and calls Poll to
// move reports. No step waits for a real timer, so a test can look at the state between a click
// and the write it causes.
class DeveloperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulator's state is shared by the whole process, so it is cleared before the
        // receiver is added.
        gysim::Reset();
        gysim::UseManualClock();
        gysim::ReceiverConfig config;
        config.path = kReceiver;
        ASSERT_TRUE(gysim::AddReceiver(config));
        // Log lines go to standard error: a log window would wait for a click.
        m_previousLog = wxLog::SetActiveTarget(&m_log);
        ASSERT_TRUE(m_workingFolder.Entered());
    }

    void TearDown() override
    {
        // Destroying a top-level window only schedules its deletion; the idle pass below carries
        // it out. That has to come before the log target and the simulator go, so that the frame
        // is taken down while both are still in place. The frame is null if a test stopped before
        // Open.
        if (m_frame)
            m_frame->Destroy();
        wxTheApp->ProcessIdle();
        // m_log is a member of the fixture, so it must not stay the active target after the
        // fixture is gone.
        wxLog::SetActiveTarget(m_previousLog);
        gysim::Reset();
    }

    // `seams.localClock` names a performance dump.
    void Open(bool developer = true, const SystemSeams& seams = {})
    {
        // The settings file has to be in place before the frame is built, since the frame is given
        // this folder in its constructor.
        if (developer)
            WriteText(m_folder + "/gyusb.ini", "[GENERAL]\nDeveloper=1\n");
        m_frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", kResources,
                                    PortableFolders(wxGetCwd()), seams);
        // Drops whatever dialogs the start-up recorded, so that a test counts only those its own
        // steps bring up.
        m_dialogs->ClearRecords();
    }

    UsbLink& Link() { return m_frame->Session().Link(); }

    // Needs Open first. Reports sent while connecting are cleared, so the lists compared later
    // begin with the test's own actions.
    void Connect()
    {
        ASSERT_TRUE(Link().Connect(kReceiver));
        gysim::ClearSentReports(kReceiver);
    }

    // One tick of the main link window: queued reports go out, answers come in.
    void Poll()
    {
        wxkdUSBConnection* window = &m_frame->Session().LinkWindow();
        // The timer is never started. It only lends its owner and id to the event, which the link
        // window then handles at once, before Poll returns.
        wxTimer timer(window, wxkdUSBConnection::ID_USB_TIMER);
        wxTimerEvent event(timer);
        window->ProcessWindowEvent(event);
    }

    // Sends the button's event straight to the frame, so it works while the row is still hidden,
    // which is how most tests here use it.
    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_frame->FindWindow(id));
        m_frame->ProcessWindowEvent(click);
    }

    void Menu(int id, bool checked = false)
    {
        // A user's click changes a check item before the event is sent, and Check() sends no event
        // itself, so both are done here in that order. Calling this for an id that is not in the
        // menu bar would use a null item.
        if (m_frame->GetMenuBar()->FindItem(id)->IsCheckable())
            m_frame->GetMenuBar()->Check(id, checked);
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetInt(checked);
        m_frame->ProcessWindowEvent(command);
    }

    // What the receiver got, each report without hidapi's report id byte and
    // cut to its first `length` bytes.
    static std::vector<std::vector<uint8_t>> Received(size_t length)
    {
        // Each report must hold at least length + 1 bytes, as the first one is skipped.
        std::vector<std::vector<uint8_t>> reports;
        for (const gysim::Report& report : gysim::SentReports(kReceiver))
            reports.emplace_back(report.begin() + 1, report.begin() + 1 + length);
        return reports;
    }

    // Gives the buttons in the order of kRowOrder; an id without a window gives a null pointer, so
    // the row must exist.
    std::vector<wxWindow*> RowButtons() const
    {
        std::vector<wxWindow*> buttons;
        for (const int id : kRowOrder)
            buttons.push_back(m_frame->FindWindow(id));
        return buttons;
    }

    TemporaryWorkingFolder m_workingFolder{"gy_developer"};
    // Must stay declared after m_workingFolder, because members are initialised in the order of
    // their declaration.
    const wxString m_folder = m_workingFolder.Path();
    wxLogStderr m_log;
    wxLog* m_previousLog = nullptr;
    ScopedScriptedDialogs m_dialogs;
    KDGYUSB_frame* m_frame = nullptr;
};

TEST_F(DeveloperTest, WithoutTheSettingThereIsNoRowAndNoDeveloperMenu)
{
    Open(false);

    // With the setting there is one more of each: seven menus and three items in the main sizer.
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuCount(), 6u);
    for (const int id : kRowOrder)
        EXPECT_EQ(m_frame->FindWindow(id), nullptr) << id;
    EXPECT_EQ(m_frame->GetSizer()->GetItemCount(), 2u) << "the editor area and the hidden step bar";
}

TEST_F(DeveloperTest, TheRowHoldsNineHiddenButtonsAboveTheEditorArea)
{
    Open();
    // Runs parallel to kRowOrder, where 492 stands before 491: Soft Reset is 492 and Reboot is
    // 491.
    const char* const labels[] = {"Ping",  "Boot",     "Prepare Down.", "Checksum",  "Erase",
                                  "Download...", "Soft Reset", "Reboot", "Get Module"};

    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuCount(), 7u);
    wxSizer* mainSizer = m_frame->GetSizer();
    ASSERT_EQ(mainSizer->GetItemCount(), 3u);
    EXPECT_EQ(mainSizer->GetItem(size_t{1})->GetWindow(), m_frame->FindWindow(ID_EDITOR_AREA));
    wxSizer* row = mainSizer->GetItem(size_t{0})->GetSizer();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetMinSize().x, 800);
    // Nine buttons and the spacer in front of the last one.
    ASSERT_EQ(row->GetItemCount(), 10u);

    size_t position = 0;
    for (size_t k = 0; k < std::size(kRowOrder); ++k, ++position) {
        SCOPED_TRACE(labels[k]);
        if (kRowOrder[k] == 493) {
            // Steps over the spacer: for the last button k is 8, position 8 is the spacer and
            // position 9 the button. From here on the two counters differ by one.
            const wxSizerItem* spacer = row->GetItem(position++);
            ASSERT_TRUE(spacer->IsSpacer());
            EXPECT_EQ(spacer->GetSize().x, 20);
        }
        const wxSizerItem* item = row->GetItem(position);
        auto* button = wxDynamicCast(item->GetWindow(), wxButton);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetId(), kRowOrder[k]);
        EXPECT_EQ(button->GetLabel(), labels[k]);
        EXPECT_EQ(button->GetName(), "button");
        EXPECT_EQ(button->GetParent(), m_frame);
        EXPECT_FALSE(button->IsShown());
        EXPECT_EQ(item->GetProportion(), 0);
        EXPECT_EQ(item->GetFlag() & wxALL, wxALL);
        EXPECT_EQ(item->GetBorder(), 2);
    }
}

TEST_F(DeveloperTest, AdvancedShowsAndHidesTheButtonsAboveTheEditorArea)
{
    Open();
    m_frame->Show();
    Settle();
    wxWindow* editor = m_frame->FindWindow(ID_EDITOR_AREA);
    const int widthBefore = m_frame->GetSize().x;

    Menu(ID_ADVANCED, true);
    Settle();
    // Starts at -1 so that a first button at x = 0 passes. Afterwards each button must begin
    // beyond the last pixel column of the one before, which rules out overlap as well as a wrong
    // order.
    int left = -1;
    for (wxWindow* button : RowButtons()) {
        SCOPED_TRACE(button->GetLabel());
        EXPECT_TRUE(button->IsShown());
        EXPECT_LE(button->GetRect().GetBottom(), editor->GetPosition().y);
        EXPECT_GT(button->GetPosition().x, left);
        EXPECT_LE(button->GetRect().GetRight(), m_frame->GetClientSize().x);
        left = button->GetRect().GetRight();
    }
    // The row has to fit into the window as it was; showing it may not make the frame wider.
    EXPECT_EQ(m_frame->GetSize().x, widthBefore);
    EXPECT_TRUE(SaveScreenshot(m_frame, "developer_row.png"));

    Menu(ID_ADVANCED, false);
    // The shown flag changes at once, so no Settle is needed before this check.
    for (wxWindow* button : RowButtons())
        EXPECT_FALSE(button->IsShown()) << button->GetLabel();
}

TEST_F(DeveloperTest, DumpPerformanceWritesTwoLineEndsToAFileNamedByTheLocalTime)
{
    SystemSeams seams;
    // A fixed time makes the file name predictable: 2 March 2024, 14:03:07 becomes
    // 2024_03_02_14_03_07, year first and padded with zeros. The clock must be set before Open
    // hands the seams to the frame.
    seams.localClock = [] { return wxDateTime(2, wxDateTime::Mar, 2024, 14, 3, 7); };
    Open(true, seams);

    Menu(ID_DUMP_PERFORMANCE);

    const wxString file = m_folder + "/gyusb_performance_2024_03_02_14_03_07.txt";
    ASSERT_TRUE(wxFileExists(file));
    EXPECT_EQ(ReadText(file), "\n\n");
    EXPECT_TRUE(m_dialogs->Records().empty());
}

TEST_F(DeveloperTest, EachCommandButtonSendsItsReportOnlyToAConnectedReceiver)
{
    // The checksum command is listed twice, as button 488 and as a menu item, and both must send
    // 0xA7.
    const struct {
        int id;
        bool menu;
        std::vector<uint8_t> report;  // the first bytes the receiver gets
    } cases[] = {
        {485, false, {0x45, 0x00}},
        {486, false, {0xA0, 0xA6}},
        {487, false, {0xA6, 0x00}},
        {488, false, {0xA7, 0x00}},
        {489, false, {0xA1, 0x00}},
        {ID_CHECKSUM, true, {0xA7, 0x00}},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Ends the connection left by the case before. The click without a receiver comes first,
        // so a report wrongly kept in the queue would show up at this poll or as an extra report
        // after connecting.
        Link().Disconnect();
        gysim::ClearSentReports(kReceiver);
        c.menu ? Menu(c.id) : Click(c.id);
        Poll();
        EXPECT_TRUE(gysim::SentReports(kReceiver).empty());

        Connect();
        c.menu ? Menu(c.id) : Click(c.id);
        Poll();
        EXPECT_EQ(Received(2), std::vector<std::vector<uint8_t>>{c.report});
        EXPECT_TRUE(Link().IsConnected());
    }
}

TEST_F(DeveloperTest, RebootAndSoftResetCloseTheLinkOnceTheirReportIsWritten)
{
    const struct {
        int id;
        uint8_t code;
    } cases[] = {{491, 0xA5}, {492, 0xA8}};
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The simulator is rebuilt for each case so that the reset count below starts from zero
        // and must be exactly 1.
        gysim::Reset();
        gysim::UseManualClock();
        gysim::ReceiverConfig config;
        config.path = kReceiver;
        ASSERT_TRUE(gysim::AddReceiver(config));
        const std::string statusBefore = Link().GetStatusText();
        // Without a connection the click must leave the link's status text alone; a delayed
        // disconnect would change it.
        Click(c.id);
        EXPECT_EQ(Link().GetStatusText(), statusBefore);
        Connect();

        // The click only queues the report. The link has to stay open until the next poll has
        // written it, or the receiver would never get the command.
        Click(c.id);
        EXPECT_TRUE(Link().IsConnected());
        EXPECT_TRUE(gysim::SentReports(kReceiver).empty());

        Poll();
        EXPECT_EQ(Received(1), std::vector<std::vector<uint8_t>>{{c.code}});
        EXPECT_EQ(gysim::State(kReceiver)->resets, 1);
        EXPECT_FALSE(Link().IsConnected());
        EXPECT_EQ(Link().GetStatusText(), "Requested Delayed Disconnect");
    }
}

TEST_F(DeveloperTest, GetModulePrintsItsLineAndAsksForTwoPresetNamesWhenConnected)
{
    Open();
    // The unconnected pass has to come first, since nothing in the loop disconnects again.
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        if (connected)
            Connect();
        // Capturing starts after Connect, so output from connecting is not part of the compared
        // text. The one poll both sends the two requests and brings in their answers.
        testing::internal::CaptureStdout();
        Click(493);
        Poll();
        // The receiver's two answers are printed by the main window as they arrive.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  connected ? " testing get preset name #2\n response Preset Name: \n response Preset Name: \n"
                            : " testing get preset name #2\n");
        // The button asks for names 2 and 5, although the line it prints mentions only #2.
        const std::vector<std::vector<uint8_t>> expected = {{0x4A, 0x02}, {0x4A, 0x05}};
        EXPECT_EQ(Received(2), connected ? expected : std::vector<std::vector<uint8_t>>{});
    }
}

TEST_F(DeveloperTest, DownloadShowsTheFileChecksumAndSendsTheImageAsFileOne)
{
    Open();
    Connect();
    // WriteText makes no folders, so this path relies on the update folder being there once the
    // frame is open.
    const wxString hexFile = m_folder + "/kdlibrary/gyupdates/small.hex";
    WriteText(hexFile, kSmallHexFile);
    // The answer has to be ready before the click, because the dialog is asked for while the click
    // is handled.
    m_dialogs->AnswerFilePath(hexFile);

    Click(490);

    // The file dialog comes first and the checksum box second; the assertion also guards the two
    // index accesses below.
    ASSERT_EQ(m_dialogs->Records().size(), 2u);
    const FileDialogRequest& request = m_dialogs->Records()[0].request;
    EXPECT_EQ(request.parent, m_frame);
    EXPECT_EQ(request.title, "Select .hex file");
    EXPECT_EQ(request.folder, m_folder + "/kdlibrary/gyupdates");
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(request.wildcard, "Hex Firmware files (*.hex)|*.hex|All  files (*.*)|*.*");
    EXPECT_EQ(request.style, wxFD_OPEN);
    EXPECT_EQ(request.windowName, "filedlg");
    const ScriptedDialogs::Record& box = m_dialogs->Records()[1];
    // The sum runs over the data bytes: 0 + 1 + ... + 15 = 120, which is 0x78.
    EXPECT_EQ(box.text, "File checksum: 0x78");
    EXPECT_EQ(box.caption, "Checksum");
    EXPECT_EQ(box.style, wxOK | wxICON_EXCLAMATION);

    // Header, one block and the end report, one per tick; each goes out at
    // the poll of the tick after.
    for (int tick = 0; tick < 4; ++tick)
        Poll();
    const gysim::Download download = gysim::State(kReceiver)->download;
    EXPECT_EQ(download.fileId, 1);
    EXPECT_TRUE(download.complete);
    EXPECT_EQ(download.image, std::vector<uint8_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                                    14, 15}));
    EXPECT_TRUE(download.problems.empty());
    EXPECT_EQ(Link().GetDownloadState(), DownloadState::Completed);
}

TEST_F(DeveloperTest, DownloadOfAFileThatIsNoHexImageShowsAZeroChecksumAndSendsNothing)
{
    Open();
    Connect();
    const wxString pipe = m_folder + "/pipe.hex";
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. The click must still return, or the test would hang.
    ASSERT_EQ(mkfifo(pipe.mb_str(), 0600), 0);
    WriteText(m_folder + "/words.hex", "not a hex file\n");
    // Four ways to be no image: a pipe, a folder, a text file without records and a path that does
    // not exist.
    const wxString cases[] = {pipe, m_folder, m_folder + "/words.hex", m_folder + "/gone.hex"};
    for (const wxString& path : cases) {
        SCOPED_TRACE(path);
        m_dialogs->ClearRecords();
        m_dialogs->AnswerFilePath(path);

        Click(490);
        // Gives a wrongly queued report the chance to go out; without the poll the empty list
        // below would prove little.
        Poll();

        ASSERT_EQ(m_dialogs->Records().size(), 2u);
        EXPECT_EQ(m_dialogs->Records()[1].text, "File checksum: 0x0");
        EXPECT_TRUE(gysim::SentReports(kReceiver).empty());
        EXPECT_TRUE(Link().IsConnected());
    }
}

TEST_F(DeveloperTest, ACancelledFileDialogDoesNothing)
{
    Open();
    Connect();
    // An answer of std::nullopt stands for the user closing the dialog without a choice.
    m_dialogs->AnswerFilePath(std::nullopt);

    Click(490);
    Poll();

    // Exactly one record means that no checksum box followed the cancelled dialog.
    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    EXPECT_EQ(m_dialogs->Records()[0].kind, ScriptedDialogs::Kind::File);
    EXPECT_TRUE(gysim::SentReports(kReceiver).empty());
    EXPECT_EQ(Link().GetDownloadState(), DownloadState::Idle);
}

} // namespace
