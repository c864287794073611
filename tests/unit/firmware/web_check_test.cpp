// The web check against a web server the test runs on 127.0.0.1, with a
// firmware folder in a temporary directory and a link to a simulated receiver.
#include "gysim.h"
#include "hex_image.h"
#include "hex_text.h"
#include "sim_receivers.h"
#include "test_web_server.h"
#include "usb_link.h"
#include "web_check.h"
#include "web_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using Behaviour = WebRoute::Behaviour;

// SetUp registers the simulated receiver under this name before the link connects to it.
constexpr const char* kReceiver = "sim:web";
constexpr const char* kVersionFile = "gylatest_version.txt";
// Both questions are compared in full with what the check asks, so a change of wording there has
// to be made here as well.
const char* const kNewerQuestion = "A newer firmware file was found on the server, do you want to download it";
const char* const kLatestQuestion = "You already have the latest version. Download from server anyway?";

// Values climb by 5 modulo 256, so within any 256 bytes in a row none occurs twice and a shifted
// or missing piece shows. Images made with different seeds differ in every byte, which tells an
// old firmware file from a new one.
FirmwareImage TestImage(unsigned char seed)
{
    FirmwareImage image(1024);
    for (std::size_t k = 0; k < image.size(); ++k)
        image[k] = static_cast<unsigned char>(k * 5 + seed);
    return image;
}

// The HEX text of `image` with the checksum of its third record one off.
std::string WithBadRecordChecksum(const FirmwareImage& image)
{
    std::string text = HexTextOf(image);
    std::size_t lineEnd = 0;
    for (int line = 0; line < 3; ++line)
        lineEnd = text.find('\n', lineEnd + 1);
    char& lastDigit = text[lineEnd - 1];
    // The digit always changes and stays a hex digit, so the record is wrong in its checksum alone
    // and not in its form.
    lastDigit = lastDigit == '0' ? '1' : '0';
    return text;
}

// Records what the check would show and answers its question as told.
class RecordingReporter : public WebCheckReporter {
public:
    struct Box {
        std::string text;
        std::string caption;
    };

    void Log(const std::string& line) override { logs.push_back(line); }
    void Message(const std::string& text, const std::string& caption) override { messages.push_back({text, caption}); }
    // The answer is no unless a test sets answerYes, so a test that forgets it downloads no
    // firmware.
    bool Ask(const std::string& text, const std::string& caption) override
    {
        questions.push_back({text, caption});
        return answerYes;
    }
    // Notes the file name and runs the hook before it hands back the progress object. A test can
    // use that moment to change what the server offers between two transfers of one check. Whether
    // the transfer will be cancelled is settled here by comparing names; an empty cancelTransferOf
    // matches no real file.
    std::unique_ptr<TransferProgress> ShowTransfer(const std::string& fileName) override
    {
        transfers.push_back(fileName);
        if (beforeTransfer)
            beforeTransfer(fileName);
        return std::make_unique<Progress>(fileName == cancelTransferOf);
    }
    void VersionFileReplaced() override { ++versionFileReplaced; }

    bool Logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }

    bool answerYes = false;
    std::string cancelTransferOf;
    std::function<void(const std::string&)> beforeTransfer;
    std::vector<std::string> logs;
    std::vector<Box> messages;
    std::vector<Box> questions;
    std::vector<std::string> transfers;
    int versionFileReplaced = 0;

private:
    class Progress : public TransferProgress {
    public:
        explicit Progress(bool cancel) : m_cancel(cancel) {}
        // A return of false asks for the transfer to be stopped. The byte counts play no part, so
        // a cancelled transfer ends at the first update.
        bool Update(std::uint64_t, std::uint64_t) override { return !m_cancel; }

    private:
        bool m_cancel;
    };
};

class WebCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A proxy set in the environment could catch the requests meant for the server on
        // 127.0.0.1. The variables are removed for the whole process and not put back.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/gy_web_check_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        // An empty name gives the firmware folder itself. It lies one level below the temporary
        // root, so that tests can also look at files that land beside it.
        fs::create_directory(Local(""));
        ASSERT_TRUE(m_server.Listening());
        m_settings.baseUrl = m_server.Url("/gy/");
        m_settings.versionFileName = kVersionFile;
        m_settings.localFolder = m_root + "/gyupdates";
        m_settings.options.connectTimeout = std::chrono::milliseconds(3000);
        // This limit is kept short because some routes stop sending halfway, and a test should not
        // wait long for them.
        m_settings.options.stallTimeout = std::chrono::milliseconds(1000);

        // The simulator is reached through free functions and outlives a single test, so receivers
        // from an earlier test are cleared first. The receiver has to exist before the link can
        // connect to it.
        gysim::Reset();
        ASSERT_TRUE(gysim::AddReceiver(ReceiverWithFirmware(kReceiver, 1, 2)));
        ASSERT_TRUE(m_link.Connect(kReceiver));
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the link lets go of the receiver before the simulator forgets
        // it.
        m_link.Disconnect();
        gysim::Reset();
        fs::remove_all(m_root);
    }

    std::string Local(const std::string& name) const { return m_root + "/gyupdates/" + name; }

    // The name is encoded the way it appears in a URL, so gy#1.2.7.hex is served as
    // gy%231.2.7.hex. A bare # would start a fragment, which a client does not send to the server.
    void ServeFile(const std::string& name, WebRoute route) { m_server.Serve("/gy/" + UrlPathPart(name), route); }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Every file under the temporary root with its bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        // The walk starts at the root and not at the firmware folder, so a file written outside
        // that folder shows up too. Comparing two of these maps reveals files that were added,
        // removed or changed.
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            // For an empty file this sets the fail bit of the string stream. As the stream is new
            // for each file, the result is just an empty string.
            bytes << in.rdbuf();
            files[entry.path().string()] = bytes.str();
        }
        return files;
    }

    // Uses whatever settings, reporter and link the fixture holds now. The reporter collects over
    // several runs, so tests with a table give it a fresh start for each row.
    WebCheckOutcome Run() { return RunWebCheck(m_settings, m_reporter, &m_link); }

    std::string m_root;
    TestWebServer m_server;
    WebCheckSettings m_settings;
    RecordingReporter m_reporter;
    UsbLink m_link;
};

