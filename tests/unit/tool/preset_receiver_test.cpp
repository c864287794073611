// gyusb-tool's preset backup, send and diff, run in this process against the
// simulated receiver, which keeps what it was sent between commands.
#include "gysim.h"
#include "new_preset.h"
#include "preset_file.h"
#include "preset_files.h"
#include "temporary_folder.h"
#include "tool_commands.h"
#include "tool_run.h"
#include "varied_preset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The expected messages further down spell this path out as sim-stage, so changing it means
// changing them too.
constexpr const char* kReceiver = "sim-stage";

// Each test gets its own temporary folder and one fresh simulated receiver. That receiver lives
// through all the Tool calls of the test, which lets one command read back what another sent.
class PresetReceiverCommands : public testing::Test, protected TemporaryFolder {
protected:
    PresetReceiverCommands() : TemporaryFolder("gy-tool-receiver-") {}

    void SetUp() override
    {
        // The simulator's state belongs to the process and not to the fixture, so whatever an
        // earlier test left must go before the receiver is added.
        gysim::Reset();
        gysim::ReceiverConfig config;
        config.path = kReceiver;
        ASSERT_TRUE(gysim::AddReceiver(config));
    }
    void TearDown() override { gysim::Reset(); }

    // Calls the tool as a function, with empty input and both output streams captured. The
    // arguments begin at the command word, without a program name.
    ToolRun Tool(const std::vector<std::string>& args)
    {
        std::istringstream in;
        std::ostringstream out, err;
        const int status = RunTool(args, in, out, err);
        return {status, out.str(), err.str()};
    }

    std::string Write(const std::string& name, const Preset& preset) const
    {
        // The qualifier is required, because this overload hides the base class's Write, which
        // takes the finished bytes.
        return TemporaryFolder::Write(name, PresetFileBytes(preset, MakeNewPresetLayout()));
    }
};

