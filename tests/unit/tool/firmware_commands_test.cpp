// gyusb-tool's receiver commands, run as gyusb-tool-sim against the simulated
// receivers that GYUSB_SIM describes.
#include "hex_image.h"
#include "hex_text.h"
#include "temporary_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Gives the text a terminal would show on its last line. A carriage return counts as a line start
// too, because the progress line is rewritten in place.
std::string LastLine(const std::string& text)
{
    const std::size_t end = text.find_last_not_of('\n');
    // Empty text, or nothing but line breaks.
    if (end == std::string::npos)
        return "";
    const std::size_t start = text.find_last_of("\n\r", end);
    // For "a\rbc\n" the end is 3 and the start 1, so two characters from position 2 are taken:
    // "bc". Without any break before it, the line starts at 0.
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// The command byte of each report in a simulated receiver's log file.
std::vector<std::string> CommandsIn(const std::string& logPath)
{
    std::vector<std::string> commands;
    std::istringstream lines(Slurp(logPath));
    for (std::string line; std::getline(lines, line);)
        commands.push_back(line.substr(3, 2));
    return commands;
}

// Runs the real program in a shell, with receivers given through the environment and output caught
// in files of a temporary folder. SetUp writes a good image as fw.hex for the flash commands.
class FirmwareCommands : public testing::Test, protected TemporaryFolder {
protected:
    FirmwareCommands() : TemporaryFolder("gy-tool-fw-") {}

    void SetUp() override
    {
        // 24560 bytes is the length the receiver's checksum covers, so this image is just long
        // enough to be accepted.
        m_image = FirmwareImage(24560);
        // The values wrap at 256: k = 50 gives 251 and k = 51 gives 0. Varied bytes make a dropped
        // block change the sum.
        for (std::size_t k = 0; k < m_image.size(); ++k)
            m_image[k] = static_cast<unsigned char>(k * 5 + 1);
        Write("fw.hex", HexTextOf(m_image));
    }

    ToolRun Tool(const std::string& receivers, const std::string& arguments) const
    {
        // The single quotes keep the shell from splitting the receivers at a semicolon or a blank,
        // so that text must not hold a single quote itself. The arguments are put in as they are,
        // and callers quote their own paths.
        const std::string command = "GYUSB_SIM='" + receivers + "' " + GY_TOOL_SIM_PATH + " " + arguments +
                                    " >'" + Path("out.txt") + "' 2>'" + Path("err.txt") + "'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only when
        // the program ended by itself and not by a signal.
        EXPECT_TRUE(WIFEXITED(status)) << command;
        return {WEXITSTATUS(status), Slurp(Path("out.txt")), Slurp(Path("err.txt"))};
    }

    // Flashes fw.hex, with `options` after it, onto the receivers `receivers`
    // describes and checks that the tool reports the update it names.
    ToolRun ExpectFlashed(const std::string& receivers, const std::string& options, const std::string& installed) const
    {
        // The options are joined on directly, so they have to begin with a blank.
        const ToolRun run = Tool(receivers, "firmware flash '" + Path("fw.hex") + "'" + options);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "firmware " + installed + "\n");
        return run;
    }

    // The image's checksum, plus `offset`, in a printf format.
    std::string Checksum(const char* format, int offset = 0) const
    {
        char text[16];
        // The mask keeps the sum to 16 bits after the offset is added, so 0xFFFF plus 1 becomes 0.
        std::snprintf(text, sizeof text, format, (ImageChecksum(m_image, kFirmwareChecksumLength) + offset) & 0xFFFF);
        return text;
    }

    // Both fw.hex and the expected checksums come from these bytes, so they cannot drift apart.
    FirmwareImage m_image;
};

TEST_F(FirmwareCommands, ReceiversListsPathNameAndFirmware)
{
    const ToolRun run = Tool("name=Stage Left,fw=1.2,log=" + Path("sent-1.txt") +
                                 ";name=Spare,fw=2.10;name=Mute,faults=silent;name=Stranded,faults=bootloader",
                             "receivers");
    EXPECT_EQ(run.status, 0) << run.err;
    // The minor version is printed with two digits, so fw=1.2 shows as 1.02 and cannot be confused
    // with 1.20. A silent receiver is still listed, with dashes, and one in its boot loader has no
    // name to show.
    EXPECT_EQ(run.out, "sim:1\tStage Left\t1.02\nsim:2\tSpare\t2.10\nsim:3\t-\t-\nsim:4\t-\tin boot loader\n");
    EXPECT_EQ(CommandsIn(Path("sent-1.txt")), (std::vector<std::string>{"45", "47"}))
        << "a receiver that answers is sent the ping and the name request, nothing else";

    // Finding no receiver is a normal result for this listing, with status 0, whereas the flash
    // command treats it as a failure.
    const ToolRun none = Tool("none", "receivers");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
}