TEST_F(WebCheckTest, TheQuestionFollowsTheVersionsAndNoAnswerDownloadsNothing)
{
    const struct {
        const char* label;
        const char* server;
        const char* local;  // null: no local version file
        const char* question;
        const char* localLine;
    } cases[] = {
        {"third number newer", "1 2 7 gy_1_2_7.hex\n", "1 2 5 gy_1_2_5.hex\n", kNewerQuestion,
         "Local: 1.2.5 [gy_1_2_5.hex]"},
        {"second number newer", "1 3 0 gy_1_3_0.hex\n", "1 2 5 gy_1_2_5.hex\n", kNewerQuestion,
         "Local: 1.2.5 [gy_1_2_5.hex]"},
        {"local newer", "1 2 7 gy_1_2_7.hex\n", "1 3 0 gy_1_3_0.hex\n", kLatestQuestion,
         "Local: 1.3.0 [gy_1_3_0.hex]"},
        {"same", "1 2 7 gy_1_2_7.hex\n", "1\r\n2\r\n7\r\ngy_1_2_7.hex", kLatestQuestion,
         "Local: 1.2.7 [gy_1_2_7.hex]"},
        {"no final line feeds", "1 2 7 gy_1_2_7.hex", "1 2 5 gy_1_2_5.hex", kNewerQuestion,
         "Local: 1.2.5 [gy_1_2_5.hex]"},
        {"local three tokens", "1 2 7 gy_1_2_7.hex\n", "1 2 5\n", kNewerQuestion, "Error reading local firmware file"},
        {"no local file", "0 0 1 gy_0_0_1.hex\n", nullptr, kNewerQuestion, "Error reading local firmware file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the file of the row before; otherwise the row without a local file would still
        // find one.
        fs::remove(Local(kVersionFile));
        if (c.local)
            WriteFile(Local(kVersionFile), c.local);
        ServeFile(kVersionFile, BodyRoute(c.server));
        const auto before = Files();
        // The server counts over all rows, so only the difference belongs to this run.
        const int requestsBefore = m_server.Requests();
        m_reporter = RecordingReporter();

        EXPECT_EQ(Run(), WebCheckOutcome::NotWanted);

        // Stops the test here if there is no question, since the next lines index into the list.
        ASSERT_EQ(m_reporter.questions.size(), 1u);
        EXPECT_EQ(m_reporter.questions[0].text, c.question);
        EXPECT_EQ(m_reporter.questions[0].caption, "Firmware Update Message");
        ASSERT_EQ(m_reporter.logs.size(), 3u);
        EXPECT_EQ(m_reporter.logs[0], "Fetched over http: " + m_server.Url("/gy/gylatest_version.txt"));
        EXPECT_EQ(m_reporter.logs[2], c.localLine);
        EXPECT_TRUE(m_reporter.messages.empty());
        EXPECT_EQ(m_server.Requests(), requestsBefore + 1) << "only the version file was asked for";
        EXPECT_EQ(Files(), before);
    }
    // After the loop the reporter still holds the last row, so this line depends on the row with
    // 0.0.1 staying at the end.
    EXPECT_EQ(m_reporter.logs[1], "Remote: 0.0.1 [gy_0_0_1.hex]");
}

// A transfer killed by a signal leaves its temporary file; the next check
// removes those of ours and nothing else, even before the server answers.
TEST_F(WebCheckTest, TemporaryFilesAnInterruptedRunLeftAreRemovedAtTheNextCheck)
{
    // A name counts as ours when it ends in .part and exactly six letters or digits. The names
    // below miss that by having no ending, five or seven characters, a shorter word or a hyphen.
    const std::vector<std::string> ours = {"gy_2_10.hex.partAb12Cd", "gylatest_version.txt.partXYZ789"};
    const std::vector<std::string> others = {"notes.part",        "fw.hex.part12345", "fw.hex.partial",
                                             "fw.hex.part1234567", "fw.hex.partAB-12C", "gy_1_2_5.hex"};
    for (const std::string& name : ours)
        WriteFile(Local(name), "half a firmware");
    for (const std::string& name : others)
        WriteFile(Local(name), "kept");
    // This folder and the link below have matching names but are not regular files, so the
    // clean-up has to leave them and the file behind the link alone.
    fs::create_directory(Local("folder.partQWERTY"));
    WriteFile(m_root + "/elsewhere.hex", "not ours");
    fs::create_symlink(m_root + "/elsewhere.hex", Local("link.hex.partLINK01"));
    // Nothing is expected to answer at this address, so the removal cannot depend on a fetched
    // version file. The outcome of the run is not looked at.
    m_settings.baseUrl = "http://127.0.0.1:1/unreachable/";

    Run();

    for (const std::string& name : ours)
        EXPECT_FALSE(fs::exists(Local(name))) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(fs::exists(Local(name))) << name;
    EXPECT_TRUE(fs::is_directory(Local("folder.partQWERTY")));
    EXPECT_TRUE(fs::is_symlink(Local("link.hex.partLINK01")));
    EXPECT_TRUE(fs::exists(m_root + "/elsewhere.hex"));
}

// One box tells what failed and why; nothing goes to the log, which would
// open a second box on top of it.
TEST_F(WebCheckTest, AnUnusableServerVersionFileShowsTheErrorBoxAndWritesNothing)
{
    WriteFile(Local(kVersionFile), "1 2 5 gy_1_2_5.hex\n");
    WriteFile(Local("gy_1_2_5.hex"), HexTextOf(TestImage(1)));
    // Seen from the firmware folder, ../x.hex is this same file, so one check at the end covers
    // both the relative and the absolute name.
    const std::string outside = m_root + "/x.hex";
    const std::string url = m_server.Url("/gy/gylatest_version.txt");
    const std::string fetched = "Fetched over http: " + url + "\n";
    const std::string outsideFolder = "The server's version file names a file outside the firmware folder: ";
    const std::string notVersion = "The server's version file does not hold three numbers and a file name";
    // The name has 99 characters. With the 6 characters of the numbers and blanks before it, the
    // text comes to 105 and passes the 100 bytes that are read back.
    const std::string longName = std::string(95, 'g') + ".hex";
    const struct {
        const char* label;
        std::optional<std::string> server;  // nothing: not on the server (404)
        std::string why;
    } cases[] = {
        {"three tokens", "1 2 7\n", fetched + notVersion},
        {"empty", "", fetched + notVersion},
        {"a name in the parent folder", "1 2 7 ../x.hex\n", fetched + outsideFolder + "../x.hex"},
        {"an absolute name", "1 2 7 " + outside + "\n", fetched + outsideFolder + outside},
        {"missing", std::nullopt, "Could not fetch " + url + " over http: the server answered with status 404"},
        {"a name longer than the local copy is read", "1 2 7 " + longName + "\n",
         fetched + "The server's version file is longer than the 100 bytes read back from its local copy, "
                   "which then could not name its firmware: " + longName},
    };
    const auto before = Files();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A row without a text answers with status 404. Its box has no line about a fetched file,
        // because the fetch itself failed.
        m_server.Serve("/gy/gylatest_version.txt", c.server ? BodyRoute(*c.server) : BodyRoute("Not Found", Behaviour::Answer, 404));
        // Were the name used, the firmware would be there to fetch.
        for (const char* name : {"../x.hex", outside.c_str(), longName.c_str()})
            ServeFile(name, BodyRoute(HexTextOf(TestImage(2))));
        m_reporter = RecordingReporter();
        // With yes as the answer, a download that does not happen is due to the refusal and not to
        // the reply. The question must not even appear.
        m_reporter.answerYes = true;

        EXPECT_EQ(Run(), WebCheckOutcome::ServerFileUnusable);

        ASSERT_EQ(m_reporter.messages.size(), 1u);
        EXPECT_EQ(m_reporter.messages[0].text,
                  "There was an error downloading the firmware file\n Please check your internet connection and "
                  "try again.\n\n" + c.why);
        EXPECT_EQ(m_reporter.messages[0].caption, "Firmware Update message!");
        EXPECT_TRUE(m_reporter.logs.empty());
        EXPECT_TRUE(m_reporter.questions.empty());
        EXPECT_EQ(Files(), before);
        EXPECT_FALSE(fs::exists(outside));
    }
}

