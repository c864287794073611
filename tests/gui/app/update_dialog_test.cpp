// The firmware update dialog under Xvfb with a simulated receiver on the
// manual clock: the dialog's waits advance the receiver's time, and the
// scripted dialogs stand in for file, message and progress dialogs.
#include "gysim.h"
#include "hex_text.h"
#include "kdgyupdate_fame.h"
#include "modal_run.h"
#include "screenshot.h"
#include "scripted_dialogs.h"
#include "sim_receivers.h"
#include "test_web_server.h"
#include "usb_link.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The simulated receiver is added, connected and questioned under this one path, so faults set and
// reports read in the tests concern the same device the link has open.
constexpr const char* kReceiver = "sim:fw";

// Records the errors and the messages logged while it is the active log target.
class LoggedLines : public wxLog {
public:
    // The two arrays are declared before m_previous, so they already exist when this initializer
    // makes the object the active log target. SetActiveTarget hands back the old target without
    // deleting it. Nested instances must therefore be destroyed in reverse order, or a dead target
    // would be put back.
    LoggedLines() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LoggedLines() override { wxLog::SetActiveTarget(m_previous); }
    wxArrayString errors;
    wxArrayString messages;

    // Matches a whole message exactly, case included; part of a message is not found.
    bool HasMessage(const wxString& text) const { return messages.Index(text) != wxNOT_FOUND; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        // Lower wx levels are more severe, so this branch also takes fatal errors. Warnings,
        // status lines and debug output fall through both branches and are dropped. Overriding
        // DoLogRecord gives the bare text, without the time stamp wx puts in front when it formats
        // a line.
        if (level <= wxLOG_Error)
            errors.push_back(text);
        else if (level == wxLOG_Message)
            messages.push_back(text);
    }

private:
    wxLog* m_previous;
};

// Scripted boxes, but the real wx progress dialog, with a look at it at every
// update while the code under test waits in that update.
class RealProgressDialogs : public ScriptedDialogs {
public:
    explicit RealProgressDialogs(std::function<void()> atUpdate) : m_atUpdate(std::move(atUpdate)) {}

    // Replaces only the progress part of the scripted dialogs: file and message boxes are still
    // answered and recorded by the base class. The base version is not called, so a progress
    // dialog shown this way adds nothing to Records().
    std::unique_ptr<ProgressDisplay> ShowProgress(const wxString& title, const wxString& message, int maximum,
                                                  wxWindow* parent, long style) override
    {
        return std::make_unique<Watched>(m_real->ShowProgress(title, message, maximum, parent, style), m_atUpdate);
    }

private:
    // Owns the real progress dialog, so destroying the wrapper also closes the window. It keeps
    // its own copy of the callback and does not depend on the lifetime of the RealProgressDialogs
    // that made it.
    class Watched : public ProgressDisplay {
    public:
        Watched(std::unique_ptr<ProgressDisplay> real, std::function<void()> atUpdate)
            : m_real(std::move(real)), m_atUpdate(std::move(atUpdate))
        {
        }
        bool Update(int value, const wxString& message) override
        {
            // The callback runs before the real update. It sees the bar as the previous update
            // left it, and a Cancel pressed inside it can already show in the value this same call
            // returns.
            m_atUpdate();
            return m_real->Update(value, message);
        }
        bool Pulse(const wxString& message) override
        {
            // Pulses go through the callback too, so the update counters in the tests count both
            // kinds of step.
            m_atUpdate();
            return m_real->Pulse(message);
        }

    private:
        std::unique_ptr<ProgressDisplay> m_real;
        std::function<void()> m_atUpdate;
    };

    std::unique_ptr<UserDialogs> m_real = MakeWxDialogs();
    std::function<void()> m_atUpdate;
};

