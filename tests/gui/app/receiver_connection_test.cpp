// The main window and a simulated receiver on the real clock, every timer
// running in the event loop as it does for a user: the flows whose dialogs run
// the event loop themselves are run here with the real wx dialogs.
#include "KDGYInfo_Control.h"
#include "frame_children.h"
#include "hex_image.h"
#include "hex_text.h"
#include "gysim.h"
#include "kdgyusb_frame.h"
#include "modal_run.h"
#include "scripted_dialogs.h"
#include "screenshot.h"
#include "temporary_working_folder.h"
#include "wxkdUSBConnection.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/progdlg.h>

#include <gtest/gtest.h>

namespace {

const wxString kResources = GY_RESOURCES_DIR;
const std::string kPath = "sim:1";

// Scripted answers for every question, but the real wx progress dialog, which
// runs the event loop inside its construction and its updates.
class RealProgressDialogs : public ScriptedDialogs {
public:
    std::unique_ptr<ProgressDisplay> ShowProgress(const wxString& title, const wxString& message,
                                                  int maximum, wxWindow* parent, long style) override
    {
        ScriptedDialogs::ShowProgress(title, message, maximum, parent, style);
        return MakeWxDialogs()->ShowProgress(title, message, maximum, parent, style);
    }
};

wxProgressDialog* OpenProgressDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxProgressDialog*>(window))
            return dialog;
    return nullptr;
}

class RealTimeConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gysim::Reset();
        ASSERT_TRUE(m_workingFolder.Entered());
        // The preset offered to a receiver once it is connected: without one
        // there is no question after the connection.
        ASSERT_TRUE(wxFileName::Mkdir("kdlibrary/presets", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(wxCopyFile(GY_SAMPLE_PRESET, "kdlibrary/presets/gig.gys"));
        m_previousDialogs = InstallDialogs(std::unique_ptr<UserDialogs>(m_dialogs));
    }

    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        wxTheApp->ProcessIdle();
        InstallDialogs(std::move(m_previousDialogs));
        gysim::Reset();
    }

    static void Plug(const gysim::ReceiverConfig& config) { ASSERT_TRUE(gysim::AddReceiver(config)); }

    static gysim::ReceiverConfig Receiver(const std::string& path = kPath)
    {
        gysim::ReceiverConfig config;
        config.path = path;
        config.name = "Stage Left";
        return config;
    }

    int Asked(const wxString& caption) const
    {
        int count = 0;
        for (const ScriptedDialogs::Record& record : m_dialogs->Records())
            count += record.caption == caption;
        return count;
    }

    // Opens the window and lets its timers run until the start-up refresh has
    // connected the receiver and the question of that connection was answered.
    void OpenConnected()
    {
        m_frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", kResources);
        m_frame->Show();
        ASSERT_TRUE(YieldUntil([&] { return Asked("Download preset?") == 1; }, 10000));
        ASSERT_TRUE(Link().IsConnected());
    }

    UsbLink& Link() const { return FrameLinkWindow(m_frame)->Link(); }

    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(command);
    }

    // A running program always has an active event loop; without one a wx
    // progress dialog makes a loop of its own and deletes it with itself,
    // under the feet of a test that yields.
    wxEventLoop m_loop;
    wxEventLoopActivator m_activeLoop{&m_loop};
    TemporaryWorkingFolder m_workingFolder{"gy_connection"};
    RealProgressDialogs* m_dialogs = new RealProgressDialogs;
    std::unique_ptr<UserDialogs> m_previousDialogs;
    KDGYUSB_frame* m_frame = nullptr;
};

// The receiver's confirmation may come inside the dialog's own construction or
// update (at once), or long after (2 s, when the tick has run many times).
TEST_F(RealTimeConnectionTest, EraseRunsToItsEndWithTheRealProgressDialog)
{
    for (int delay : {0, gysim::kEraseAllDelayMs}) {
        SCOPED_TRACE(delay);
        gysim::Reset();
        gysim::ReceiverConfig config = Receiver();
        config.eraseAllDelayMs = delay;
        Plug(config);
        OpenConnected();
        m_dialogs->AnswerMessage(wxYES);
        Command(ID_ERASE_PRESET_MEMORY);
        if (delay > 0) {
            ASSERT_NE(OpenProgressDialog(), nullptr);
            SaveScreenshot(OpenProgressDialog(), "erase-progress.png");
        }
        EXPECT_TRUE(YieldUntil([] { return OpenProgressDialog() == nullptr; }, 3 * gysim::kEraseAllDelayMs));
        EXPECT_EQ(Asked("Warning"), 0) << "the confirmation was taken";
        EXPECT_TRUE(Link().IsConnected());
        m_frame->Destroy();
        m_frame = nullptr;
        wxTheApp->ProcessIdle();
        m_dialogs->ClearRecords();
    }
}

// A receiver whose update did not finish, plugged in: the window offers the
// update, flashes the latest local firmware with the real progress dialog and
// connects the receiver once it is back, running, with its name and version.
TEST_F(RealTimeConnectionTest, AReceiverInItsBootLoaderIsFlashedBackToLifeFromTheEditor)
{
    ASSERT_TRUE(wxFileName::Mkdir("kdlibrary/gyupdates", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    FirmwareImage image(24560);
    for (std::size_t k = 0; k < image.size(); ++k)
        image[k] = static_cast<unsigned char>(k * 7 + 3);
    const std::string hex = HexTextOf(image);
    wxFFile("kdlibrary/gyupdates/gy_2_10.hex", "wb").Write(hex.data(), hex.size());
    wxFFile("kdlibrary/gyupdates/gylatest_version.txt", "w").Write("1 2 10 gy_2_10.hex\n");
    gysim::ReceiverConfig config = Receiver();
    config.firmwareMajor = 2;
    config.firmwareMinor = 9;
    config.updateMajor = 2;
    config.updateMinor = 10;
    config.faults = gysim::kInBootLoader;
    Plug(config);
    m_dialogs->AnswerMessage(wxYES);

    m_frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", kResources);
    m_frame->Show();
    const auto back = [&] {
        ReceiverEntry current;
        FrameList(m_frame)->GetCurrent(current);
        return Link().IsConnected() && current.FirmwareMinor() == 10 && current.friendlyName == "Stage Left";
    };
    ASSERT_TRUE(YieldUntil(back, 40000));

    EXPECT_EQ(Asked("Firmware Update"), 1);
    EXPECT_EQ(Asked("GYUsb firmware Update"), 1) << "the flash ran in the real progress dialog";
    EXPECT_EQ(Asked("Success"), 1);
    const auto state = gysim::State(kPath);
    EXPECT_FALSE(state->bootLoader);
    EXPECT_EQ(state->resets, 1);
    EXPECT_EQ(state->download.image, image) << "the firmware arrived byte for byte";
    auto* receivers = wxDynamicCast(m_frame->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice);
    ASSERT_NE(receivers, nullptr);
    EXPECT_EQ(receivers->GetStringSelection(), "Gyrot USB - Stage Left");
    EXPECT_TRUE(YieldUntil([&] { return Asked("Download preset?") == 1; }, 2000)) << "connected as any receiver";
    EXPECT_EQ(OpenProgressDialog(), nullptr);
}

} // namespace