TEST_F(WebCheckTest, AGoodFirmwareIsSavedHandedToTheLinkAndThenTheVersionFileIsReplaced)
{
    const FirmwareImage image = TestImage(3);
    // The # in the name checks two things at once: it has to be encoded in the request and kept as
    // it is in the name of the saved file.
    const std::string serverVersion = "1 2 7 gy#1.2.7.hex\n";
    WriteFile(Local(kVersionFile), "1 2 5 gy_1_2_5.hex\n");
    WriteFile(Local("gy_1_2_5.hex"), HexTextOf(TestImage(1)));
    ServeFile(kVersionFile, BodyRoute(serverVersion));
    ServeFile("gy#1.2.7.hex", BodyRoute(HexTextOf(image)));
    m_reporter.answerYes = true;

    EXPECT_EQ(Run(), WebCheckOutcome::Updated);

    const std::string versionUrl = m_server.Url("/gy/gylatest_version.txt");
    // The order matters. The firmware is saved and handed to the link first, and only then is the
    // version file fetched a second time and replaced, so the local version never names a firmware
    // that was not saved.
    const std::vector<std::string> expectedLogs = {
        "Fetched over http: " + versionUrl,
        "Remote: 1.2.7 [gy#1.2.7.hex]",
        "Local: 1.2.5 [gy_1_2_5.hex]",
        "Fetched over http: " + m_server.Url("/gy/gy%231.2.7.hex"),
        "New firmware successfully downloaded!",
        "Downloading firmware to pedal...",
        "Fetched over http: " + versionUrl,
        "New version file successfully downloaded!",
    };
    EXPECT_EQ(m_reporter.logs, expectedLogs);
    EXPECT_EQ(m_reporter.transfers, (std::vector<std::string>{kVersionFile, "gy#1.2.7.hex", kVersionFile}));
    EXPECT_EQ(m_reporter.versionFileReplaced, 1);
    const auto files = Files();
    EXPECT_EQ(files.size(), 3u) << "no temporary file is left";
    EXPECT_EQ(files.at(Local(kVersionFile)), serverVersion);
    EXPECT_EQ(files.at(Local("gy#1.2.7.hex")), HexTextOf(image));
    EXPECT_EQ(files.at(Local("gy_1_2_5.hex")), HexTextOf(TestImage(1)));

    // The check only starts the transfer to the receiver and returns while it is running. Whoever
    // owns the link has to drive it to the end, as the loop below does.
    ASSERT_EQ(m_link.GetDownloadState(), DownloadState::Running);
    // The limit of 100 passes turns a stuck transfer into a failed test instead of an endless
    // loop.
    for (int pass = 0; pass < 100 && m_link.GetDownloadState() != DownloadState::Completed; ++pass) {
        m_link.DownloadStep();
        m_link.Process();
    }
    const gysim::Download received = gysim::State(kReceiver)->download;
    EXPECT_EQ(received.fileId, 1);
    EXPECT_TRUE(received.complete);
    EXPECT_TRUE(received.problems.empty());
    // Compares the bytes that reached the receiver with the image behind the served HEX text,
    // which covers the whole way from download to transfer.
    EXPECT_EQ(FirmwareImage(received.image.begin(), received.image.end()), image);
}

