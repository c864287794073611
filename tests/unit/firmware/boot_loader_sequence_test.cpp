// The boot loader sequence against the simulated receiver, on its manual
// clock: every wait of the sequence advances the receiver's time instead of
// sleeping, and a recorder stands in for the dialog.
#include "boot_loader_sequence.h"

#include "gysim.h"
#include "hex_text.h"
#include "sim_receivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The sequence tests use their own fixture and receiver path, as their receiver needs a firmware
// version before and after the update.
constexpr const char* kPath = "sim:fw";
// The length the receiver's checksum covers, and so the shortest image that Flash accepts from a
// file. At 32 bytes a block it is 767.5 blocks, which is why 768 are sent.
constexpr std::size_t kFirmwareSize = 24560;
// Expected when the user answers no after a checksum mismatch.
const char* const kDeclinedText =
    "Your new firmware was not installed: the transfer to the receiver lost data.\n"
    "The firmware file is good. The receiver's flash is erased, so it will start in its boot loader: "
    "run the firmware update again to finish it.";
// Expected when the receiver goes silent or disappears once its flash has been erased.
const char* const kLostAfterEraseText =
    "The receiver stopped answering during the update: its flash is incomplete, so it will start in its boot "
    "loader.\nThe firmware file is good. Unplug the receiver, plug it in again and run the firmware update again "
    "to finish it.";

// One call of the reporter. `percent` stays -1 for anything but Progress, and `icon` carries a
// meaning only for Message.
struct Recorded {
    enum Kind { Status, Progress, Message, Question } kind;
    std::string text;
    std::string caption;
    int percent = -1;
    FlashReporter::Icon icon = FlashReporter::Icon::Error;
};

// Stands in for the dialog: it keeps the calls in order, answers questions from a prepared list
// and resets `quietMs` whenever a real window could have repainted.
class Recorder : public FlashReporter {
public:
    // Leaves `quietMs` running: a new status text does not count as a chance to repaint.
    void Status(const std::string& text) override { events.push_back({Recorded::Status, text, "", -1, Icon::Error}); }
    void Progress(int percent, const std::string& message) override
    {
        quietMs = 0;
        events.push_back({Recorded::Progress, message, "", percent, Icon::Error});
        // Called after the event is stored, so a test can act at an exact point of the update.
        if (onProgress)
            onProgress(percent, message);
    }
    void Message(const std::string& text, const std::string& caption, Icon icon) override
    {
        quietMs = 0;
        events.push_back({Recorded::Message, text, caption, -1, icon});
    }
    // Adds no event; it only marks that the window was given its turn.
    void Waiting() override { quietMs = 0; }
    bool Ask(const std::string& text, const std::string& caption) override
    {
        quietMs = 0;
        events.push_back({Recorded::Question, text, caption, -1, Icon::Error});
        // With no prepared answer left the reply is no, so an unexpected question ends the retries
        // instead of looping.
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return yes;
    }

    std::vector<Recorded> Of(Recorded::Kind kind) const
    {
        std::vector<Recorded> found;
        for (const Recorded& event : events)
            if (event.kind == kind)
                found.push_back(event);
        return found;
    }

    std::vector<Recorded> events;
    std::vector<bool> answers;
    // Time slept since the sequence last gave a window the chance to repaint.
    long quietMs = 0;
    // Raised by the sleep function in Sequence(), not by the recorder itself.
    long longestQuietMs = 0;
    std::function<void(int, const std::string&)> onProgress;
};