// Gives each test a connected receiver, an empty update folder of its own and scripted dialogs. A
// test writes its files, calls Open, queues the answers it needs and only then triggers the
// dialog, because the boxes are answered while the triggering call is still running.
class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting first removes receivers and faults left by an earlier test. The manual clock
        // then makes receiver time move only through AdvanceClock, so the waits in these tests do
        // not depend on the speed of the machine.
        gysim::Reset();
        gysim::UseManualClock();
        // The first pair is the version the receiver starts with, shown as 2.09; the second is
        // what it runs after a successful flash, which the automatic start test checks as minor
        // version 10.
        ASSERT_TRUE(gysim::AddReceiver(ReceiverWithFirmware(kReceiver, 2, 9, 2, 10)));
        ASSERT_TRUE(m_link.Connect(kReceiver));

        // mkdtemp writes the unique name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/gy_update_dialog_XXXXXX";
        m_library = mkdtemp(pattern);
        ASSERT_TRUE(wxMkdir(m_library + "/gyupdates"));
    }

    void TearDown() override
    {
        // Destroy only schedules a top-level window for deletion; the ProcessIdle below carries it
        // out. Doing that here means the dialog is gone before m_link, which it uses through a
        // plain pointer, is destroyed with the fixture.
        if (m_dialog)
            m_dialog->Destroy();
        wxTheApp->ProcessIdle();
        wxFileName::Rmdir(m_library, wxPATH_RMDIR_RECURSIVE);
        gysim::Reset();
    }

    // Overwrites m_dialog without destroying an earlier dialog, so a test that opens a second one
    // must call Destroy on the first. A null link is allowed and stands for no receiver.
    CKDGYUpdateDialog* Open(UsbLink* link)
    {
        m_dialog = new CKDGYUpdateDialog(nullptr, link, wxID_ANY, "Firmware Update", wxDefaultPosition,
                                         wxSize(200, 400), wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER);
        // A wait in the dialog moves the simulated clock by the same number of milliseconds and
        // takes no real time. Under the manual clock the receiver would otherwise never reach its
        // answer while the dialog waits for it.
        m_dialog->SetPollSleep([](int ms) { gysim::AdvanceClock(ms); });
        // The host lies under the reserved .invalid domain, which never resolves, so a test that
        // does not set its own server cannot reach one by accident.
        m_dialog->SetSettings(m_library, "gyupdates", "https://updates.invalid/gy/", "gylatest_version.txt");
        return m_dialog;
    }

    void WriteFile(const wxString& name, const std::string& text)
    {
        // Mode "wb" empties an existing file and leaves line ends alone. The temporary wxFFile
        // closes at the end of the statement, so the content is on disk before the dialog reads
        // it.
        wxFFile(m_library + "/gyupdates/" + name, "wb").Write(text.data(), text.size());
    }

    // Returns the raw label, in which an ampersand still marks a mnemonic, as in "&Done". The id
    // must belong to a child of the open dialog, since the result of FindWindow is used unchecked.
    wxString TextOf(int id) const { return m_dialog->FindWindow(id)->GetLabel(); }

    // Lists byte 1 of every report sent to the receiver, in sending order; byte 0 is skipped. The
    // list starts when the receiver is added or at the last ClearSentReports.
    static std::vector<int> CommandsReceived()
    {
        std::vector<int> codes;
        for (const gysim::Report& report : gysim::SentReports(kReceiver))
            codes.push_back(report.at(1));
        return codes;
    }

    // Finds the first message box with this caption, or null if none was shown. The pointer leads
    // into the recorder's own list, so use it before records are added or cleared.
    const ScriptedDialogs::Record* Box(const wxString& caption)
    {
        for (const ScriptedDialogs::Record& record : m_dialogs->Records())
            if (record.kind == ScriptedDialogs::Kind::Message && record.caption == caption)
                return &record;
        return nullptr;
    }

    static FirmwareImage Image()
    {
        // 24560 bytes make 767 full blocks of 32 and a last one of 16, so the image also covers a
        // final block that is not full. The values run 7, 10, 13 and wrap to 0 at index 83 (83 * 3
        // + 7 = 256). Neighbouring blocks therefore differ, and a lost or swapped one changes the
        // content.
        FirmwareImage image(24560);
        for (std::size_t k = 0; k < image.size(); ++k)
            image[k] = static_cast<unsigned char>(k * 3 + 7);
        return image;
    }

    // Must outlive the dialog, which is given its address; TearDown deletes the dialog while this
    // member still exists.
    UsbLink m_link;
    wxString m_library;
    ScopedScriptedDialogs m_dialogs;
    CKDGYUpdateDialog* m_dialog = nullptr;
};

TEST_F(UpdateDialogTest, ShowsItsControlsAndTheReceiversFirmware)
{
    Open(&m_link);
    EXPECT_STREQ(m_dialog->GetClassInfo()->GetClassName(), L"CKDGYUpdateDialog");
    EXPECT_EQ(m_dialog->GetName(), "dialog");
    EXPECT_TRUE(m_dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    // The ids are written as numbers here, so renumbering a control in the dialog fails this test,
    // while the tests that use the enum names would follow the change.
    const struct {
        int id;
        const char* label;
    } controls[] = {
        {100, "Gyrot USB Current Firmware: 2.09"},
        {101, "Latest Web Firmware: --"},
        {102, "Check Web for Latest Firmware"},
        {104, "Select firmware and update..."},
        {wxID_OK, "&Done"},
    };
    for (const auto& control : controls) {
        wxWindow* window = m_dialog->FindWindow(control.id);
        ASSERT_NE(window, nullptr) << control.id;
        EXPECT_EQ(window->GetLabel(), control.label);
    }
    EXPECT_NE(dynamic_cast<wxStaticText*>(m_dialog->FindWindow(110)), nullptr);
    for (const int id : {100, 101}) {
        const wxWindow* label = m_dialog->FindWindow(id);
        EXPECT_EQ(label->GetSize().x, 300);
        EXPECT_GE(label->GetSize().y, label->GetBestSize().y) << id << ": the whole height of the font fits";
    }
    // Counts everything since the receiver was added. Connecting sends nothing, as the test
    // without a link finds an empty list, so the one report comes from opening the dialog.
    EXPECT_EQ(gysim::SentReports(kReceiver).size(), 1u) << "one ping";

    m_link.Disconnect();
    // The label is refreshed by this call; with the link closed it falls back to version 0.00
    // instead of keeping the 2.09 read earlier.
    m_dialog->ShowCurrentFirmware();
    EXPECT_EQ(TextOf(100), "Gyrot USB Current Firmware: 0.00");

    m_dialog->Show();
    // The condition stays false, so this simply runs the event loop for 300 ms. The window needs
    // that time to be drawn before its pixels are copied.
    YieldUntil([] { return false; }, 300);
    wxBitmap picture(m_dialog->GetClientSize());
    {
        // The inner block ends both device contexts before the picture is saved: a bitmap should
        // not be used elsewhere while it is selected into a wxMemoryDC.
        wxClientDC screen(m_dialog);
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, picture.GetWidth(), picture.GetHeight(), &screen, 0, 0);
    }
    const char* artefacts = std::getenv("GY_TEST_ARTIFACTS");
    // The picture is written only when the environment names a folder. wxPATH_MKDIR_FULL creates
    // missing parents and accepts a folder that already exists.
    if (artefacts) {
        wxFileName::Mkdir(artefacts, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        picture.SaveFile(wxString(artefacts) + "/firmware-update-dialog.png", wxBITMAP_TYPE_PNG);
    }
}

TEST_F(UpdateDialogTest, AvailableFirmwareComesFromTheLocalVersionFile)
{
    Open(&m_link);
    const struct {
        const char* label;
        const char* text;
        const char* shown;
    } cases[] = {
        {"valid", "1\n2\n10\ngy_fw&co.hex", "Available firmware: 2.10 [gy_fw&co.hex]"},
        {"three tokens", "1 2 10\n", "Error reading local firmware file/info"},
    };
    // The valid case puts one value on each line while other tests use spaces, so both separators
    // are covered. Of the numbers 1, 2 and 10 only the last two are shown, as 2.10. The second
    // case lacks the file name, and its error text has to replace the valid line shown before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("gylatest_version.txt", c.text);
        m_dialog->ShowAvailableFirmware();
        // GetLabelText removes mnemonic marks, so the file name comes back with its ampersand only
        // if the dialog doubled it when setting the label. An undoubled one would read
        // gy_fwco.hex.
        EXPECT_EQ(static_cast<wxStaticText*>(m_dialog->FindWindow(101))->GetLabelText(), c.shown);
    }
    wxRemoveFile(m_library + "/gyupdates/gylatest_version.txt");
    m_dialog->ShowAvailableFirmware();
    EXPECT_EQ(TextOf(101), "Error reading local firmware file/info");
}