TEST_F(WebCheckTest, AFirmwareNotFetchedWholeOrDamagedLeavesEveryLocalFileAsItWas)
{
    const std::string hexName = "gy_1_2_7.hex";
    WriteFile(Local(kVersionFile), "1 2 5 gy_1_2_5.hex\n");
    WriteFile(Local("gy_1_2_5.hex"), HexTextOf(TestImage(1)));
    // The target name is already taken on purpose. If the check wrote straight into that file, a
    // broken download would destroy the older copy, and the comparison at the end of each row
    // would show it.
    WriteFile(Local(hexName), "an older download of the same name\n");
    ServeFile(kVersionFile, BodyRoute("1 2 7 " + hexName + "\n"));
    const std::string goodHex = HexTextOf(TestImage(3));
    const struct {
        const char* label;
        WebRoute route;
        bool cancel;
    } cases[] = {
        {"not on the server", BodyRoute("<html>Not Found</html>", Behaviour::Answer, 404), false},
        {"dropped midway", BodyRoute(goodHex, Behaviour::DropHalfway), false},
        {"one bad record checksum", BodyRoute(WithBadRecordChecksum(TestImage(3))), false},
        {"not a HEX file", BodyRoute("<html>maintenance</html>"), false},
        {"cancelled", BodyRoute(goodHex, Behaviour::StallHalfway), true},
    };
    const auto before = Files();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ServeFile(hexName, c.route);
        m_reporter = RecordingReporter();
        m_reporter.answerYes = true;
        // Only the firmware is cancelled; the version file before it has to come through, or the
        // check would end with a different outcome.
        m_reporter.cancelTransferOf = c.cancel ? hexName : "";

        EXPECT_EQ(Run(), WebCheckOutcome::FirmwareFailed);

        EXPECT_EQ(Files(), before);
        EXPECT_TRUE(m_reporter.Logged("Error downloading/saving new firmware file"));
        EXPECT_FALSE(m_reporter.Logged("Downloading firmware to pedal..."));
        // The two transfers are the version file and the firmware.
        EXPECT_EQ(m_reporter.transfers.size(), 2u) << "the version file is not fetched again";
        EXPECT_EQ(m_reporter.versionFileReplaced, 0);
        EXPECT_NE(m_link.GetDownloadState(), DownloadState::Running);
    }
    // Looks at the reporter of the last row, so the cancelled case has to stay at the end of the
    // table.
    EXPECT_TRUE(m_reporter.Logged("Could not fetch " + m_server.Url("/gy/" + hexName) + " over http: cancelled"));
}

