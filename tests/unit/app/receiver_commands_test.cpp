// The main window's sending decisions, without a window.
#include "new_preset.h"
#include "receiver_commands.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// NextKeepAliveStep advances the caller's counter on every call and picks the step from it: calls
// 1 to 49 wait, calls 50 to 64 are the fifteen pings, and call 65 gives up.
TEST(KeepAlive, FortyNineQuietTicksThenFifteenPingsThenTheDisconnect)
{
    int count = 0;
    std::vector<KeepAliveStep> steps;
    for (int tick = 0; tick < 65; ++tick)
        steps.push_back(NextKeepAliveStep(count));
    for (int tick = 0; tick < 49; ++tick)
        EXPECT_EQ(steps[tick], KeepAliveStep::Wait) << tick;
    for (int tick = 49; tick < 64; ++tick)
        EXPECT_EQ(steps[tick], KeepAliveStep::Ping) << tick;
    EXPECT_EQ(steps[64], KeepAliveStep::Disconnect);
    EXPECT_EQ(count, 65);

    // Setting the counter to zero is all a caller has to do to start the quiet period again, even
    // after the Disconnect step.
    count = 0;  // an alive answer
    EXPECT_EQ(NextKeepAliveStep(count), KeepAliveStep::Wait);
}

// The function resets the caller's counter itself when it reports a refresh as due, so the caller
// must not reset it too.
TEST(PeriodicRefresh, EveryHundredthTickStartsOver)
{
    int count = 0;
    for (int tick = 1; tick < 100; ++tick)
        EXPECT_FALSE(PeriodicRefreshDue(count)) << tick;
    EXPECT_TRUE(PeriodicRefreshDue(count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(PeriodicRefreshDue(count));
}

// Each test starts with ten MIDI modules of which 0, 2 and 5 are enabled. That uneven pattern
// shows whether a restore brings back the saved flags or just switches everything on.
class SoloAndMute : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_preset = MakeNewPreset();
        ASSERT_EQ(m_preset.GetMidiCount(), 10u);
        for (std::size_t i = 0; i < 10; ++i)
            m_preset.GetMidi(i)->SetEnabled(i == 0 || i == 2 || i == 5);
        // The flag is raised beforehand so that a solo or mute that cleared it would show up in
        // the tests that read it at the end.
        m_preset.SetModified(1);
    }

    // Takes the getter as a member pointer so that one loop serves both flags; a nonzero result
    // counts as set.
    std::set<std::size_t> ModulesWith(int (ModuleMidi::*flag)() const) const
    {
        std::set<std::size_t> modules;
        for (std::size_t i = 0; i < m_preset.GetMidiCount(); ++i)
            if ((m_preset.GetMidi(i)->*flag)())
                modules.insert(i);
        return modules;
    }
    std::set<std::size_t> Enabled() const { return ModulesWith(&ModuleMidi::GetEnabled); }
    std::set<std::size_t> Soloed() const { return ModulesWith(&ModuleMidi::GetSolo); }

    // Requires entry i to belong to module i, which is why the tests can pick a log line by module
    // number.
    static void ExpectEveryModuleOnce(const std::vector<MidiModuleSend>& sends, std::size_t count)
    {
        ASSERT_EQ(sends.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(sends[i].index, static_cast<int>(i));
    }

    Preset m_preset;
    // Solo and mute each get their own saved flags, so one cannot overwrite what the other has to
    // restore.
    std::vector<int> m_savedBySolo = std::vector<int>(10, 0);
    std::vector<int> m_savedByMute = std::vector<int>(10, 0);
};

TEST_F(SoloAndMute, SoloEnablesOneModuleAndItsEndRestoresTheOthers)
{
    const auto on = SoloOn(m_preset, 2, false, m_savedBySolo);
    ExpectEveryModuleOnce(on, 10);
    EXPECT_EQ(on[2].logLine, " Midi Send from module 2, Solo=1\n");
    EXPECT_EQ(on[5].logLine, " Midi Send from module 5, Solo=0\n");
    EXPECT_EQ(Enabled(), (std::set<std::size_t>{2}));
    EXPECT_EQ(Soloed(), (std::set<std::size_t>{2}));

    const auto off = SoloOff(m_preset, m_savedBySolo);
    ExpectEveryModuleOnce(off, 10);
    EXPECT_EQ(off[5].logLine, " Midi Send from module 5, Enabled=1\n");
    EXPECT_EQ(off[4].logLine, " Midi Send from module 4, Enabled=0\n");
    EXPECT_EQ(Enabled(), (std::set<std::size_t>{0, 2, 5}));
    EXPECT_TRUE(Soloed().empty());
    EXPECT_EQ(m_preset.IsModified(), 1);
}

// Passing true says that a solo is already running. Without it the second call would save the
// state left by the first, with only module 2 enabled, and SoloOff would bring back {2} instead of
// {0, 2, 5}.
TEST_F(SoloAndMute, ASecondSoloKeepsTheFlagsTheFirstOneSaved)
{
    SoloOn(m_preset, 2, false, m_savedBySolo);
    SoloOn(m_preset, 7, true, m_savedBySolo);
    EXPECT_EQ(Enabled(), (std::set<std::size_t>{7}));
    SoloOff(m_preset, m_savedBySolo);
    EXPECT_EQ(Enabled(), (std::set<std::size_t>{0, 2, 5}));
}

TEST_F(SoloAndMute, MuteDisablesEverythingAndUnmuteRestores)
{
    SoloOn(m_preset, 4, false, m_savedBySolo);
    SoloOff(m_preset, m_savedBySolo);
    // A solo flag is set by hand because muting has to clear solo flags as well as enabled flags.
    m_preset.GetMidi(3)->SetSolo(1);

    const auto on = MuteAll(m_preset, true, m_savedByMute);
    ExpectEveryModuleOnce(on, 10);
    EXPECT_EQ(on[9].logLine, " Midi Send from module 9, Muted=1\n");
    EXPECT_TRUE(Enabled().empty());
    EXPECT_TRUE(Soloed().empty());

    const auto off = MuteAll(m_preset, false, m_savedByMute);
    ExpectEveryModuleOnce(off, 10);
    EXPECT_EQ(off[0].logLine, " Midi Send from module 0, Muted=0\n");
    EXPECT_EQ(Enabled(), (std::set<std::size_t>{0, 2, 5}));
    EXPECT_EQ(m_preset.IsModified(), 1);
}

// A loaded file may hold more MIDI records than the window shows; they are
// saved and restored like the others instead of overrunning the saved flags.
TEST_F(SoloAndMute, ExtraModulesOfALoadedPresetAreSavedToo)
{
    m_preset.SetMidiCount(12);
    // Module 10 is switched off and module 11 keeps the enabled state it was created with, so the
    // restore has to bring back one flag of each value past the first ten.
    m_preset.GetMidi(10)->SetEnabled(0);
    ExpectEveryModuleOnce(SoloOn(m_preset, 1, false, m_savedBySolo), 12);
    EXPECT_EQ(m_savedBySolo.size(), 12u);
    SoloOff(m_preset, m_savedBySolo);
    EXPECT_EQ(Enabled(), (std::set<std::size_t>{0, 2, 5, 11}));
    EXPECT_EQ(m_savedBySolo[11], 1);

    Preset larger = m_preset;
    larger.SetMidiCount(14);
    larger.GetMidi(13)->SetEnabled(0);
    // Twelve flags are saved but this preset has fourteen modules, so the restore must stop at the
    // end of the saved flags.
    SoloOff(larger, m_savedBySolo);
    EXPECT_EQ(larger.GetMidi(13)->GetEnabled(), 0) << "nothing saved for it: it keeps its flag";
}

TEST(Burn, SlotsAreNamedOneTo128AndTheWireCarriesTheIndex)
{
    const std::vector<std::string> choices = BurnSlotChoices();
    ASSERT_EQ(choices.size(), 128u);
    EXPECT_EQ(choices.front(), "Slot 1 - MIDI PC 1");
    EXPECT_EQ(choices[1], "Slot 2 - MIDI PC 2");
    EXPECT_EQ(choices.back(), "Slot 128 - MIDI PC 128");

    const std::string label = "Slot 1, three axis basic.gys";
    // The first byte is the slot index and the label follows as plain characters, with no
    // terminator or padding.
    ReportBytes expected{0x01};
    expected.insert(expected.end(), label.begin(), label.end());
    EXPECT_EQ(BurnPresetData(1, "three axis basic.gys"), expected);
    EXPECT_EQ(BurnPresetData(127, "")[0], 127);
}

TEST(Rename, OnlyTheFirst32BytesAreSent)
{
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    // Guards the test data: the name must be longer than 32 bytes for the cut to happen. Here the
    // last byte sent is '5', after 26 letters and six digits.
    ASSERT_EQ(forty.size(), 40u);
    EXPECT_EQ(RenameData(forty), ReportBytes(forty.begin(), forty.begin() + 32));
    EXPECT_EQ(RenameData("Stage"), (ReportBytes{'S', 't', 'a', 'g', 'e'}));
    EXPECT_TRUE(RenameData("").empty());
}

} // namespace