TEST_F(UpdateDialogTest, SelectedFileIsFlashedWithProgressAndTheDialogClosesItself)
{
    WriteFile("gy_2_10.hex", HexTextOf(Image()));
    const wxString hexPath = m_library + "/gyupdates/gy_2_10.hex";
    Open(&m_link);
    m_dialogs->AnswerFilePath(hexPath);
    wxString statusDuringDownload;
    // Starts with the value that fails the final check, so the test cannot pass if the hook below
    // never sees step 50.
    bool buttonsEnabledDuringDownload = true;
    // Status line and buttons have to be sampled in the middle of the transfer, because by the
    // time ShowModal returns the dialog has closed. Value 50 falls in the block transfer: the
    // steps before it are 30, 60 and then 0.
    m_dialogs->OnProgressUpdate([&](const ScriptedDialogs::ProgressStep& step) {
        if (step.value == 50) {
            statusDuringDownload = TextOf(110);
            buttonsEnabledDuringDownload = m_dialog->FindWindow(102)->IsEnabled() ||
                                           m_dialog->FindWindow(104)->IsEnabled();
        }
    });
    bool closedItself = false;
    // Must be registered before ShowModal, which blocks until the dialog ends; the callback then
    // runs inside the modal loop.
    WhileModal<CKDGYUpdateDialog>([&](CKDGYUpdateDialog* dialog) {
        ASSERT_EQ(dialog, m_dialog);
        wxCommandEvent click(wxEVT_BUTTON, CKDGYUpdateDialog::ID_SELECT_AND_UPDATE);
        // The handler runs to its end inside this call, so the whole flash is over when it
        // returns. IsModal then tells whether the handler itself ended the dialog.
        dialog->ProcessWindowEvent(click);
        closedItself = !dialog->IsModal();
    });
    m_dialog->ShowModal();

    EXPECT_TRUE(closedItself);
    const auto& records = m_dialogs->Records();
    ASSERT_GE(records.size(), 4u);
    // The records are in the order shown: the file choice, the notice naming the file, then the
    // progress dialog. Checking by index therefore also checks that order.
    EXPECT_EQ(records[0].kind, ScriptedDialogs::Kind::File);
    EXPECT_EQ(records[0].caption, "Select .hex file");
    EXPECT_EQ(records[0].request.folder, m_library + "/gyupdates");
    EXPECT_EQ(records[0].request.fileName, "");
    EXPECT_EQ(records[0].request.wildcard, "Hex Firmware files (*.hex)|*.hex|All  files (*.*)|*.*");
    EXPECT_EQ(records[0].request.style, wxFD_OPEN);
    EXPECT_EQ(records[0].request.windowName, "filedlg");
    EXPECT_EQ(records[1].caption, "Firmware Update message!");
    EXPECT_EQ(records[1].text, "Downloading will take some time to complete.\nDownloading hex file:" + hexPath);
    EXPECT_EQ(records[1].style, wxOK | wxICON_EXCLAMATION);
    EXPECT_EQ(records[2].kind, ScriptedDialogs::Kind::Progress);
    EXPECT_EQ(records[2].caption, "GYUsb firmware Update");
    EXPECT_EQ(records[2].text, "Sending BOOT Command...");
    EXPECT_EQ(records[2].style, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    EXPECT_EQ(records[2].parent, m_dialog);
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
    ASSERT_NE(Box("Success"), nullptr);
    EXPECT_EQ(Box("Success")->style, wxOK | wxICON_EXCLAMATION);
    EXPECT_EQ(Box("Success")->parent, m_dialog);

    std::vector<ScriptedDialogs::ProgressStep> steps;
    int pulses = 0;
    // Pulses carry the marker kPulse instead of a position. They are counted apart so that the
    // remaining steps can be checked as a plain sequence of bar values.
    for (const ScriptedDialogs::ProgressStep& step : m_dialogs->ProgressSteps())
        if (step.value == ScriptedDialogs::kPulse)
            ++pulses;
        else
            steps.push_back(step);
    EXPECT_GT(pulses, 10) << "the waits for the erase and the checksum pulse the bar";
    ASSERT_GE(steps.size(), 3u);
    // The bar reaches 30 and 60 in the stages before the transfer, then goes back to 0 and counts
    // the blocks from there.
    EXPECT_EQ(steps[0].value, 30);
    EXPECT_EQ(steps[1].value, 60);
    EXPECT_EQ(steps[2].value, 0);
    EXPECT_EQ(steps.back().value, 99) << "the bar stays short of its end while the sequence goes on";
    EXPECT_TRUE(statusDuringDownload.StartsWith("USB Status: Downloading File: ")) << statusDuringDownload;
    EXPECT_FALSE(buttonsEnabledDuringDownload);
    // Nothing was sent after the command 0xA5, and a successful flash leaves the link closed.
    EXPECT_EQ(CommandsReceived().back(), 0xA5);
    EXPECT_FALSE(m_link.IsConnected());
}

TEST_F(UpdateDialogTest, AFailedFlashLeavesTheDialogOpen)
{
    // The fault is set after SetUp has connected, so only the exchanges from here on are affected.
    gysim::SetFaults(kReceiver, gysim::kWrongBootAnswer);
    WriteFile("fw.hex", HexTextOf(Image()));
    Open(&m_link);
    bool stillOpen = false;
    WhileModal<CKDGYUpdateDialog>([&](CKDGYUpdateDialog* dialog) {
        // Calling FlashFirmware directly skips the file dialog. It returns only after the error
        // box was answered, so IsModal afterwards shows that a failure does not close the dialog.
        dialog->FlashFirmware(m_library + "/gyupdates/fw.hex");
        stillOpen = dialog->IsModal();
    });
    m_dialog->ShowModal();

    EXPECT_TRUE(stillOpen);
    ASSERT_NE(Box("Error"), nullptr);
    // The answer is printed in decimal: 69 is 0x45, the code that receiver_session_test.cpp counts
    // as a ping.
    EXPECT_EQ(Box("Error")->text, "Error: Expecting BOOT response, got instead: 69");
    EXPECT_EQ(Box("Error")->style, wxOK | wxICON_ERROR);
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
}

TEST_F(UpdateDialogTest, AutomaticStartFlashesTheFileTheVersionFileNames)
{
    WriteFile("gylatest_version.txt", "1 2 10 gy_2_10.hex\n");
    WriteFile("gy_2_10.hex", HexTextOf(Image()));
    Open(&m_link);
    m_dialog->SetAutoStart(1);
    bool closedItself = false;
    WhileModal<CKDGYUpdateDialog>([&](CKDGYUpdateDialog* dialog) {
        // Nothing is clicked here. Running the event loop is enough for the automatic start to
        // begin and to end the dialog, and the result is false if that does not happen in time.
        closedItself = YieldUntil([dialog] { return !dialog->IsModal(); });
    });
    m_dialog->ShowModal();

    EXPECT_TRUE(closedItself);
    EXPECT_NE(Box("Success"), nullptr);
    for (const auto& record : m_dialogs->Records())
        EXPECT_NE(record.kind, ScriptedDialogs::Kind::File) << "no file is asked for";
    // After a flash the receiver is away for kResetAbsenceMs of its own time, so the clock has to
    // pass that span before the new version can be seen.
    gysim::AdvanceClock(gysim::kResetAbsenceMs);
    EXPECT_EQ(gysim::State(kReceiver)->firmwareMinor, 10);
}

TEST_F(UpdateDialogTest, AutomaticStartWithoutItsFilesTouchesNothing)
{
    WriteFile("gylatest_version.txt", "1 2 10 missing.hex\n");
    Open(&m_link);
    // Removes the ping sent while opening, so that any report found later was sent by the
    // automatic start.
    gysim::ClearSentReports(kReceiver);
    m_dialog->SetAutoStart(1);
    WhileModal<CKDGYUpdateDialog>([&](CKDGYUpdateDialog*) {
        EXPECT_TRUE(YieldUntil([this] { return Box("Warning") != nullptr; }));
    });
    m_dialog->ShowModal();

    ASSERT_NE(Box("Warning"), nullptr);
    EXPECT_EQ(Box("Warning")->text, "Couldn't find the latest HEX file for automatic update: " + m_library +
                                        "/gyupdates/missing.hex\nPlease find the latest HEX file on your computer");
    EXPECT_EQ(Box("Warning")->style, wxOK | wxICON_EXCLAMATION);
    EXPECT_TRUE(gysim::SentReports(kReceiver).empty());

    // The two missing files are reported differently: a missing hex file gives a warning box, a
    // missing version file a logged error. That is why the log is captured only for this second
    // half.
    LoggedLines logged;
    wxRemoveFile(m_library + "/gyupdates/gylatest_version.txt");
    m_dialog->vDownloadLatestHex();
    wxLog::FlushActive();
    ASSERT_EQ(logged.errors.size(), 1u);
    EXPECT_EQ(logged.errors[0], "couldn't find latest firmware update in hard drive.\nNo update was performed");
    EXPECT_TRUE(gysim::SentReports(kReceiver).empty());
}

TEST_F(UpdateDialogTest, WithoutALinkNothingIsSentAndTheUserIsTold)
{
    WriteFile("fw.hex", HexTextOf(Image()));
    // The fixture's receiver is still connected through m_link, but the dialog gets no link. The
    // empty report list at the end thus shows that it sent nothing, not even the opening ping.
    Open(nullptr);
    EXPECT_EQ(TextOf(100), "Gyrot USB Current Firmware: 0.00");
    m_dialog->FlashFirmware(m_library + "/gyupdates/fw.hex");
    ASSERT_NE(Box("Error"), nullptr);
    EXPECT_TRUE(Box("Error")->text.StartsWith("No receiver is connected: the firmware was not installed."));
    EXPECT_TRUE(gysim::SentReports(kReceiver).empty());
}

// The automatic flash with the real wx progress dialog, for each fault of the
// receiver: it runs through to its last box by itself, the event loop runs at
// least every ~100 ms of the receiver's time, and a dialog left open is
// usable at once.
TEST_F(UpdateDialogTest, TheRealProgressDialogRunsEachFaultThroughToItsEndAndStaysResponsive)
{
    struct Case {
        const char* label;
        unsigned faults;
        int answer; // to the first box, when it is the retry question
        wxString lastCaption;
        wxString lastTextStart;
        // Closing is not the same as success: giving up after a wrong checksum closes the dialog
        // as well, while the three errors leave it open for another try.
        bool closesItself;
    };
    const Case cases[] = {
        {"a perfect link", gysim::kNoFault, 0, "Success", "You new firmware was successfully downloaded", true},
        {"a block lost, retried", gysim::kLoseBlock, wxYES, "Success", "You new firmware was successfully", true},
        {"a wrong checksum, given up", gysim::kChecksumMismatch, wxNO, "Failed",
         "Your new firmware was not installed: the transfer to the receiver lost data.", true},
        {"silent after 300 blocks", gysim::kSilentAfterBlock, 0, "Error",
         "The receiver stopped answering during the update: its flash is incomplete", false},
        {"unplugged after 300 blocks", gysim::kUnplugAfterBlock, 0, "Error",
         "The receiver stopped answering during the update: its flash is incomplete", false},
        {"an erase never answered", gysim::kEraseUnanswered, 0, "Error",
         "The firmware was not installed: 5 attempts failed.", false},
    };
    WriteFile("fw.hex", HexTextOf(Image()));
    WriteFile("gylatest_version.txt", "1 2 10 fw.hex\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The link is still on the previous case's receiver, which the Reset below removes, so it
        // has to be closed first. The fault is set before connecting again.
        m_link.CloseNow();
        gysim::Reset();
        gysim::UseManualClock();
        ASSERT_TRUE(gysim::AddReceiver(ReceiverWithFirmware(kReceiver, 2, 9, 2, 10)));
        gysim::SetFaults(kReceiver, c.faults);
        ASSERT_TRUE(m_link.Connect(kReceiver));
        if (m_dialog)
            m_dialog->Destroy();
        Open(&m_link);

        // Receiver time since a timer last ran: each wait takes a tenth of its
        // time for real as well, so the 5 ms timer fires whenever the event
        // loop runs.
        long receiverMs = 0;
        long handledAtMs = 0;
        long longestWithoutLoopMs = 0;
        // Replaces the hook set by Open. A wait of 100 ms advances the receiver by 100 and sleeps
        // 10 ms for real, longer than the probe's 5 ms period, so a timer event is due as soon as
        // the loop runs. The minimum of 1 ms keeps short waits from taking no real time.
        m_dialog->SetPollSleep([&](int ms) {
            gysim::AdvanceClock(ms);
            wxMilliSleep(std::max(1, ms / 10));
            receiverMs += ms;
            // Measures the gap at the end of a wait, before the loop gets its turn. Waits of 100
            // ms with the loop running after each give 100; three in a row without it give 300,
            // the most the check below accepts.
            longestWithoutLoopMs = std::max(longestWithoutLoopMs, receiverMs - handledAtMs);
        });
        wxTimer probe;
        probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { handledAtMs = receiverMs; });
        probe.Start(5);
        int updates = 0;
        auto dialogs = std::make_unique<RealProgressDialogs>([&] {
            // The counter includes pulses, and the picture is taken once, at update 40 of the
            // fault-free case. The window is searched for among the top-level windows because the
            // wrapper does not expose it.
            if (++updates == 40 && c.faults == gysim::kNoFault)
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* progress = dynamic_cast<wxProgressDialog*>(window))
                        SaveScreenshot(progress, "firmware-flash-progress.png");
        });
        // Taken before ownership moves into InstallDialogs; the object stays at the same address,
        // so the reference remains valid while someone owns it.
        RealProgressDialogs& recorded = *dialogs;
        // An answer is queued only for the cases that ask about a retry; 0 means the boxes need no
        // particular one.
        if (c.answer)
            recorded.AnswerMessage(c.answer);
        auto scripted = InstallDialogs(std::move(dialogs));

        // A progress dialog left waiting at "Done." is ended and counted as a stall.
        bool stalled = false;
        wxTimer stallGuard;
        stallGuard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* progress = dynamic_cast<wxProgressDialog*>(window); progress && progress->IsModal()) {
                    stalled = true;
                    progress->EndModal(wxID_CANCEL);
                }
        });
        // This is 20 s of real time, not receiver time. Without it a progress dialog waiting for a
        // click would keep ShowModal from returning.
        stallGuard.StartOnce(20000);

        // Once the last box is shown the dialog gets two ticks of its status
        // timer, is looked at and ended, unless it closed itself.
        bool closedItself = true;
        bool buttonsEnabled = false;
        wxString status;
        int ticksAfterLastBox = 0;
        wxTimer watcher;
        watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const auto& records = recorded.Records();
            const bool lastBoxShown = !records.empty() && records.back().caption == c.lastCaption &&
                                      records.back().text.StartsWith(c.lastTextStart);
            // The counter sits last in the condition, so it rises only while the dialog is modal
            // and its last box has been shown. Counts 1 and 2 return and count 3 goes on, which
            // leaves the dialog's own status timer time to refresh the line and the buttons.
            if (!m_dialog->IsModal() || !lastBoxShown || ++ticksAfterLastBox < 3)
                return;
            watcher.Stop();
            closedItself = false;
            status = TextOf(CKDGYUpdateDialog::ID_STATUS_LINE);
            buttonsEnabled = m_dialog->FindWindow(CKDGYUpdateDialog::ID_CHECK_WEB)->IsEnabled() &&
                             m_dialog->FindWindow(CKDGYUpdateDialog::ID_SELECT_AND_UPDATE)->IsEnabled();
            m_dialog->EndModal(wxID_OK);
        });
        watcher.Start(CKDGYUpdateDialog::kStatusTimerMs);
        m_dialog->SetAutoStart(1);
        m_dialog->ShowModal();
        watcher.Stop();
        stallGuard.Stop();
        probe.Stop();
        // Puts the fixture's dialogs back and takes over the recording ones. Holding them to the
        // end of the loop body keeps `recorded` valid for the checks below.
        const auto keptUntilLookedAt = InstallDialogs(std::move(scripted));

        EXPECT_FALSE(stalled) << "the progress dialog waited for the user";
        EXPECT_EQ(closedItself, c.closesItself);
        EXPECT_LE(longestWithoutLoopMs, 300);
        // back() on an empty list is undefined, so a run without any box is compared as an empty
        // record and fails the caption check.
        const ScriptedDialogs::Record last = recorded.Records().empty() ? ScriptedDialogs::Record{}
                                                                         : recorded.Records().back();
        EXPECT_EQ(last.caption, c.lastCaption);
        EXPECT_TRUE(last.text.StartsWith(c.lastTextStart)) << last.text;
        if (!c.closesItself) {
            EXPECT_TRUE(buttonsEnabled) << "the user can try again at once";
            EXPECT_FALSE(status.Contains("Downloading File")) << status;
        }
        for (wxWindow* window : wxTopLevelWindows)
            EXPECT_EQ(dynamic_cast<wxProgressDialog*>(window), nullptr) << "no progress dialog is left";
    }
}

