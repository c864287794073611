// The main window and a simulated receiver on the real clock, every timer
// running in the event loop as it does for a user: the flows whose dialogs run
// the event loop themselves are run here with the real wx dialogs.
#include "frame_parts.h"
#include "KDGYInfo_Control.h"
#include "frame_children.h"
#include "gtk_message_boxes.h"
#include "hex_image.h"
#include "hex_text.h"
#include "gysim.h"
#include "kdgyusb_frame.h"
#include "wxgypanel_axis.h"
#include "modal_run.h"
#include "real_clock_window.h"
#include "real_progress_dialogs.h"
#include "scripted_dialogs.h"
#include "screenshot.h"
#include "temporary_working_folder.h"
#include "wxkdUSBConnection.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/progdlg.h>

#include <gtest/gtest.h>

#include <functional>

using KDGYUSBFrameTestAccess = FrameParts;

namespace {

const wxString kResources = GY_RESOURCES_DIR;
const std::string kPath = "sim:1";

// Once switched on, the burn's own dialogs are real too: the slot choice,
// whose loop runs the window's timers while the user picks, and the boxes
// that end the burn.
class RealBurnDialogs : public RealProgressDialogs {
public:
    void ShowBurnDialogs() { m_burnDialogsShown = true; }

    int AskChoice(const wxString& message, const wxString& caption, const wxArrayString& choices, long style,
                  wxWindow* parent) override
    {
        const int scripted = ScriptedDialogs::AskChoice(message, caption, choices, style, parent);
        if (!m_burnDialogsShown)
            return scripted;
        return m_real->AskChoice(message, caption, choices, style, parent);
    }

    int ShowMessage(const wxString& text, const wxString& caption, long style, wxWindow* parent) override
    {
        const int scripted = ScriptedDialogs::ShowMessage(text, caption, style, parent);
        if (!m_burnDialogsShown || (caption != "Success" && caption != "Error"))
            return scripted;
        return m_real->ShowMessage(text, caption, style, parent);
    }

private:
    std::unique_ptr<UserDialogs> m_real = MakeWxDialogs();
    bool m_burnDialogsShown = false;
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
        ASSERT_NO_FATAL_FAILURE(EnterFolderWithOneLibraryPreset(m_workingFolder));
        m_previousDialogs = InstallDialogs(std::unique_ptr<UserDialogs>(m_dialogs));
    }

    void TearDown() override
    {
        CloseWindowAndRestoreDialogs(m_frame, m_previousDialogs);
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

    const ScriptedDialogs::Record* LastAsked(const wxString& caption) const
    {
        const ScriptedDialogs::Record* last = nullptr;
        for (const ScriptedDialogs::Record& record : m_dialogs->Records())
            if (record.caption == caption)
                last = &record;
        return last;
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
    RealBurnDialogs* m_dialogs = new RealBurnDialogs;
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

// A burn run as a user runs it, with the real slot choice and the real boxes:
// the receiver may go away while the slot is chosen, since the window keeps
// talking to it meanwhile, or after the burn went out and before the receiver
// confirmed it. Either way the user is told that it failed.
TEST_F(RealTimeConnectionTest, ABurnRunsWithTheRealDialogsAndSaysWhetherTheSlotHoldsThePreset)
{
    const GtkMessageBoxes gtk;
    if (!gtk.Usable())
        GTEST_SKIP() << "wx is not built on GTK here";
    m_dialogs->ShowBurnDialogs();
    constexpr int kSlot = 4;
    const struct {
        const char* what;
        std::function<void()> whileChoosing;
        std::function<void()> afterTheBurnWentOut;
        const char* statusWhileChoosing;
        bool stored;
    } cases[] = {
        {"normal receiver", [] {}, [] {}, "Connected", true},
        {"unplugged while the slot is chosen", [] { gysim::Unplug(kPath); }, [] {}, "Disconnected", false},
        {"unplugged before it confirmed", [] { gysim::SetFaults(kPath, gysim::kSilent); },
         [] { gysim::Unplug(kPath); }, "Connected", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gysim::Reset();
        Plug(Receiver());
        OpenConnected();
        Preset& preset = KDGYUSBFrameTestAccess::PresetOf(*m_frame);
        preset.GetMidi(2)->SetChannel(9);
        preset.GetProcess(1)->SetDepth(5);
        m_dialogs->ClearRecords();

        bool answeredWhileChoosing = false;
        wxString statusWhileChoosing;
        WhileModal<wxSingleChoiceDialog>([&](wxSingleChoiceDialog* choice) {
            ASSERT_NE(choice, nullptr);
            // The window still takes what the receiver streams while the
            // dialog is open; a name nobody asked for changes nothing.
            auto* axis = dynamic_cast<wxGYpanel_axis*>(m_frame->FindWindow(ID_AXIS_PANEL));
            ASSERT_NE(axis, nullptr);
            const int before = axis->GetValue();
            gysim::SendUnprompted(kPath, {0x47, 'B', 'a', 'c', 'k', 0});
            answeredWhileChoosing = YieldUntil([&] { return axis->GetValue() != before; }, 2000);
            EXPECT_FALSE(m_frame->GetTitle().Contains("Back"));
            c.whileChoosing();
            YieldUntil([] { return false; }, 500);
            statusWhileChoosing = m_frame->FindWindow(KDGYInfo_Control::ID_STATUS_TEXT)->GetLabel();
            SaveScreenshot(choice, "burn-slot-choice.png");
            choice->SetSelection(kSlot);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            choice->ProcessWindowEvent(ok);
        });
        wxTimer closer;
        closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (OpenModalDialog<wxSingleChoiceDialog>())
                return;
            c.afterTheBurnWentOut();
            gtk.CloseAll({"Success", "Error"});
        });
        closer.Start(300);
        Command(ID_BURN);
        const wxString ending = c.stored ? "Success" : "Error";
        EXPECT_TRUE(YieldUntil([&] { return Asked(ending) == 1; }, 3000));
        YieldUntil([] { return false; }, 700);
        closer.Stop();
        gtk.CloseAll({"Success", "Error"});

        EXPECT_TRUE(answeredWhileChoosing);
        EXPECT_EQ(statusWhileChoosing, c.statusWhileChoosing);
        EXPECT_EQ(Asked("Burn Preset Dialog"), 1);
        EXPECT_EQ(Asked("Success"), c.stored ? 1 : 0);
        EXPECT_EQ(Asked("Error"), c.stored ? 0 : 1) << "one failure, said once";
        const auto state = gysim::State(kPath);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(state->slots.count(kSlot), c.stored ? 1u : 0u);
        if (c.stored) {
            const gysim::Preset& slot = state->slots.at(kSlot);
            EXPECT_EQ(slot.midi[2].channel, 9);
            EXPECT_EQ(slot.process[1].depth, 5);
            EXPECT_TRUE(slot.label.rfind("Slot 4, ", 0) == 0) << slot.label;
        } else {
            ASSERT_NE(LastAsked("Error"), nullptr);
            EXPECT_TRUE(LastAsked("Error")->text.Contains("burn the preset again")) << LastAsked("Error")->text;
        }
        m_frame->Destroy();
        m_frame = nullptr;
        wxTheApp->ProcessIdle();
    }
}

} // namespace