TEST_F(PresetReceiverCommands, SendThenBackupRoundTripsTheModules)
{
    const std::string varied = Write("varied.gys", VariedPreset());
    // Without --receiver the tool takes the one receiver present, as the output expected below
    // shows by naming it.
    const ToolRun sent = Tool({"preset", "send", varied, "--burn", "5"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(sent.out, "sent " + varied + " to " + kReceiver + " and burnt it into slot 5\n");
    EXPECT_EQ(gysim::State(kReceiver)->slots.at(5).label, "Slot 5, varied");
    // Channels are held from zero, so 12 here is the channel 13 that diff prints, and index 9 is
    // MIDI 10.
    EXPECT_EQ(gysim::State(kReceiver)->running.midi[9].channel, 12);

    const ToolRun backup = Tool({"preset", "backup", Path("backup.gys"), "--receiver", kReceiver});
    ASSERT_EQ(backup.status, 0) << backup.err;
    // Whole files are compared byte for byte, so the backup must also use the same file layout as
    // Write.
    EXPECT_EQ(Slurp(Path("backup.gys")), Slurp(varied));

    const ToolRun same = Tool({"preset", "diff", varied, "--receiver"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");
}

TEST_F(PresetReceiverCommands, DiffOfTheReceiverNamesTheFieldsItHoldsOtherwise)
{
    ASSERT_EQ(Tool({"preset", "send", Write("varied.gys", VariedPreset())}).status, 0);
    Preset edited = VariedPreset();
    edited.GetMidi(9)->SetChannel(4);
    edited.GetMidi(1)->SetBNumber(100);
    // No line is expected for this edit: a differing MIDI name does not count as a difference from
    // the receiver.
    edited.GetMidi(0)->SetName("only a name");
    const ToolRun diff = Tool({"preset", "diff", "--receiver=" + std::string(kReceiver), Write("e.gys", edited)});
    EXPECT_EQ(diff.status, 1) << diff.err;
    // Lines follow module order, not the order of the edits above, and status 1 means that
    // differences were found.
    EXPECT_EQ(diff.out, "MIDI 2: B amount 16383 on the receiver, 100 in " + Path("e.gys") +
                            "\nMIDI 10: channel 13 on the receiver, 5 in " + Path("e.gys") + "\n");
}

TEST_F(PresetReceiverCommands, DiffOfFilesGivesLinesAndStatusLikeDiff)
{
    const std::string a = Write("a.gys", VariedPreset());
    Preset changed = VariedPreset();
    changed.GetProcess(0)->SetName("Wrist");
    changed.GetMidi(8)->SetLink(0);
    const std::string b = Write("b.gys", changed);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool opens it.
    std::ofstream(Path("text.gys")) << "not a preset";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // The statuses are 0 for equal, 1 for different and 2 for trouble. An err of "*" accepts any
    // text, as long as it is exactly one line.
    const Case cases[] = {
        {{"preset", "diff", a, a}, 0, "", ""},
        {{"preset", "diff", a, b},
         1,
         "Process 1: name \"Process 1\" in " + a + ", \"Wrist\" in " + b + "\nMIDI 9: link on in " + a +
             ", off in " + b + "\n",
         ""},
        {{"preset", "diff", a, Path("missing.gys")}, 2, "", "*"},
        {{"preset", "diff", Path("text.gys"), a}, 2, "", "gyusb-tool: " + Path("text.gys") + ": not a preset file, or damaged\n"},
        {{"preset", "diff", a}, 2, "", "gyusb-tool: usage: gyusb-tool preset diff A B\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        if (c.err == "*")
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        else
            EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(PresetReceiverCommands, AReceiverThatFailsLeavesOneLineAndNoFile)
{
    const std::string varied = Write("varied.gys", VariedPreset());
    struct Case {
        unsigned faults;
        std::vector<std::string> args;
        std::string err;
    };
    // In the last case the modules go out but arrive incomplete. The tool compares what the
    // receiver holds with the file before it burns, so the mismatch at MIDI 9 stops it short of
    // slot 3.
    const Case cases[] = {
        {gysim::kSilent, {"preset", "backup", Path("out.gys")},
         "gyusb-tool: the receiver did not answer the module requests (sim-stage)\n"},
        {gysim::kDamagedModules, {"preset", "backup", Path("out.gys")},
         "gyusb-tool: the receiver answered with a damaged module (Process 1) (sim-stage)\n"},
        {gysim::kSilent, {"preset", "send", varied, "--burn", "3"},
         "gyusb-tool: the receiver did not answer the module requests (sim-stage)\n"},
        {gysim::kShortReports, {"preset", "send", varied, "--burn", "3"},
         "gyusb-tool: the modules did not arrive as sent: MIDI 9: B velocity 0 on the receiver, 33 in " + varied +
             "; nothing was burnt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        ASSERT_TRUE(gysim::SetFaults(kReceiver, c.faults));
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(Path("out.gys")));
        // The receiver is shared by all the cases, so this also fails if an earlier one burnt a
        // slot.
        EXPECT_TRUE(gysim::State(kReceiver)->slots.empty());
    }
}

TEST_F(PresetReceiverCommands, ArgumentsAreCheckedBeforeTheReceiverIsTouched)
{
    // 128 is the first number past the last slot, 127.
    const std::string varied = Write("varied.gys", VariedPreset());
    EXPECT_EQ(Tool({"preset", "send", varied, "--burn", "128"}).err,
              "gyusb-tool: SLOT must be a memory slot from 0 to 127, not \"128\"\n");
    EXPECT_EQ(Tool({"preset", "backup", Path("o.gys"), "--receiver", "elsewhere"}).err,
              "gyusb-tool: no receiver at elsewhere (found: sim-stage)\n");
    EXPECT_EQ(Tool({"preset", "send"}).status, 1);
    // Checked once after all three commands: none of them may have sent a single report.
    EXPECT_TRUE(gysim::SentReports(kReceiver).empty());
}

} // namespace