// The web check behind "Check Web for Latest Firmware", against a web server
// the test runs on 127.0.0.1.
class WebCheckDialogTest : public UpdateDialogTest {
protected:
    void SetUp() override
    {
        UpdateDialogTest::SetUp();
        // With a proxy set in the environment, requests for the local test server could be sent to
        // that proxy instead.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        ASSERT_TRUE(m_server.Listening());
        m_options.connectTimeout = std::chrono::milliseconds(3000);
        m_options.stallTimeout = std::chrono::milliseconds(2000);
    }

    // Open fills in default settings, which are replaced here before anything is fetched.
    // m_options is handed over in this call, so a test must change it beforehand.
    void OpenOn(const TestWebServer& server)
    {
        Open(&m_link);
        m_dialog->SetSettings(m_library, "gyupdates", server.Url("/gy/"), "gylatest_version.txt");
        m_dialog->SetWebOptions(m_options);
    }

    void ClickCheckWeb()
    {
        wxCommandEvent click(wxEVT_BUTTON, CKDGYUpdateDialog::ID_CHECK_WEB);
        m_dialog->ProcessWindowEvent(click);
    }

    wxString FileText(const wxString& name) const
    {
        wxString text;
        // ISO 8859-1 maps every byte to one character, so any content can be read and compared
        // byte for byte.
        wxFFile(m_library + "/gyupdates/" + name, "rb").ReadAll(&text, wxConvISO8859_1);
        return text;
    }