// Holds a link to a simulated receiver on a manual clock, plus a folder for firmware files.
// PlugFreshReceiver can be called again within a test, so that table cases do not inherit the
// receiver state of the case before.
class BootLoaderSequenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        PlugFreshReceiver();
        // The process id keeps test processes that run side by side from sharing one firmware.hex.
        m_dir = fs::temp_directory_path() / ("gy-sequence-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }

    // A receiver at 1.2 that comes back at 1.3 after a good update, connected.
    void PlugFreshReceiver()
    {
        // The link lets go of its device before the reset takes the simulated receivers away.
        link.CloseNow();
        gysim::Reset();
        gysim::UseManualClock();
        ASSERT_TRUE(gysim::AddReceiver(ReceiverWithFirmware(kPath, 1, 2, 1, 3)));
        ASSERT_TRUE(link.Connect(kPath));
    }

    void TearDown() override
    {
        fs::remove_all(m_dir);
        gysim::Reset();
    }

    // The sequence gets a sleep function that refers to this fixture, so it must not outlive the
    // test. Sleeping only adds to the counters and moves the simulated clock, so waits of many
    // seconds take no real time.
    BootLoaderSequence Sequence()
    {
        return BootLoaderSequence(&link, recorder, [this](int ms) {
            sleptMs += ms;
            recorder.quietMs += ms;
            recorder.longestQuietMs = std::max(recorder.longestQuietMs, recorder.quietMs);
            // Runs before the clock moves, so a receiver unplugged here gets no more time to
            // answer during this sleep.
            if (onSleep)
                onSleep();
            gysim::AdvanceClock(ms);
        });
    }

    std::string WriteHex(const std::string& text)
    {
        const fs::path path = m_dir / "firmware.hex";
        // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
        // statement, so the file is complete before its path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The command bytes the receiver got, in order.
    static std::vector<int> CommandsReceived()
    {
        // Offset 1, because SentReports keeps the report id at offset 0.
        std::vector<int> codes;
        for (const gysim::Report& report : gysim::SentReports(kPath))
            codes.push_back(report.at(1));
        return codes;
    }

    static int Count(const std::vector<int>& codes, int code)
    {
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    static FirmwareImage Image(std::size_t size)
    {
        // 13 * 256 is a multiple of 256, so the first term alone would repeat every 256 bytes. The
        // term k / 256 makes neighbouring pages differ: byte 0 is 0 and byte 256 is 1, so a
        // misplaced block does not go unnoticed.
        FirmwareImage image(size);
        for (std::size_t k = 0; k < size; ++k)
            image[k] = static_cast<unsigned char>(k * 13 + k / 256);
        return image;
    }

    UsbLink link;
    Recorder recorder;
    long sleptMs = 0;
    std::function<void()> onSleep;
    fs::path m_dir;
};

// Goes the whole way: hex text to file, file to image, then boot, erase, download, checksum and
// reset.
TEST_F(BootLoaderSequenceTest, AGoodFlashShowsItsProgressResetsAndComesBackWithTheNewFirmware)
{
    const FirmwareImage image = Image(kFirmwareSize);
    const int checksum = ImageChecksum(image, kFirmwareChecksumLength);
    const FlashResult result = Sequence().Flash(WriteHex(HexTextOf(image)));

    EXPECT_EQ(result.outcome, FlashOutcome::Flashed);
    EXPECT_TRUE(result.Done());
    EXPECT_EQ(result.attempts, 1);

    const std::vector<Recorded> progress = recorder.Of(Recorded::Progress);
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress[0].percent, 30);
    EXPECT_EQ(progress[0].text, "Sending BOOT Command...");
    EXPECT_EQ(progress[1].percent, 60);
    EXPECT_EQ(progress[1].text, "Sending ERASE Command...");
    // The bar starts again at 0 for the download, after 30 and 60 for boot and erase.
    EXPECT_EQ(progress[2].percent, 0);
    char firmwareText[64];
    std::snprintf(firmwareText, sizeof firmwareText, "Sending Firmware.. 0x%X", checksum);
    EXPECT_EQ(progress[2].text, firmwareText);
    // One step every 10 download passes: the header takes the first pass,
    // block k the pass k + 2, so pass p has sent p - 1 blocks of 768.
    std::vector<int> steps;
    for (std::size_t k = 3; k < progress.size(); ++k) {
        steps.push_back(progress[k].percent);
        EXPECT_EQ(progress[k].text, "") << "the message stays";
    }
    // 769 passes are the header and 768 blocks. Pass 10 has sent 9 blocks, 900 / 768 = 1 percent;
    // pass 760 has sent 759, which gives 98. The closing 100 is a separate call.
    std::vector<int> expected;
    for (int pass = 10; pass <= 769; pass += 10)
        expected.push_back((pass - 1) * 100 / 768);
    expected.push_back(100);
    EXPECT_EQ(steps, expected);

    const std::vector<int> commands = CommandsReceived();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), 0xA5) << "the reset is the last report";
    EXPECT_EQ(Count(commands, 0xAC), 768);
    // A successful update closes the link, in line with the message that asks the user to
    // reconnect.
    EXPECT_FALSE(link.IsConnected());

    const std::vector<Recorded> messages = recorder.Of(Recorded::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Success");
    EXPECT_EQ(messages[0].text,
              "You new firmware was successfully downloaded\nPlease close the update window to reconnect");
    EXPECT_EQ(messages[0].icon, FlashReporter::Icon::Exclamation);

    // The receiver stays off the bus for this long after a reset and shows its new version only
    // once it is back.
    gysim::AdvanceClock(gysim::kResetAbsenceMs);
    const gysim::ReceiverState state = *gysim::State(kPath);
    EXPECT_TRUE(state.download.problems.empty());
    EXPECT_EQ(FirmwareImage(state.download.image.begin(), state.download.image.end()), image);
    EXPECT_EQ(state.firmwareMinor, 3);
}

