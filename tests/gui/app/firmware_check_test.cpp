// The main window's firmware check at connect and its update command, with a
// simulated receiver and the scripted dialogs answering the offer.
#include "KDGYInfo_Control.h"
#include "kdgyupdate_fame.h"
#include "main_window_fixture.h"
#include "modal_run.h"
#include "screenshot.h"
#include "sim_receivers.h"

#include <wx/choice.h>

namespace {

// The tests share one order: write the version file, plug the receiver, then open the window. The
// window reads the file when it opens, and the receiver has to be there for the refresh that
// connects it.
class FirmwareCheckTest : public MainWindowReceiverTest {
protected:
    // A version file in the firmware folder, before the window reads it.
    void KnowFirmware(const char* versionText)
    {
        // Creates missing parent folders and accepts a folder that already exists, so a test may
        // call this again to replace the version file.
        wxFileName::Mkdir(m_folder + "/kdlibrary/gyupdates", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        WriteText(m_folder + "/kdlibrary/gyupdates/gylatest_version.txt", versionText);
    }

    static void PlugAt(int major, int minor)
    {
        // The name set here is the one the offer's text must quote.
        gysim::ReceiverConfig config = ReceiverWithFirmware("sim:1", major, minor);
        config.name = "Stage";
        ASSERT_TRUE(gysim::AddReceiver(config));
    }

    // Opens the window, lets the list manager make the receiver current and
    // connects the main link to it.
    KDGYUSB_frame* OpenConnected()
    {
        KDGYUSB_frame* frame = Open();
        FinishRefresh(frame);
        // An ASSERT cannot be used in a function that returns a value, so a failed connection is
        // reported and the test goes on.
        EXPECT_TRUE(LinkWindow(frame)->Link().IsConnected()) << "the chosen receiver is connected";
        // Connecting can itself bring up the offer. Forgetting it here means that Offers later
        // counts only what the test body causes.
        m_dialogs->ClearRecords();
        return frame;
    }

    // Picks the recorded dialogs by caption and keeps their order. The question about a receiver
    // in its boot loader has another caption and is not counted here.
    std::vector<ScriptedDialogs::Record> Offers()
    {
        std::vector<ScriptedDialogs::Record> offers;
        for (const auto& record : m_dialogs->Records())
            if (record.caption == "Firmware Update Available")
                offers.push_back(record);
        return offers;
    }
};

TEST_F(FirmwareCheckTest, TheNewestFirmwareIsReadFromTheVersionFileAtStart)
{
    // Here each number stands on its own line, while other tests separate them with spaces; both
    // forms are read.
    KnowFirmware("1\n2\n10\ngy_2_10.hex\n");
    KDGYUSB_frame* frame = Open();
    EXPECT_EQ(frame->Firmware().AvailableVersion(), (std::array<int, 3>{1, 2, 10}));

    // With only two of the three numbers and no file name, the version counts as unknown and all
    // three parts are zero, not just the missing one.
    KnowFirmware("1 2\n");
    frame = Open();
    EXPECT_EQ(frame->Firmware().AvailableVersion(), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(FirmwareCheckTest, AnOlderReceiverIsOfferedTheUpdate)
{
    KnowFirmware("1 2 10 gy_2_10.hex\n");
    // The major number decides first and the minor is compared as a whole number: 1.40 is older
    // than 2.10 in spite of its larger minor, and 2.9 is older because 9 is less than 10. An equal
    // or newer version gets no offer.
    const struct {
        int major, minor;
        bool offered;
    } cases[] = {{2, 9, true}, {1, 40, true}, {3, 0, false}, {2, 10, false}, {2, 11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format("%d.%d", c.major, c.minor).ToStdString());
        // Each case plugs its receiver under the same key, so the previous one has to be removed
        // first.
        gysim::Reset();
        gysim::UseManualClock();
        PlugAt(c.major, c.minor);
        KDGYUSB_frame* frame = OpenConnected();

        frame->Firmware().CheckFirmware(frame->Settings().AutoFirmwareCheck());

        const auto offers = Offers();
        // Stops the test when the count is wrong, which also guards the access to the first offer
        // below.
        ASSERT_EQ(offers.size(), c.offered ? 1u : 0u);
        // The wording is checked for the 2.9 case, where the minor is padded to two digits and so
        // appears as 2.09.
        if (c.offered && c.major == 2) {
            EXPECT_EQ(offers[0].text, "Gyrot USB : Stage firmware is outdated with version: 2.09\n\n"
                                      "Do you want to update now to version 2.10?");
            EXPECT_EQ(offers[0].style, wxYES_NO | wxICON_QUESTION);
            EXPECT_EQ(offers[0].parent, frame);
        }
    }
}

// The offer comes by itself when the list manager makes the receiver current
// and when the tick connects it again.
TEST_F(FirmwareCheckTest, ConnectingAnOutdatedReceiverOffersTheUpdate)
{
    KnowFirmware("1 2 10 gy_2_10.hex\n");
    PlugAt(2, 9);
    KDGYUSB_frame* frame = Open();
    FinishRefresh(frame);
    ASSERT_TRUE(LinkWindow(frame)->Link().IsConnected());
    EXPECT_EQ(Offers().size(), 1u) << "the chosen receiver";

    // The offer of the refresh stays in the records, so the count after the tick is the total of
    // both.
    LinkWindow(frame)->Link().Disconnect();
    Tick(frame);
    ASSERT_TRUE(LinkWindow(frame)->Link().IsConnected());
    EXPECT_EQ(Offers().size(), 2u) << "connected again by the tick";
}

TEST_F(FirmwareCheckTest, NothingIsOfferedWhenTheCheckIsOffOrNoReceiverIsConnected)
{
    KnowFirmware("1 2 10 gy_2_10.hex\n");
    PlugAt(2, 9);
    KDGYUSB_frame* frame = OpenConnected();
    LinkWindow(frame)->Link().Disconnect();
    frame->Firmware().CheckFirmware(frame->Settings().AutoFirmwareCheck());
    EXPECT_TRUE(Offers().empty()) << "not connected";

    LinkWindow(frame)->Link().Connect("sim:1");
    // Setting the check mark from code sends no event, so the menu event is sent by hand for the
    // window to take over the new state.
    frame->GetMenuBar()->Check(ID_AUTO_FIRMWARE_CHECK, false);
    wxCommandEvent toggle(wxEVT_MENU, ID_AUTO_FIRMWARE_CHECK);
    frame->ProcessWindowEvent(toggle);
    frame->Firmware().CheckFirmware(frame->Settings().AutoFirmwareCheck());
    EXPECT_TRUE(Offers().empty()) << "check off";

    bool dialogOpened = false;
    // Has to be arranged before the command, because a modal dialog keeps the command from
    // returning until it closes.
    WhileModal<CKDGYUpdateDialog>([&](CKDGYUpdateDialog* dialog) { dialogOpened = dialog != nullptr; });
    wxCommandEvent update(wxEVT_MENU, ID_FIRMWARE_UPDATE);
    frame->ProcessWindowEvent(update);
    EXPECT_TRUE(dialogOpened) << "the menu command opens the dialog all the same";
}

TEST_F(FirmwareCheckTest, AcceptingStopsTheTickAndTheLinkUntilTheDialogCloses)
{
    KnowFirmware("1 2 10 gy_2_10.hex\n");
    PlugAt(2, 9);
    KDGYUSB_frame* frame = OpenConnected();
    wxkdUSBConnection* linkWindow = LinkWindow(frame);
    UsbLink& link = linkWindow->Link();
    for (const int kind : {kMonitorAxis, kMonitorProcess, kMonitorMidi})
        link.SetMonitor(kind, true);
    // The monitor switches reach the receiver only when the link runs. Without this pass the
    // monitors would still be off on the receiver, and the check that the dialog turns them off
    // would prove nothing.
    link.Process();
    ASSERT_TRUE(frame->IsTicking());
    ASSERT_TRUE(linkWindow->IsRunning());

    // Set before the check, which asks its question and waits for the answer within the same call.
    m_dialogs->AnswerMessage(wxYES);
    // These are filled in while the dialog is open, because the window restores the tick and the
    // link once it closes. They are compared after the call has returned.
    bool tickStopped = false;
    bool linkWindowStopped = false;
    bool monitorsOff = false;
    wxString available;
    bool automaticStartRan = false;
    WhileModal<CKDGYUpdateDialog>([&](CKDGYUpdateDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        tickStopped = !frame->IsTicking();
        linkWindowStopped = !linkWindow->IsRunning();
        // Read from the simulated receiver itself, so it shows that the request to stop arrived
        // and not merely that the link noted it.
        const auto monitor = gysim::State("sim:1")->monitor;
        monitorsOff = !monitor[0] && !monitor[1] && !monitor[2];
        available = dialog->FindWindow(CKDGYUpdateDialog::ID_AVAILABLE_FIRMWARE)->GetLabel();
        // The automatic start looks for the file the version file names.
        automaticStartRan = YieldUntil([this] {
            for (const auto& record : m_dialogs->Records())
                if (record.caption == "Warning")
                    return true;
            return false;
        });
    });
    // Returns only after the dialog has closed, so everything below sees the window as it is
    // afterwards.
    frame->Firmware().CheckFirmware(frame->Settings().AutoFirmwareCheck());

    EXPECT_EQ(Offers().size(), 1u);
    EXPECT_TRUE(tickStopped);
    EXPECT_TRUE(linkWindowStopped);
    EXPECT_TRUE(monitorsOff);
    EXPECT_EQ(available, "Available firmware: 2.10 [gy_2_10.hex]");
    EXPECT_TRUE(automaticStartRan);

    EXPECT_TRUE(frame->IsTicking());
    EXPECT_TRUE(linkWindow->IsRunning());
    // Monitoring is back on the receiver only after the link has run once more.
    link.Process();
    const auto monitor = gysim::State("sim:1")->monitor;
    EXPECT_TRUE(monitor[0] && monitor[1] && monitor[2]) << "monitoring resumes";
    EXPECT_EQ(KDGYUSBFrameTestAccess::CurrentOf(*frame).FirmwareMinor(), 9) << "still connected, version kept";
}

TEST_F(FirmwareCheckTest, AReceiverGoneAfterTheUpdateLosesItsVersion)
{
    KnowFirmware("1 2 10 gy_2_10.hex\n");
    PlugAt(2, 9);
    KDGYUSB_frame* frame = OpenConnected();
    UsbLink& link = LinkWindow(frame)->Link();
    // The connection is dropped while the dialog is open, so the window finds no receiver when the
    // dialog closes and must not keep the old version number.
    WhileModal<CKDGYUpdateDialog>([&](CKDGYUpdateDialog*) { link.Disconnect(); });
    wxCommandEvent update(wxEVT_MENU, ID_FIRMWARE_UPDATE);
    frame->ProcessWindowEvent(update);

    const ReceiverEntry current = KDGYUSBFrameTestAccess::CurrentOf(*frame);
    EXPECT_EQ(current.FirmwareMajor(), 0);
    EXPECT_EQ(current.FirmwareMinor(), 0);
    // The window's current receiver and the list's entry are separate records, and the version has
    // to be cleared in both.
    ReceiverEntry listed;
    List(frame)->GetCurrent(listed);
    EXPECT_EQ(listed.FirmwareMajor(), 0);
    EXPECT_EQ(listed.key, "sim:1") << "the list keeps the receiver, without its version";
}

// A receiver whose update did not finish answers only in its boot loader: the
// window lists it as such, does not connect it, tells the user once what
// happened and offers the firmware update, which stays on the menu.
TEST_F(FirmwareCheckTest, AReceiverInItsBootLoaderIsListedAndOfferedItsUpdateOnce)
{
    KnowFirmware("1 2 10 gy_2_10.hex\n");
    gysim::ReceiverConfig config = ReceiverWithFirmware("sim:1", 2, 9, 2, 10);
    // Set before the receiver is added, so the window never sees it in normal operation.
    config.faults = gysim::kInBootLoader;
    ASSERT_TRUE(gysim::AddReceiver(config));
    KDGYUSB_frame* frame = Open();
    frame->Show();
    FinishRefresh(frame);
    // Further ticks give the window several chances to ask again or to connect, and it must do
    // neither.
    for (int tick = 0; tick < 5; ++tick)
        Tick(frame);

    EXPECT_FALSE(LinkWindow(frame)->Link().IsConnected()) << "a receiver in its boot loader is not connected";
    auto* receivers = wxDynamicCast(frame->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice);
    ASSERT_NE(receivers, nullptr);
    EXPECT_EQ(receivers->GetStringSelection(), "in boot loader: Gyrot USB 1");
    // The update must be available without a connection, while reading a preset still needs one.
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_FIRMWARE_UPDATE));
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_READ_PRESET));
    // Counted here by its own caption, since the helper looks for the ordinary update offer.
    int offers = 0;
    for (const auto& record : m_dialogs->Records()) {
        if (record.caption != "Firmware Update")
            continue;
        ++offers;
        EXPECT_TRUE(record.text.StartsWith("A Gyrot USB stick is in its boot loader: its last firmware update did "
                                           "not finish"))
            << record.text;
        EXPECT_TRUE(record.text.Contains("Options > Firmware Update..")) << record.text;
        EXPECT_EQ(record.style, wxYES_NO | wxICON_QUESTION);
    }
    EXPECT_EQ(offers, 1) << "asked once, not at every tick";
    // Looking at the receiver and asking about it must not restart it.
    EXPECT_EQ(gysim::State("sim:1")->resets, 0);
    Settle();
    SaveScreenshot(frame, "receiver-in-boot-loader.png");