    // Keeps the order in which the dialogs were shown. The pointers lead into the recorder and end
    // with ClearRecords.
    std::vector<const ScriptedDialogs::Record*> RecordsOf(ScriptedDialogs::Kind kind)
    {
        std::vector<const ScriptedDialogs::Record*> found;
        for (const ScriptedDialogs::Record& record : m_dialogs->Records())
            if (record.kind == kind)
                found.push_back(&record);
        return found;
    }

    TestWebServer m_server;
    WebOptions m_options;
    // Active for the whole test, so log output is collected here instead of opening log boxes
    // while a dialog is being tested.
    LoggedLines m_logged;
};

TEST_F(WebCheckDialogTest, ANewerFirmwareIsAskedForDownloadedAndShownAsAvailable)
{
    WriteFile("gylatest_version.txt", "1 2 5 gy_1_2_5.hex\n");
    m_server.Serve("/gy/gylatest_version.txt", BodyRoute("1 2 7 gy_1_2_7.hex"));
    m_server.Serve("/gy/gy_1_2_7.hex", BodyRoute(HexTextOf(Image())));
    OpenOn(m_server);
    // Puts 2.05 on the label first, so the 2.07 checked at the end can only come from a refresh
    // made by the web check.
    m_dialog->ShowAvailableFirmware();
    m_dialogs->AnswerMessage(wxYES);

    ClickCheckWeb();
    wxLog::FlushActive();

    const auto questions = RecordsOf(ScriptedDialogs::Kind::Message);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0]->caption, "Firmware Update Message");
    EXPECT_EQ(questions[0]->text, "A newer firmware file was found on the server, do you want to download it");
    EXPECT_EQ(questions[0]->style, wxYES_NO | wxICON_QUESTION | wxCENTRE);
    EXPECT_EQ(questions[0]->parent, m_dialog);
    const auto transfers = RecordsOf(ScriptedDialogs::Kind::Progress);
    // The version file is fetched first and the firmware second. The third dialog belongs to what
    // follows the firmware's arrival; the cancelled transfer below stops at two.
    ASSERT_EQ(transfers.size(), 3u);
    EXPECT_EQ(transfers[1]->caption, "Firmware Update");
    EXPECT_EQ(transfers[1]->text, "Downloading gy_1_2_7.hex...");
    EXPECT_EQ(transfers[1]->style, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    EXPECT_EQ(transfers[1]->parent, m_dialog);
    EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);

    for (const wxString& line : {wxString("Fetched over http: " + m_server.Url("/gy/gylatest_version.txt")),
                                wxString("Remote: 1.2.7 [gy_1_2_7.hex]"), wxString("Local: 1.2.5 [gy_1_2_5.hex]"),
                                wxString("New firmware successfully downloaded!"),
                                wxString("Downloading firmware to pedal..."),
                                wxString("New version file successfully downloaded!")})
        EXPECT_TRUE(m_logged.HasMessage(line)) << line;
    EXPECT_EQ(FileText("gylatest_version.txt"), "1 2 7 gy_1_2_7.hex");
    EXPECT_EQ(FileText("gy_1_2_7.hex"), HexTextOf(Image()));
    EXPECT_EQ(TextOf(101), "Available firmware: 2.07 [gy_1_2_7.hex]");
    EXPECT_EQ(m_link.GetDownloadState(), DownloadState::Running);
    m_dialog->Show();
    YieldUntil([] { return false; }, 300);
    SaveScreenshot(m_dialog, "firmware-update-dialog-after-web-check.png");
    // Rounds up to whole blocks: (24560 + 31) / 32 = 768, the last one holding 16 bytes.
    EXPECT_EQ(m_link.GetDownloadBlockCount(), static_cast<int>((Image().size() + 31) / 32));
}

