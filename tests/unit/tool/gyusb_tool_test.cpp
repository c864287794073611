/*
 * Checks the preset and hex commands of gyusb-tool from arguments to output bytes. Most tests call
 * RunTool in the same process, with string streams for input, output and errors, on files in a
 * temporary folder that belongs to the test. Presets are built in code, turned into bytes with
 * PresetFileBytes and written with Spit; the tool's result is then read back with Slurp and
 * compared. Where the exit status, a device or another user matters, the built program is run
 * through the shell instead. Failures share one form: status 1, one error line, and an output file
 * left as it was.
 */
#include "file_replace.h"
#include "file_size_limit.h"
#include "new_preset.h"
#include "preset_file.h"
#include "preset_files.h"
#include "preset_json.h"
#include "sync_order_probe.h"
#include "temporary_folder.h"
#include "tool_commands.h"
#include "tool_run.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Replaces the file's content and closes it before returning. The path comes back by reference so
// that a call can be nested in another; when a temporary is passed, the reference is good just to
// the end of that statement.
const fs::path& Spit(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

class GyusbTool : public testing::Test, protected TemporaryFolder {
protected:
    GyusbTool() : TemporaryFolder("gy-tool-") {}

    // Each call gets fresh streams, so the output of one command cannot leak into the checks of
    // the next. The input stands for standard input, which import reads when its file is given as
    // a dash.
    ToolRun Tool(const std::vector<std::string>& args, const std::string& input = "")
    {
        std::istringstream in(input);
        std::ostringstream out, err;
        const int status = RunTool(args, in, out, err);
        return {status, out.str(), err.str()};
    }

    // Export FILE, import the JSON again and compare the bytes.
    void ExpectRoundTrip(const std::string& label, const std::string& bytes)
    {
        SCOPED_TRACE(label);
        Spit(Path("in.gys"), bytes);
        const ToolRun exported = Tool({"preset", "export", Path("in.gys")});
        // Leaves this helper alone on failure, so the remaining round trips of the test still run
        // under their own labels.
        ASSERT_EQ(exported.status, 0) << exported.err;
        Spit(Path("in.json"), exported.out);
        const ToolRun imported = Tool({"preset", "import", Path("in.json"), Path("out.gys")});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(Slurp(Path("out.gys")), bytes);
    }
};

// A preset with more records than a new one and with values at the edges: missing inputs shown by
// -1, the highest pitch-bend number, every trigger type, and a name with bytes outside ASCII.
Preset PresetWithExtraRecords()
{
    Preset preset = MakeNewPreset();
    // The count is raised before the new record is fetched, since index 4 does not exist with the
    // three axes of a new preset. The Process and MIDI records below follow the same order.
    preset.SetAxisCount(5);
    preset.GetAxis(4)->SetName("Roll");
    preset.SetProcessCount(8);
    preset.GetProcess(7)->SetInvert(3);
    preset.GetProcess(6)->SetInput(-1);
    preset.SetMidiCount(17);
    // Fills MIDI records 10 to 13, one for each trigger type. Odd types become double triggers and
    // even ones single, so both kinds occur.
    for (int type = 0; type < 4; ++type) {
        ModuleMidi& trigger = *preset.GetMidi(10 + type);
        trigger.SetModuleType(type % 2 ? MidiModuleType::TRIGGER_DOUBLE : MidiModuleType::TRIGGER_SINGLE);
        trigger.SetTriggerType(type);
        // 16383 is the top of the 14-bit pitch-bend range, too large for a field of one byte. The
        // other types get an ordinary 60.
        trigger.SetANumber(type == MidiTriggerType::PITCHBEND ? 16383 : 60);
        trigger.SetAValue(type == MidiTriggerType::PITCHBEND ? 0 : 1);
        trigger.SetAVelocity(type == MidiTriggerType::NOTE ? 100 : 0);
        trigger.SetDirection(1);
        trigger.SetSpeed(9);
    }
    preset.GetMidi(14)->SetModuleType(MidiModuleType::CONTINUOUS);
    preset.GetMidi(14)->SetContinuousType(MidiContinuousType::PITCHBEND);
    preset.GetMidi(14)->SetMax(9000);
    preset.GetMidi(15)->SetModuleType(MidiModuleType::CONTINUOUS);
    preset.GetMidi(15)->SetContinuousType(MidiContinuousType::AFTERTOUCH);
    preset.GetMidi(16)->SetInputProcess(-1);
    // The name has seven bytes, among them two above 0x7F and one control byte. They have to
    // survive the change to UTF-8 in the JSON and back.
    preset.GetMidi(16)->SetName(std::string("caf\xE9 \xFF\x01", 7));
    return preset;
}

TEST_F(GyusbTool, NewWritesTheEditorsPresetAndLayout)
{
    ASSERT_EQ(Tool({"preset", "new", Path("new.gys")}).status, 0);
    const WindowLayout layout = MakeNewPresetLayout();
    const std::string bytes = Slurp(Path("new.gys"));
    EXPECT_EQ(bytes, PresetFileBytes(MakeNewPreset(), layout));
    // Written out by hand, because the comparison above uses the same writer as the tool and would
    // not notice a changed format. The length is given since the text holds zero bytes: without it
    // the string would end after SYST.
    const std::string block("SYST\x00\x01\x03\x01\x03\x01\x01\x01\x01\x06\x01\x00\x00\x00\x00\x00"
                            "\x01\x0A\x01\x00\x01\x00\x00\x00\x00\x00\x00\x00", 32);
    // Must come before the subtraction, which would wrap round for a file shorter than the block.
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(bytes.substr(bytes.size() - 32), block);
}

TEST_F(GyusbTool, ExportThenImportGivesTheSameBytes)
{
    const WindowLayout fresh = MakeNewPresetLayout();
    // Differs from the fresh layout in its section count alone, so an import that filled in the
    // usual count would be found out.
    WindowLayout twoSections = fresh;
    twoSections.sectionCount = 2;
    const WindowLayout wide = MakeWindowLayout(0, 5, {1, 0, 1, 0, 1, 0, 1, 1}, {0, 9, 0});
    ExpectRoundTrip("new preset", PresetFileBytes(MakeNewPreset(), fresh));
    // The smallest case: no records and no layout block.
    ExpectRoundTrip("preset with no modules", PresetFileBytes(Preset(), std::nullopt));
    ExpectRoundTrip("no layout block", PresetFileBytes(MakeNewPreset(), std::nullopt));
    ExpectRoundTrip("layout with two sections", PresetFileBytes(MakeNewPreset(), twoSections));
    ExpectRoundTrip("extra records, every MIDI type, wide layout", PresetFileBytes(PresetWithExtraRecords(), wide));
}

TEST_F(GyusbTool, ExportNamesFieldsWithoutPrefix)
{
    Spit(Path("p.gys"), PresetFileBytes(PresetWithExtraRecords(), std::nullopt));
    const ToolRun run = Tool({"preset", "export", Path("p.gys")});
    ASSERT_EQ(run.status, 0);
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["processes"][7]["invert"], 3);
    EXPECT_EQ(json["processes"][0]["calibration"], 127);
    // Record 11 is the trigger of type 1, the pitch-bend one, so its number is 16383.
    EXPECT_EQ(json["midis"][11]["aNumber"], 16383);
    EXPECT_EQ(json["midis"][16]["inputProcess"], -1);
    // Names are stored one byte per character and exported as UTF-8: 0xE9 becomes C3 A9 and 0xFF
    // becomes C3 BF. The control byte is escaped in the JSON text, and the parser has turned it
    // back here.
    EXPECT_EQ(json["midis"][16]["name"], "caf\xC3\xA9 \xC3\xBF\x01");
    // Just the keys that apply to a record's module type are written, and the first MIDI record is
    // not a trigger.
    EXPECT_FALSE(json["midis"][0].contains("aNumber"));
    EXPECT_FALSE(json.contains("layout"));
}

