// What the receiver plays of the preset, without a window: the sync against a
// simulated receiver, its view a record of the marks and the log.
#include "module_sync.h"

#include "gysim.h"
#include "new_preset.h"
#include "preset_document.h"
#include "usb_link.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr const char* kPath = "sim:1";

class RecordedView : public ModuleSyncView {
public:
    void ShowModuleInStep(ModuleRef module, bool inStep) override
    {
        if (inStep)
            marks.insert({module.list, module.index});
        else
            marks.erase({module.list, module.index});
    }
    Modules ModulesInStep() const override { return marks; }
    void ForgetReceiverStep() override { marks.clear(); }
    void ShowMonitoring(int streamKind, bool on) override { monitoring[streamKind] = on; }
    void ShowModules() override { ++modulesShown; }
    void Log(const wxString&) override {}

    Modules marks;
    std::map<int, bool> monitoring;
    int modulesShown = 0;
};

class ModuleSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gysim::Reset();
        gysim::UseManualClock();
        gysim::ReceiverConfig receiver;
        receiver.path = kPath;
        ASSERT_TRUE(gysim::AddReceiver(receiver));
        ASSERT_TRUE(link.Connect(kPath));
        sync.ReceiverConnected(kPath);
    }

    void TearDown() override
    {
        link.CloseNow();
        gysim::Reset();
    }

    // What the receiver runs once the link wrote what it queued.
    gysim::ReceiverState Receiver()
    {
        link.Process();
        return *gysim::State(kPath);
    }

    std::vector<int> EnabledOnReceiver()
    {
        std::vector<int> enabled;
        for (const gysim::MidiModule& midi : Receiver().running.midi)
            enabled.push_back(midi.enabled);
        return enabled;
    }

    UsbLink link;
    PresetDocument document{wxID_FILE1};
    RecordedView view;
    ModuleSync sync{link, document, view};
};

// Solo and mute change what the receiver plays, not the user's flags or the
// preset's modified state; ending them gives the user's flags back.
TEST_F(ModuleSyncTest, SoloAndMuteChangeWhatTheReceiverPlaysAndGiveTheUsersFlagsBack)
{
    document.GetPreset().GetMidi(5)->SetEnabled(0);
    sync.SendAllModules();
    const std::vector<int> users = EnabledOnReceiver();
    ASSERT_EQ(users[5], 0);

    sync.Solo(true, 2);
    EXPECT_EQ(EnabledOnReceiver(), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sync.SoloIndex(), 2);
    EXPECT_TRUE(sync.HoldsEnabledFlags());
    sync.Mute(true);
    EXPECT_EQ(sync.SoloIndex(), -1) << "a mute ends the solo first";
    EXPECT_EQ(EnabledOnReceiver(), std::vector<int>(10, 0));
    sync.EndSoloAndMute();
    EXPECT_EQ(EnabledOnReceiver(), users);
    EXPECT_FALSE(sync.HoldsEnabledFlags());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(view.modulesShown, 4);
}

// Edits made while the receiver was away reach it when it comes back, with
// the modules it held as shown; another receiver gets nothing unasked.
TEST_F(ModuleSyncTest, AReceiverThatComesBackGetsWhatItIsOwed)
{
    sync.SendModule({ModuleList::Process, 1});
    link.Process();
    EXPECT_EQ(sync.ModulesInStep(), 1);

    link.Disconnect();
    sync.ReceiverLeft();
    EXPECT_EQ(sync.ModulesInStep(), 0);
    document.GetPreset().GetMidi(7)->SetChannel(3);
    EXPECT_FALSE(sync.SendModule({ModuleList::Midi, 7}));
    gysim::ClearSentReports(kPath);

    ASSERT_TRUE(link.Connect(kPath));
    sync.ReceiverConnected(kPath);
    const gysim::ReceiverState back = Receiver();
    EXPECT_EQ(gysim::SentReports(kPath).size(), 2u) << "module 1 it held, module 7 edited meanwhile";
    EXPECT_EQ(back.running.midi[7].channel, 3);
    EXPECT_EQ(view.marks, (ModuleSyncView::Modules{{ModuleList::Process, 1}, {ModuleList::Midi, 7}}));

    link.Disconnect();
    sync.ReceiverLeft();
    gysim::ReceiverConfig spare;
    spare.path = "sim:2";
    ASSERT_TRUE(gysim::AddReceiver(spare));
    ASSERT_TRUE(link.Connect("sim:2"));
    sync.ReceiverConnected("sim:2");
    link.Process();
    EXPECT_TRUE(gysim::SentReports("sim:2").empty());
    EXPECT_EQ(sync.ModulesInStep(), 0);
}

TEST_F(ModuleSyncTest, TheMonitorSwitchGoesToAllThreeStreamsAndAPauseKeepsIt)
{
    sync.SetMonitoring(true);
    EXPECT_EQ(Receiver().monitor, (std::array<bool, 3>{true, true, true}));
    sync.PauseMonitoring();
    EXPECT_EQ(Receiver().monitor, (std::array<bool, 3>{false, false, false}));
    EXPECT_TRUE(sync.IsMonitoring());
    EXPECT_FALSE(view.monitoring[kMonitorAxis]);
    sync.ResendMonitoring();
    EXPECT_EQ(Receiver().monitor, (std::array<bool, 3>{true, true, true}));
    EXPECT_TRUE(view.monitoring[kMonitorMidi]);
}

} // namespace