TEST_F(WebCheckDialogTest, AServerVersionFileOfThreeTokensGivesTheErrorBoxAndChangesNothing)
{
    WriteFile("gylatest_version.txt", "1 2 5 gy_1_2_5.hex\n");
    // Three numbers without a file name are refused even though 1.2.7 is newer than the local
    // 1.2.5, so no download is offered.
    m_server.Serve("/gy/gylatest_version.txt", BodyRoute("1 2 7\n"));
    OpenOn(m_server);
    m_dialog->ShowAvailableFirmware();

    ClickCheckWeb();
    wxLog::FlushActive();

    const auto boxes = RecordsOf(ScriptedDialogs::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->caption, "Firmware Update message!");
    EXPECT_EQ(boxes[0]->text,
              "There was an error downloading the firmware file\n Please check your internet connection and try again."
              "\n\nFetched over http: " + m_server.Url("/gy/gylatest_version.txt") +
              "\nThe server's version file does not hold three numbers and a file name");
    EXPECT_TRUE(m_logged.messages.empty()) << "a log box would open on top of the error box";
    EXPECT_EQ(boxes[0]->style, wxOK | wxICON_EXCLAMATION);
    EXPECT_EQ(FileText("gylatest_version.txt"), "1 2 5 gy_1_2_5.hex\n");
    EXPECT_EQ(TextOf(101), "Available firmware: 2.05 [gy_1_2_5.hex]");
}