TEST_F(GyusbTool, ShowDescribesThePreset)
{
    Spit(Path("p.gys"), PresetFileBytes(PresetWithExtraRecords(), std::nullopt));
    const ToolRun run = Tool({"preset", "show", Path("p.gys")});
    ASSERT_EQ(run.status, 0);
    for (const char* text : {"Preset \"my frist GY preset\"", "Axes (5):", "  4  \"Roll\"",
                             "Process modules (8):", "  6  \"\"  on, no axis, invert 0",
                             "MIDI modules (17):", "double trigger, note, threshold 64, link 1, speed 9, down; "
                             "A: note 60 on velocity 100", "continuous pitch-bend, min 0, max 9000",
                             "channel 1", "  16  \"caf\xC3\xA9 \xC3\xBF\\u0001\"", "Window layout: none"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
}

TEST_F(GyusbTool, BadInputIsOneLineAndWritesNothing)
{
    Spit(Path("new.gys"), PresetFileBytes(MakeNewPreset(), std::nullopt));
    const std::string good = Tool({"preset", "export", Path("new.gys")}).out;
    // Replaces the first match in a good export, so each bad input differs from a valid one in a
    // single place. The check on the position reports a search text the export no longer contains.
    const auto edited = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    Spit(Path("not-a-preset.gys"), "hello, world\n");
    Spit(Path("cut.gys"), PresetFileBytes(MakeNewPreset(), std::nullopt).substr(0, 200));
    Spit(Path("not-hex.hex"), "hello\n");
    // Sets the size to 2 to the power 31, one more than a signed 32-bit number holds, without
    // writing that much data.
    fs::resize_file(Spit(Path("huge.gys"), "GYPR"), 2147483648u);
    // 256 axes, one more than the 255 allowed. The records themselves are valid, so the count has
    // to be what is refused.
    const std::string manyAxes = "{\"name\": \"\", \"axes\": [" + [] {
        std::string list;
        for (int k = 0; k < 256; ++k)
            list += std::string(k ? "," : "") + "{\"name\": \"a\"}";
        return list;
    }() + "], \"processes\": [], \"midis\": []}";

    struct Case { std::vector<std::string> args; std::string input; std::string error; };
    // Many values sit just past a limit: channel 256, moduleType 3, and U+0100, the first
    // character that does not fit one byte. The input 18446744073709551615 is 2 to the power 64
    // less 1, which would turn into the permitted -1 if it were forced into a signed number.
    const Case cases[] = {
        {{"preset", "show", Path("missing.gys")}, "", "No such file or directory"},
        {{"preset", "export", Path("not-a-preset.gys")}, "", "not a preset file"},
        {{"preset", "show", Path("cut.gys")}, "", "the file ends after 200 bytes, inside MIDI record 1 of 10"},
        {{"preset", "show", Path("huge.gys")}, "", "2147483648 bytes long, longer than any preset file"},
        {{"preset", "import", "-", Path("out.gys")}, "{ not json", "parse error"},
        {{"preset", "import", "-", Path("out.gys")}, edited("\"channel\": 0", "\"channel\": 256"),
         "midis[0].channel: 256 is outside 0 to 255"},
        {{"preset", "import", "-", Path("out.gys")}, edited("\"input\": 1", "\"input\": -2"), "processes[0].input"},
        {{"preset", "import", "-", Path("out.gys")}, edited("\"input\": 1", "\"input\": 18446744073709551615"),
         "processes[0].input: 18446744073709551615 is outside -1 to 254"},
        {{"preset", "import", "-", Path("out.gys")}, edited("\"moduleType\": 1", "\"moduleType\": 3"),
         "moduleType: 3 is outside 0 to 2"},
        {{"preset", "import", "-", Path("out.gys")}, edited("\"max\": 127", "\"max\": 127, \"speed\": 1"),
         "unknown key \"speed\""},
        {{"preset", "import", "-", Path("out.gys")}, edited("\"depth\": 4", "\"depth\": 4.5"),
         "expected an integer"},
        {{"preset", "import", "-", Path("out.gys")}, edited("\"smooth\": 5,", ""), "missing key \"smooth\""},
        {{"preset", "import", "-", Path("out.gys")}, edited("Axis X", "Axis \xC4\x80"), "U+00FF"},
        {{"preset", "import", "-", Path("out.gys")}, manyAxes, "at most 255 entries"},
        {{"preset", "import", "-", Path("no-such-folder/out.gys")}, good, "cannot write"},
        {{"hex", "image", Path("missing.hex"), Path("out.bin")}, "", "cannot read"},
        {{"hex", "image", Path("not-hex.hex"), Path("out.bin")}, "", "no 16-byte data records"},
        {{"hex", "checksum", Path("not-hex.hex"), "abc"}, "", "LENGTH must be a number"},
        {{"preset", "show"}, "", "usage: gyusb-tool preset show FILE"},
        {{"preset", "frobnicate", "x"}, "", "unknown command"},
        {{}, "", "missing command"},
    };
    for (const Case& c : cases) {
        // Written again for every case, so that the check at the end of the round shows this case
        // did not touch it.
        Spit(Path("out.gys"), "kept");
        const ToolRun run = Tool(c.args, c.input);
        EXPECT_EQ(run.status, 1) << c.error;
        EXPECT_EQ(run.out, "") << c.error;
        // rfind with position 0 can match at the start alone, which makes this a test for the
        // prefix.
        EXPECT_EQ(run.err.rfind("gyusb-tool: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(Slurp(Path("out.gys")), "kept") << c.error;
        EXPECT_FALSE(fs::exists(Path("out.bin"))) << c.error;
    }
    // Output is built in a temporary file with this prefix before it takes its name. None may
    // remain after a failure.
    for (const fs::directory_entry& entry : fs::directory_iterator(Dir()))
        EXPECT_NE(entry.path().filename().string().rfind(kReplaceTemporaryPrefix, 0), 0u) << entry.path();
}

TEST_F(GyusbTool, OutputThatCannotBeWrittenIsAnError)
{
    // Refuses every byte, as a full disk does.
    struct FullBuffer : std::streambuf {
        // There is no buffer behind the stream, so every character comes here at once. Returning
        // end of file makes the write fail and marks the stream as bad, which is what the tool has
        // to notice.
        int overflow(int) override { return traits_type::eof(); }
    } full;
    std::ostream out(&full);
    std::istringstream in;
    std::ostringstream err;
    Spit(Path("new.gys"), PresetFileBytes(MakeNewPreset(), std::nullopt));
    EXPECT_EQ(RunTool({"preset", "export", Path("new.gys")}, in, out, err), 1);
    EXPECT_EQ(err.str(), "gyusb-tool: cannot write standard output\n");

    // The first half has already run at this point. A system without the device skips just the
    // check with the real program.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The program's own standard output is buffered, so a failed write may not show until it is
    // flushed. The exit status has to reflect that as well.
    const std::string command = std::string(GY_TOOL_PATH) + " preset show '" + Path("new.gys")
        + "' >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(GyusbTool, HexImageAndChecksum)
{
    // An address record, one data record with the bytes 0x00 to 0x0F, and the end record. The data
    // sums to 120, or 0x78, which happens to equal the record's own checksum at the end of that
    // line.
    Spit(Path("fw.hex"), ":020000040000FA\n:10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n");
    ASSERT_EQ(Tool({"hex", "image", Path("fw.hex"), Path("fw.bin")}).status, 0);
    // The first byte is zero, so the length is needed to keep the expected string from being
    // empty.
    EXPECT_EQ(Slurp(Path("fw.bin")), std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16));
    struct Case { std::vector<std::string> args; std::string out; };
    // The length limits how many bytes are summed: 3 gives 0 + 1 + 2 = 3. 0x10 is read as
    // hexadecimal 16, but 010 is decimal 10 and gives 45, or 0x2D; read as octal 8 it would give
    // 0x1C.
    const Case cases[] = {
        {{"hex", "checksum", Path("fw.hex")}, "0x0078\n"},
        {{"hex", "checksum", Path("fw.hex"), "3"}, "0x0003\n"},
        {{"hex", "checksum", Path("fw.hex"), "0x10"}, "0x0078\n"},
        {{"hex", "checksum", Path("fw.hex"), "010"}, "0x002D\n"},
        {{"hex", "checksum", Path("fw.hex"), "0"}, "0x0000\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(GyusbTool, HelpForEveryCommand)
{
    EXPECT_NE(Tool({"--help"}).out.find("gyusb-tool preset import JSON OUT"), std::string::npos);
    EXPECT_NE(Tool({"preset", "--help"}).out.find("Usage:"), std::string::npos);
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"preset", "show"}, {"preset", "export"}, {"preset", "import"}, {"preset", "new"},
             {"hex", "image"}, {"hex", "checksum"}}) {
        // The help flag stands where the file arguments would be, so it must be recognised before
        // they are found missing.
        std::vector<std::string> args = command;
        args.push_back("--help");
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("Usage: gyusb-tool " + command[0] + " " + command[1], 0), 0u) << run.out;
    }
}

TEST_F(GyusbTool, ProgramExitsWithStatusOneOnBadInput)
{
    // A start that looks like a preset, then nothing: five bytes in all, as the error says.
    // Running the program shows that RunTool's status becomes the exit status of the process.
    Spit(Path("bad.gys"), "GYPR\x02");
    const std::string command = std::string(GY_TOOL_PATH) + " preset show '" + Path("bad.gys") + "' 2>'"
        + Path("err.txt") + "' >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Slurp(Path("err.txt")), "gyusb-tool: " + Path("bad.gys") + ": the file ends after 5 bytes, inside its header\n");
}

TEST_F(GyusbTool, ShowEscapesWhatATerminalWouldActOn)
{
    Preset preset = MakeNewPreset();
    // Escape sequences that would set a terminal's title and clear its screen if they were printed
    // raw.
    preset.SetName("\x1B]0;owned\x07\x1B[2J");
    // A quote and a line break that would end the name early and add a false heading to the
    // listing.
    preset.GetAxis(0)->SetName("X\"  on\nMIDI modules (0):");
    // The literal is split after \x9B because the 2 would otherwise be read as another hex digit.
    // The length of 8 takes in the zero byte and leaves out the z.
    preset.GetProcess(0)->SetName(std::string("a\\b\x7F\x9B" "2J\x00z", 8));
    preset.GetMidi(0)->SetName("\r\t\xA0\xFF");
    Spit(Path("hostile.gys"), PresetFileBytes(preset, std::nullopt));
    const ToolRun run = Tool({"preset", "show", Path("hostile.gys")});
    ASSERT_EQ(run.status, 0) << run.err;

    for (const char* text : {"Preset \"\\u001b]0;owned\\u0007\\u001b[2J\"\n", "  0  \"X\\\"  on\\u000aMIDI modules (0):\"\n",
                             "  0  \"a\\\\b\\u007f\\u009b2J\\u0000\"  ", "  0  \"\\u000d\\u0009\xC2\xA0\xC3\xBF\"  "})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    // Preset name, axis heading and 3 axes, Process heading and 6 modules, MIDI heading and 10
    // modules, layout: 24 lines. A line break let through from a name would make it 25.
    const std::size_t lines = 1 + 1 + 3 + 1 + 6 + 1 + 10 + 1;
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')), lines);
    for (std::size_t k = 0; k < run.out.size(); ++k) {
        const auto byte = static_cast<unsigned char>(run.out[k]);
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << "byte " << int(byte) << " at " << k;
        // In UTF-8 the control characters U+0080 to U+009F are 0xC2 followed by 0x80 to 0x9F. From
        // 0xA0 on the second byte belongs to a printable character, such as the \xA0 in the MIDI
        // name.
        if (byte == 0xC2 && k + 1 < run.out.size()) {
            EXPECT_GE(static_cast<unsigned char>(run.out[k + 1]), 0xA0) << "a C1 control at " << k;
        }
    }
}

// The mask drops the file type and leaves the permission bits. If stat fails, the zeroed struct
// gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// The inode number identifies the file itself, whatever name it has. Two names with the same
// number are one file.
ino_t InodeOf(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_ino;
}

TEST_F(GyusbTool, AReplacedOutputKeepsItsModeAndIsReplacedWholeNeverInPlace)
{
    const std::string out = Path("out.gys");
    // Two different modes, so a tool that gave its output one fixed mode would fail in at least
    // one round.
    for (const mode_t mode : {0600u, 0640u}) {
        Spit(out, "old");
        chmod(out.c_str(), mode);
        // A second name keeps the old file alive after the replacement. Its content can then be
        // read, and its inode number cannot be given to the new file, which would spoil the
        // comparison below.
        ASSERT_EQ(link(out.c_str(), Path("old-link").c_str()), 0);
        const ino_t before = InodeOf(out);
        // Forgets the calls of the round before, so the list checked after the loop describes the
        // last replacement alone.
        sync_order::Clear();
        ASSERT_EQ(Tool({"preset", "new", out}).status, 0);
        EXPECT_EQ(ModeOf(out), mode);
        EXPECT_EQ(Slurp(out), PresetFileBytes(MakeNewPreset(), MakeNewPresetLayout()));
        EXPECT_NE(InodeOf(out), before) << "a new file was renamed over the old one";
        EXPECT_EQ(Slurp(Path("old-link")), "old") << "the old file was not written in place";
        // link fails when the name exists, so it has to go before the next round.
        fs::remove(Path("old-link"));
    }
    const std::vector<std::string> calls = sync_order::Calls();
    EXPECT_EQ(calls, (std::vector<std::string>{"fsync", "rename", "fsync"}))
        << "the new file reaches the disk before it takes the name, the folder after";

    Spit(Path("new.gys"), PresetFileBytes(MakeNewPreset(), std::nullopt));
    const std::string exported = Tool({"preset", "export", Path("new.gys")}).out;
    Spit(Path("new.json"), exported);
    {
        // A full disk: the temporary file cannot grow past 100 bytes.
        const FileSizeLimit full(100);
        // The limit lasts as long as the enclosing braces. The write breaks off in the temporary
        // file, before any rename, so the existing output is not touched.
        const ToolRun run = Tool({"preset", "import", Path("new.json"), out});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot write " + out), std::string::npos) << run.err;
    }
    EXPECT_EQ(Slurp(out), PresetFileBytes(MakeNewPreset(), MakeNewPresetLayout())) << "a failed write leaves it whole";
    for (const fs::directory_entry& entry : fs::directory_iterator(Dir()))
        EXPECT_NE(entry.path().filename().string().rfind(kReplaceTemporaryPrefix, 0), 0u) << entry.path();

}

// Another user's write-protected file in a folder everyone may write to: the
// rename would replace it, a plain write would be refused, and so is the tool.
TEST_F(GyusbTool, AWriteProtectedOutputIsRefused)
{
    const std::string out = Path("theirs.gys");
    Spit(out, "theirs");
    chmod(out.c_str(), 0444);
    // Write permission on the folder is what a rename needs; the mode of the file does not stop
    // it. This makes sure the refusal comes from the tool's own check and not from the folder.
    chmod(Dir().c_str(), 0777);
    // Root may write any file, so the tool runs as nobody then.
    const std::string asOther = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // The shell opens the error file before it starts the command, so that works even when the
    // tool itself runs as another user.
    const std::string command = asOther + GY_TOOL_PATH + " preset new '" + out + "' 2>'" + Path("err.txt") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(Slurp(Path("err.txt")).find("write-protected"), std::string::npos) << Slurp(Path("err.txt"));
    EXPECT_EQ(Slurp(out), "theirs");
    EXPECT_EQ(ModeOf(out), 0444u);
}

// The longest preset with names of a byte the JSON escapes into six
// characters gives the longest JSON there can be.
TEST_F(GyusbTool, ImportReadsNoMoreThanTheLargestPresetsJson)
{
    const std::string largest = PresetFileBytes(LongestPreset('\x01'), MakeNewPresetLayout());
    Spit(Path("largest.gys"), largest);
    const ToolRun exported = Tool({"preset", "export", Path("largest.gys")});
    ASSERT_EQ(exported.status, 0);
    std::printf("largest preset: %zu bytes, its JSON %zu bytes\n", largest.size(), exported.out.size());
    // This JSON sits right at the size limit for import and has to be accepted. A limit set too
    // low would show here.
    const ToolRun imported = Tool({"preset", "import", "-", Path("out.gys")}, exported.out);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(Slurp(Path("out.gys")), largest);

    // Zeros without end, as from /dev/zero: the reading stops at the bound.
    struct Endless : std::streambuf {
        std::size_t given = 0;
        char block[4096] = {};
        // Hands out the same block again whenever the reader has used it up, and counts the bytes
        // given. The 0 returned is the first character and not an end of file, so the stream does
        // not end by itself.
        int underflow() override
        {
            given += sizeof block;
            setg(block, block, block + sizeof block);
            return 0;
        }
    } endless;
    std::istream in(&endless);
    std::ostringstream out, err;
    EXPECT_EQ(RunTool({"preset", "import", "-", Path("zero.gys")}, in, out, err), 1);
    // 8 MiB is a loose upper bound. It shows that reading stopped early without fixing the exact
    // limit.
    EXPECT_LT(endless.given, 8u * 1024 * 1024);
    const std::string error = err.str();
    EXPECT_NE(error.find("larger than any preset"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(Path("zero.gys")));

    // Blanks after the closing brace leave the JSON valid, so the size alone can be the reason for
    // refusing it. This covers a named file, where the case above used standard input.
    Spit(Path("huge.json"), exported.out + std::string(4 * 1024 * 1024, ' '));
    const ToolRun huge = Tool({"preset", "import", Path("huge.json"), Path("huge.gys")});
    EXPECT_EQ(huge.status, 1);
    EXPECT_NE(huge.err.find("larger than any preset"), std::string::npos) << huge.err;
}

} // namespace