TEST_F(BootLoaderSequenceTest, AWrongBootAnswerIsShownAndNothingMoreIsSent)
{
    gysim::SetFaults(kPath, gysim::kWrongBootAnswer);
    // FlashImage takes the image directly and skips the file checks, so 64 bytes are enough where
    // Flash would refuse them as too short.
    const FlashResult result = Sequence().FlashImage(Image(64));

    EXPECT_EQ(result.outcome, FlashOutcome::BootRefused);
    // 0x45 is 69, the decimal number in the message below.
    EXPECT_EQ(result.bootAnswer, 0x45);
    EXPECT_EQ(CommandsReceived(), std::vector<int>{0xA0});
    ASSERT_EQ(recorder.Of(Recorded::Message).size(), 1u);
    EXPECT_EQ(recorder.Of(Recorded::Message)[0].text, "Error: Expecting BOOT response, got instead: 69");
    EXPECT_EQ(recorder.Of(Recorded::Message)[0].caption, "Error");
    // Progress starts only after the boot answer has been accepted, so a refusal shows none and
    // leaves the link connected.
    EXPECT_TRUE(recorder.Of(Recorded::Progress).empty());
    EXPECT_TRUE(link.IsConnected());
}

TEST_F(BootLoaderSequenceTest, ASilentReceiverEndsEachWaitAfterItsPolls)
{
    gysim::SetFaults(kPath, gysim::kSilent);
    BootLoaderSequence sequence = Sequence();
    ReportBytes report;
    EXPECT_FALSE(sequence.PingAndWait(report));
    // 500 polls of 10 ms each.
    EXPECT_EQ(sleptMs, 500 * 10);

    // Started again from 0 so that the next check covers the boot wait alone: the same 500 polls,
    // and no sleep before or after them.
    sleptMs = 0;
    const FlashResult result = sequence.FlashImage(Image(64));
    EXPECT_EQ(result.outcome, FlashOutcome::BootRefused);
    // -1 stands for no answer at all, which also changes the wording of the message.
    EXPECT_EQ(result.bootAnswer, -1);
    EXPECT_EQ(sleptMs, 500 * 10);
    EXPECT_EQ(recorder.Of(Recorded::Message).back().text, "Error: Expecting BOOT response, got no answer");
}