TEST_F(FirmwareCommands, FlashInstallsTheFileAndPrintsTheNewVersion)
{
    // With two receivers the tool refuses to choose, so the path is needed. The version printed is
    // the newfw value, the one the receiver runs after the update.
    const ToolRun run = ExpectFlashed("name=Stage Left,fw=1.2;name=Spare,fw=1.2,newfw=1.3", " --receiver sim:2",
                                      "1.03 installed on sim:2 (Spare)");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one progress line, updated in place";
    // The three blanks at the end are part of the progress text, and LastLine strips line breaks
    // alone.
    EXPECT_EQ(LastLine(run.err), "100% Sending Firmware.. " + Checksum("0x%X") + "   ");
}

// A receiver whose earlier update did not finish answers only in its boot
// loader; the flash brings it back running, name and all.
TEST_F(FirmwareCommands, AReceiverInItsBootLoaderIsFlashedBackToLife)
{
    // The name cannot be read while the receiver is in its boot loader, so the tool has to ask for
    // it after the flash to print it here.
    ExpectFlashed("name=Stranded,fw=1.2,newfw=1.3,faults=bootloader", "", "1.03 installed on sim:1 (Stranded)");
}

TEST_F(FirmwareCommands, ATransferThatLostABlockIsSentAgain)
{
    // Losing block 10 makes the receiver's sum differ from the file's. The run succeeds because a
    // further attempt arrives whole; with the checksum fault below, all three attempts fail.
    ExpectFlashed("name=Spare,fw=1.2,newfw=1.3,faults=loseblock,faultblock=10", "", "1.03 installed on sim:1 (Spare)");
}

TEST_F(FirmwareCommands, EachFailureIsOneLineAndStatusOne)
{
    std::ofstream(Path("bad.hex"), std::ios::binary) << [this] {
        std::string text = HexTextOf(m_image);
        // Finds the second line break and flips the lowest bit of the character before it, the
        // last digit of that record's checksum. The data stays as it was, so the checksum test
        // alone can catch it.
        text[text.find('\n', text.find('\n') + 1) - 1] ^= 1;
        return text;
    }();
    struct Case {
        const char* label;
        std::string receivers;
        std::string arguments;
        std::string error;
    };
    // 160 bytes make ten records of 16. The file is valid HEX, so it is the length that gets it
    // refused.
    std::ofstream(Path("ten.hex"), std::ios::binary) << HexTextOf(FirmwareImage(160, 7));
    const std::string flash = "firmware flash '" + Path("fw.hex") + "'";
    // Shared by the failures that come after the erase, when the receiver has no complete firmware
    // to start.
    const std::string inBootLoader =
        "the receiver's flash is incomplete, so it starts in its boot loader; the firmware file is good: "
        "unplug the receiver, plug it in again and run the command again to finish";
    // The wording follows how far the update got: nothing sent when the file is bad, firmware
    // unchanged when the boot command fails, and advice to finish once the flash is incomplete.
    // The checksum case expects an offset of 1 because that fault reports one more than the true
    // sum.
    const Case cases[] = {
        {"checksum fault", "faults=checksum", flash,
         "the transfer to the receiver lost data in each of 3 attempts (the image sums to " + Checksum("0x%04X") +
             ", the receiver reports " + Checksum("0x%04X", 1) + "); the firmware was not installed; " +
             inBootLoader},
        {"unplugged mid-transfer", "faults=unplugafterblock,faultblock=10", flash,
         "the receiver stopped answering during the update; " + inBootLoader},
        {"a folder", "name=Stage", "firmware flash '" + Dir().string() + "'",
         Dir().string() + ": it is not a file that can be read; nothing was sent to the receiver"},
        {"ten records", "name=Stage", "firmware flash '" + Path("ten.hex") + "'",
         Path("ten.hex") + ": its image is 160 bytes, shorter than the 24560 bytes the receiver's checksum covers, "
                           "so not a whole firmware; nothing was sent to the receiver"},
        {"wrong boot answer", "faults=wrongboot", flash,
         "the receiver answered the boot command with 0x45 instead of 0x33; its firmware was not changed"},
        {"bad HEX", "name=Stage", "firmware flash '" + Path("bad.hex") + "'",
         Path("bad.hex") + " line 2: record checksum does not match; nothing was sent to the receiver"},
        {"no receiver", "none", flash, "no receiver found"},
        {"several receivers", "name=A;name=B", flash,
         "2 receivers found (sim:1, sim:2); choose one with --receiver PATH"},
        {"unknown receiver", "name=A", flash + " --receiver sim:9", "no receiver at sim:9 (found: sim:1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun run = Tool(c.receivers, c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // A transfer that fails halfway has already written progress to the same stream, so the
        // error is looked for on the last line.
        EXPECT_EQ(LastLine(run.err), "gyusb-tool: " + c.error);
        // LastLine ignores line breaks at the end, so the closing one is checked separately.
        EXPECT_EQ(run.err.substr(run.err.size() - 1), "\n");
    }
}

} // namespace