TEST_F(WebCheckTest, ALocalVersionFileIsOnlyReplacedByOneNamingTheFirmwareJustSaved)
{
    WriteFile(Local(kVersionFile), "1 2 5 gy_1_2_5.hex\n");
    ServeFile(kVersionFile, BodyRoute("1 2 7 gy_1_2_7.hex\n"));
    ServeFile("gy_1_2_7.hex", BodyRoute(HexTextOf(TestImage(3))));
    const struct {
        const char* label;
        WebRoute secondVersionFile;
    } cases[] = {
        {"changed on the server meanwhile", BodyRoute("1 2 8 gy_1_2_8.hex\n")},
        {"gone from the server meanwhile", BodyRoute("Not Found", Behaviour::Answer, 404)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_reporter = RecordingReporter();
        m_reporter.answerYes = true;
        // The swap happens when the firmware transfer begins, after the first fetch of the version
        // file and before the second. The hook refers to the current row by reference, which holds
        // because it is only called during the run below.
        m_reporter.beforeTransfer = [&](const std::string& name) {
            if (name == "gy_1_2_7.hex")
                ServeFile(kVersionFile, c.secondVersionFile);
        };

        EXPECT_EQ(Run(), WebCheckOutcome::VersionFileFailed);

        const auto files = Files();
        // The local version stays at 1.2.5 although the new firmware was saved, so a later check
        // still finds the server's version newer and asks again.
        EXPECT_EQ(files.at(Local(kVersionFile)), "1 2 5 gy_1_2_5.hex\n");
        EXPECT_EQ(files.at(Local("gy_1_2_7.hex")), HexTextOf(TestImage(3)));
        // In the second row the firmware file of the first is already there and is saved again
        // under the same name, so the count stays at two.
        EXPECT_EQ(files.size(), 2u);
        EXPECT_TRUE(m_reporter.Logged("Error downloading/saving new version file"));
        EXPECT_EQ(m_reporter.versionFileReplaced, 0);
        // Puts the first version file back, because the next row has to start with the server
        // naming 1.2.7.
        ServeFile(kVersionFile, BodyRoute("1 2 7 gy_1_2_7.hex\n"));
    }
}

// Needs no server: the results are built by hand, and only the wording made from them is checked.
TEST(TransferLineTest, NamesTheSchemeAndWhereARedirectLed)
{
    const auto result = [](WebError error, std::string scheme, std::string finalUrl, std::string message) {
        WebResult made;
        made.error = error;
        made.scheme = std::move(scheme);
        made.finalUrl = std::move(finalUrl);
        made.message = std::move(message);
        return made;
    };
    const std::string asked = "http://a.example/gy/v.txt";
    const struct {
        WebResult result;
        std::string line;
    } cases[] = {
        {result(WebError::None, "http", asked, ""), "Fetched over http: " + asked},
        {result(WebError::None, "https", "https://b.example/v.txt", ""),
         "Fetched over https: " + asked + " (redirected to https://b.example/v.txt)"},
        {result(WebError::BadUrl, "https", "http://b.example/v.txt", "the server redirected to an insecure address (http)"),
         "Could not fetch " + asked + " (redirected to http://b.example/v.txt) over https: "
         "the server redirected to an insecure address (http)"},
        {result(WebError::BadUrl, "", "", "not an http or https address: x"),
         "Could not fetch " + asked + ": not an http or https address: x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferLine(c.result, asked), c.line);
}

} // namespace