TEST_F(WebCheckDialogTest, AnHttpsServerIsTrustedThroughItsCertificateAndTheLogSaysHttps)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Made()) << "the openssl program could not make the certificates";
    TestWebServer secure(certificates);
    ASSERT_TRUE(secure.Listening());
    secure.Serve("/gy/gylatest_version.txt", BodyRoute("1 2 7 gy_1_2_7.hex\n"));
    // The local 1.3.0 counts as newer than the server's 1.2.7: the second number decides, although
    // the third is smaller.
    WriteFile("gylatest_version.txt", "1 3 0 gy_1_3_0.hex\n");
    m_options.caFile = certificates.CaFile();
    OpenOn(secure);

    ClickCheckWeb();
    wxLog::FlushActive();

    const auto questions = RecordsOf(ScriptedDialogs::Kind::Message);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0]->text, "You already have the latest version. Download from server anyway?");
    EXPECT_TRUE(m_logged.HasMessage("Fetched over https: " + secure.Url("/gy/gylatest_version.txt")));
    EXPECT_EQ(secure.Requests(), 1) << "answered No: nothing more is fetched";
}

// A server that announces the size shows a bar, one that does not a pulse:
// Cancel stops the transfer either way.
TEST_F(WebCheckDialogTest, CancellingTheFirmwareTransferLeavesTheOldFilesByteForByte)
{
    const struct {
        const char* label;
        WebRoute::Behaviour behaviour;
        bool pulsing;
    } cases[] = {
        {"size announced", WebRoute::Behaviour::StallHalfway, false},
        {"size unknown", WebRoute::Behaviour::StallUnannounced, true},
    };
    // One dialog serves both cases, so records and messages are cleared in each round; otherwise
    // the lines logged by the first could satisfy the checks of the second.
    OpenOn(m_server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("gylatest_version.txt", "1 2 5 gy_1_2_7.hex\n");
        // The old file has the same name as the download, so a partial transfer written straight
        // over it would show in the comparison below.
        WriteFile("gy_1_2_7.hex", "an older file of the same name\n");
        m_server.Serve("/gy/gylatest_version.txt", BodyRoute("1 2 7 gy_1_2_7.hex\n"));
        m_server.Serve("/gy/gy_1_2_7.hex", BodyRoute(HexTextOf(Image()), c.behaviour));
        m_dialogs->ClearRecords();
        m_logged.messages.clear();
        m_dialogs->AnswerMessage(wxYES);
        bool cancelledAtPulse = false;
        m_dialogs->CancelProgressWhen([&](const ScriptedDialogs::ProgressStep& step) {
            // The newest record is the progress dialog now open, so comparing its text lets the
            // version file's own transfer run to its end.
            const bool firmware = m_dialogs->Records().back().text == "Downloading gy_1_2_7.hex...";
            const bool pulse = step.value == ScriptedDialogs::kPulse;
            // Pressed at the first update that shows some of the body.
            if (!firmware || (pulse != c.pulsing) || (!pulse && step.value == 0))
                return false;
            cancelledAtPulse = pulse;
            return true;
        });

        ClickCheckWeb();
        wxLog::FlushActive();

        EXPECT_EQ(cancelledAtPulse, c.pulsing);
        EXPECT_EQ(FileText("gylatest_version.txt"), "1 2 5 gy_1_2_7.hex\n");
        EXPECT_EQ(FileText("gy_1_2_7.hex"), "an older file of the same name\n");
        EXPECT_TRUE(m_logged.HasMessage("Error downloading/saving new firmware file"));
        EXPECT_TRUE(
            m_logged.HasMessage("Could not fetch " + m_server.Url("/gy/gy_1_2_7.hex") + " over http: cancelled"));
        // One dialog for the version file and one for the firmware: after the cancel no further
        // transfer begins.
        EXPECT_EQ(RecordsOf(ScriptedDialogs::Kind::Progress).size(), 2u);
        EXPECT_EQ(m_dialogs->OpenProgressDialogs(), 0);
        EXPECT_NE(m_link.GetDownloadState(), DownloadState::Running);
    }
}