TEST_F(BootLoaderSequenceTest, AChecksumMismatchAsksAndRetriesOrGivesUp)
{
    struct Case {
        const char* label;
        std::vector<bool> answers;
        // Equals the number of questions asked, since each failed download leads to one.
        int attemptsAsked;
    };
    const Case cases[] = {{"no at once", {false}, 1}, {"yes, then no", {true, false}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PlugFreshReceiver();
        recorder = Recorder();
        recorder.answers = c.answers;
        // The receiver gives this answer whatever it was sent, while the image sums to 0x1234, so
        // no attempt can succeed and only the user's no ends the loop.
        gysim::SetChecksumAnswer(kPath, 0x1204);
        const FlashResult result = Sequence().FlashImage(ImageWithChecksum(kFirmwareSize, 0x1234));

        EXPECT_EQ(result.outcome, FlashOutcome::Declined);
        // Done is true although nothing was installed: the user chose to stop. It is false when
        // the attempts are used up.
        EXPECT_TRUE(result.Done());
        EXPECT_EQ(result.receivedChecksum, 0x1204);
        const std::vector<Recorded> questions = recorder.Of(Recorded::Question);
        ASSERT_EQ(questions.size(), c.answers.size());
        EXPECT_EQ(questions[0].text,
                  "Attempt 1, Checksum failed. Expected 0x1234 got 0x1204, Do you want to try again?\n\n"
                  "The firmware file passed its checks: the transfer to the receiver lost data.");
        EXPECT_EQ(questions[0].caption, "Failed");
        // Ten characters are just "Attempt 1,", so this compares the attempt number and nothing
        // after it.
        EXPECT_EQ(questions.back().text.substr(0, 10), "Attempt " + std::to_string(c.attemptsAsked) + ",");

        const std::vector<int> commands = CommandsReceived();
        EXPECT_EQ(Count(commands, 0xAA), c.attemptsAsked) << "one download per attempt";
        // Giving up erases the flash again, so one attempt makes two erases and two attempts make
        // three. The reset then starts the receiver in its boot loader.
        EXPECT_EQ(Count(commands, 0xA1), c.attemptsAsked + 1) << "erased once more when giving up";
        EXPECT_EQ(commands.back(), 0xA5);
        const Recorded last = recorder.Of(Recorded::Message).back();
        EXPECT_EQ(last.caption, "Failed");
        EXPECT_EQ(last.text, kDeclinedText);
    }
}

TEST_F(BootLoaderSequenceTest, FiveFailedErasesEndWithWhatToDo)
{
    gysim::SetFaults(kPath, gysim::kFailedErase);
    const FlashResult result = Sequence().FlashImage(Image(64));

    EXPECT_EQ(result.outcome, FlashOutcome::AttemptsUsedUp);
    EXPECT_FALSE(result.Done());
    EXPECT_EQ(result.attempts, 5);
    const std::vector<Recorded> messages = recorder.Of(Recorded::Message);
    // One message for each failed erase and a closing one that says what to do.
    ASSERT_EQ(messages.size(), 6u);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(messages[k].text, "Error: Expecting ERASE response, got instead: 0") << k;
    EXPECT_EQ(messages[5].text, "The firmware was not installed: 5 attempts failed.\n"
                                "Unplug the receiver, plug it in again and run the update again.");
    const std::vector<int> commands = CommandsReceived();
    EXPECT_EQ(Count(commands, 0xA1), 5);
    EXPECT_EQ(Count(commands, 0xAA), 0) << "nothing is sent to a flash that was not erased";
    // No reset goes out here, unlike after a declined retry; the user is told to unplug the
    // receiver instead.
    EXPECT_EQ(Count(commands, 0xA5), 0);
}

TEST_F(BootLoaderSequenceTest, NothingIsSentWithoutAReceiverOrWithoutAUsableFile)
{
    struct Case {
        const char* label;
        std::string hexText;
        bool connected;
        FlashOutcome outcome;
        // Compared with the whole text of the message.
        std::string messageStart;
    };
    FirmwareImage good = Image(kFirmwareSize);
    std::string badRecord = HexTextOf(good);
    // Finds the second line feed and changes the lowest bit of the character before it, the last
    // digit of the second record's checksum. The record's data stays as it was.
    badRecord[badRecord.find('\n', badRecord.find('\n') + 1) - 1] ^= 1;
    // The size cases lie on both sides of the accepted range: 160 bytes are ten records, and 32 *
    // 1024 + 16 is one record too many. An empty `hexText` stands for passing the folder itself as
    // the file.
    const Case cases[] = {
        {"no receiver", HexTextOf(good), false, FlashOutcome::NoReceiver,
         "No receiver is connected: the firmware was not installed.\n"
         "Plug the receiver in and run the update again."},
        {"one bad record checksum", badRecord, true, FlashOutcome::BadFile,
         "The firmware file cannot be used:\n" + (m_dir / "firmware.hex").string() +
             "\nLine 2: record checksum does not match\n\nNothing was sent to the receiver."},
        {"no 16-byte records", HexRecord(0, 0, {0, 1, 2, 3, 4, 5, 6, 7}) + HexRecord(1, 0, {}), true,
         FlashOutcome::BadFile,
         "The firmware file cannot be used:\n" + (m_dir / "firmware.hex").string() +
             "\nLine 1: a record of 8 data bytes, which the image reader would skip (it takes only records of 16 "
             "data bytes)\n\nNothing was sent to the receiver."},
        {"ten records", HexTextOf(Image(160)), true, FlashOutcome::BadFile,
         "The firmware file cannot be used:\n" + (m_dir / "firmware.hex").string() +
             "\nits image is 160 bytes, shorter than the 24560 bytes the receiver's checksum covers, so not a "
             "whole firmware\n\nNothing was sent to the receiver."},
        {"more than the receiver holds", HexTextOf(Image(32 * 1024 + 16)), true, FlashOutcome::BadFile,
         "The firmware file cannot be used:\n" + (m_dir / "firmware.hex").string() +
             "\nits image is 32784 bytes, more than the 32768 bytes the receiver can hold\n\nNothing was sent to "
             "the receiver."},
        {"a folder", "", true, FlashOutcome::BadFile,
         "The firmware file cannot be used:\n" + m_dir.string() +
             "\nit is not a file that can be read\n\nNothing was sent to the receiver."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        recorder = Recorder();
        // The cases share one receiver, so its list of reports is emptied before each.
        gysim::ClearSentReports(kPath);
        if (!c.connected)
            link.Disconnect();
        const std::string path = c.hexText.empty() ? m_dir.string() : WriteHex(c.hexText);
        const FlashResult result = Sequence().Flash(path);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(gysim::SentReports(kPath).empty());
        ASSERT_EQ(recorder.Of(Recorded::Message).size(), 1u);
        EXPECT_EQ(recorder.Of(Recorded::Message)[0].text, c.messageStart);
        EXPECT_EQ(recorder.Of(Recorded::Message)[0].caption, "Error");
        // Connects again only after the case that disconnected, so that the next case finds a
        // receiver.
        ASSERT_TRUE(c.connected || link.Connect(kPath));
    }
    // Each refusal comes before the first wait.
    EXPECT_EQ(sleptMs, 0);
}

TEST_F(BootLoaderSequenceTest, AReceiverUnpluggedMidDownloadEndsTheUpdateWithWhatToDo)
{
    // -1 means that the download has not begun.
    int sleepsSinceDownload = -1;
    recorder.onProgress = [&](int percent, const std::string& message) {
        // Only the call that opens the download has 0 percent together with a message; the steps
        // after it come with an empty one.
        if (percent == 0 && !message.empty())
            sleepsSinceDownload = 0;
    };
    onSleep = [&] {
        // The counter moves only once the download runs, and the test for exactly 100 unplugs the
        // receiver a single time.
        if (sleepsSinceDownload >= 0 && ++sleepsSinceDownload == 100)
            gysim::Unplug(kPath);
    };
    const FlashResult result = Sequence().FlashImage(Image(kFirmwareSize));

    EXPECT_EQ(result.outcome, FlashOutcome::ReceiverLost);
    // At most two more sleeps after the one that unplugged the receiver.
    EXPECT_LE(sleepsSinceDownload, 102) << "the download stops at the first failed write";
    EXPECT_FALSE(link.IsConnected()) << "the main window must see that the receiver is gone";
    const Recorded last = recorder.Of(Recorded::Message).back();
    EXPECT_EQ(last.caption, "Error");
    EXPECT_EQ(last.text, kLostAfterEraseText);
    EXPECT_EQ(Count(CommandsReceived(), 0xA7), 0) << "no checksum asked of a receiver that is gone";
}

// Each fault of the receiver ends the update within a bounded time with the
// true message, and the receiver is either updated and reset or left in its
// boot loader with the user told how to finish. The sequence never sleeps
// much more than 100 ms without letting a window repaint.
TEST_F(BootLoaderSequenceTest, EachReceiverFaultEndsBoundedWithTheTrueMessageAndAKnownReceiverState)
{
    // How the receiver must be found afterwards: at the new version, waiting in its boot loader,
    // or still running its old firmware.
    enum class After { Updated, InBootLoader, Unchanged };
    struct Case {
        const char* label;
        unsigned faults;
        std::vector<bool> answers;
        FlashOutcome outcome;
        int attempts;
        std::string lastMessage;
        After after;
        // The most simulated time the case may sleep, retries included.
        long boundMs;
    };
    const std::string success =
        "You new firmware was successfully downloaded\nPlease close the update window to reconnect";
    const std::string erasesUnanswered = "The firmware was not installed: 5 attempts failed.\n"
                                         "Unplug the receiver, plug it in again and run the update again.";
    // The attempt counts tell how a fault is handled: a failed write is repeated within the same
    // attempt, a lost block costs a whole second attempt, and a refused boot ends before the first
    // attempt is counted.
    const Case cases[] = {
        {"a perfect link", gysim::kNoFault, {}, FlashOutcome::Flashed, 1, success, After::Updated, 13000},
        {"a block lost, retried", gysim::kLoseBlock, {true}, FlashOutcome::Flashed, 2, success, After::Updated, 25000},
        {"a block lost, given up", gysim::kLoseBlock, {false}, FlashOutcome::Declined, 1, kDeclinedText,
         After::InBootLoader, 15000},
        {"a write failing once", gysim::kWriteFailsOnce, {}, FlashOutcome::Flashed, 1, success, After::Updated, 13000},
        {"silent after 300 blocks", gysim::kSilentAfterBlock, {}, FlashOutcome::ReceiverLost, 1, kLostAfterEraseText,
         After::InBootLoader, 15000},
        {"unplugged after 300 blocks", gysim::kUnplugAfterBlock, {}, FlashOutcome::ReceiverLost, 1,
         kLostAfterEraseText, After::InBootLoader, 5000},
        {"a wrong checksum", gysim::kChecksumMismatch, {false}, FlashOutcome::Declined, 1, kDeclinedText,
         After::InBootLoader, 15000},
        {"an erase never answered", gysim::kEraseUnanswered, {}, FlashOutcome::AttemptsUsedUp, 5, erasesUnanswered,
         After::InBootLoader, 55000},
        {"a boot refused", gysim::kWrongBootAnswer, {}, FlashOutcome::BootRefused, 0,
         "Error: Expecting BOOT response, got instead: 69", After::Unchanged, 6000},
    };
    const FirmwareImage image = Image(kFirmwareSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PlugFreshReceiver();
        // Set after the receiver is plugged in, because plugging resets the simulator and adds a
        // new receiver.
        gysim::SetFaults(kPath, c.faults);
        // A new recorder also starts `longestQuietMs` at 0, so each case is measured alone.
        recorder = Recorder();
        recorder.answers = c.answers;
        sleptMs = 0;
        const FlashResult result = Sequence().FlashImage(image);

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.attempts, c.attempts);
        ASSERT_FALSE(recorder.Of(Recorded::Message).empty());
        EXPECT_EQ(recorder.Of(Recorded::Message).back().text, c.lastMessage);
        EXPECT_LE(sleptMs, c.boundMs);
        EXPECT_LE(recorder.longestQuietMs, 150);
        // rfind from position 0 only tests the beginning, so npos means that the status no longer
        // starts with the download text.
        EXPECT_EQ(link.GetStatusText().rfind("Downloading File", 0), std::string::npos) << link.GetStatusText();
        EXPECT_FALSE(link.IsBusy()) << "the dialog's buttons are usable again";

        // A reset receiver needs its absence to pass and an unplugged one needs plugging in; after
        // both steps the state can be read the same way in each case.
        gysim::AdvanceClock(gysim::kResetAbsenceMs);
        gysim::Replug(kPath);
        const gysim::ReceiverState state = *gysim::State(kPath);
        EXPECT_EQ(state.bootLoader, c.after == After::InBootLoader);
        // The receiver starts at 1.2 and becomes 1.3 only through a complete update, so an erased
        // one still reports 2 here.
        EXPECT_EQ(state.firmwareMinor, c.after == After::Updated ? 3 : 2);
        if (c.after == After::Updated) {
            EXPECT_EQ(FirmwareImage(state.download.image.begin(), state.download.image.end()), image);
        }
    }
}

TEST_F(BootLoaderSequenceTest, AnAnswerLeftFromAnEarlierCommandIsNotTakenForTheBootAnswer)
{
    // The ping's answer is now waiting among the link's Status reports. Taken for the boot answer,
    // it would end the update as refused, so the sequence has to get past it.
    ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
    link.Process();
    const FlashResult result = Sequence().FlashImage(Image(64));
    EXPECT_EQ(result.outcome, FlashOutcome::Flashed);
}

TEST_F(BootLoaderSequenceTest, PingAndWaitReturnsTheAliveAnswer)
{
    ReportBytes report;
    ASSERT_TRUE(Sequence().PingAndWait(report));
    ASSERT_EQ(report.size(), 39u);
    EXPECT_EQ(report[0], 0x32);
    // Offsets 5 and 6 carry the firmware version, the 1.2 that the fixture plugged in.
    EXPECT_EQ(report[5], 1);
    EXPECT_EQ(report[6], 2);
    EXPECT_EQ(link.GetStatusText(), "Sending Ping Command");
}

} // namespace