    // Opened from the menu, the dialog reaches the receiver without a ping it cannot answer.
    wxString shownFirmware;
    bool openForTheDialog = false;
    WhileModal<CKDGYUpdateDialog>([&](CKDGYUpdateDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        shownFirmware = dialog->FindWindow(CKDGYUpdateDialog::ID_CURRENT_FIRMWARE)->GetLabel();
        openForTheDialog = LinkWindow(frame)->Link().IsConnected();
    });
    // Drops what was sent during the refresh and the ticks, so that the check below covers only
    // the opening and closing of the dialog.
    gysim::ClearSentReports("sim:1");
    wxCommandEvent update(wxEVT_MENU, ID_FIRMWARE_UPDATE);
    frame->ProcessWindowEvent(update);
    EXPECT_EQ(shownFirmware, "Gyrot USB Current Firmware: none, in boot loader");
    EXPECT_TRUE(openForTheDialog);
    EXPECT_TRUE(gysim::SentReports("sim:1").empty()) << "no ping";
    // The link was opened just for the dialog. With nothing flashed the receiver is still in its
    // boot loader, so the window goes back to the unconnected state and the same list entry.
    EXPECT_FALSE(LinkWindow(frame)->Link().IsConnected()) << "closed again when nothing was flashed";
    EXPECT_EQ(receivers->GetStringSelection(), "in boot loader: Gyrot USB 1");
}

} // namespace