TEST_F(WebCheckDialogTest, TheRealProgressDialogsCancelStopsTheTransferAndAsksNothing)
{
    WriteFile("gylatest_version.txt", "1 2 5 gy_1_2_5.hex\n");
    // The body is 4019 bytes long, so the half sent before the stall is nothing but spaces and
    // holds no part of the version.
    m_server.Serve("/gy/gylatest_version.txt", BodyRoute(std::string(4000, ' ') + "1 2 7 gy_1_2_7.hex\n",
                                                         WebRoute::Behaviour::StallHalfway));
    // Raised well above the fixture's 2 s, so that the transfer is ended by Cancel and not by the
    // stall limit.
    m_options.stallTimeout = std::chrono::milliseconds(10000);
    OpenOn(m_server);
    m_dialog->Show();
    int updates = 0;
    bool offeredCancel = false;
    auto dialogs = std::make_unique<RealProgressDialogs>([&] {
        // Acts on the fifth update only, so Cancel is pressed once and later updates can be
        // counted.
        if (++updates != 5)
            return;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* progress = dynamic_cast<wxProgressDialog*>(window);
            if (!progress)
                continue;
            wxWindow* cancel = progress->FindWindow(wxID_CANCEL);
            offeredCancel = cancel && cancel->IsShown() && cancel->IsEnabled();
            SaveScreenshot(progress, "web-check-progress.png");
            // The click is handed to the progress dialog as if its button had been pressed, so its
            // own handler notes the cancel and the update that follows can report it.
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(cancel);
            progress->ProcessWindowEvent(click);
        }
    });
    RealProgressDialogs& recorded = *dialogs;
    auto scripted = InstallDialogs(std::move(dialogs));

    ClickCheckWeb();
    wxLog::FlushActive();
    // Holds the recording dialogs until the end of the test, because `recorded` is still read
    // below.
    auto real = InstallDialogs(std::move(scripted));

    EXPECT_TRUE(offeredCancel);
    EXPECT_LT(updates, 20) << "the transfer ended at the first update after Cancel";
    EXPECT_TRUE(m_logged.HasMessage("Could not fetch " + m_server.Url("/gy/gylatest_version.txt") +
                                    " over http: cancelled"));
    EXPECT_TRUE(recorded.Records().empty()) << "a cancelled check shows no box";
    EXPECT_EQ(FileText("gylatest_version.txt"), "1 2 5 gy_1_2_5.hex\n");
}

} // namespace
