// Downloads against a web server that the test runs on 127.0.0.1, plain and
// with a certificate made at test time, which fails on purpose where asked.
#include "test_web_server.h"
#include "web_download.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Behaviour = WebRoute::Behaviour;

// The length is spelled out because the text holds a zero byte: built from the pointer alone, the
// string would end after the 17 letters and spaces of "good old firmware". With the three escaped
// bytes that makes 20, and the 21st is the literal's own closing zero. Whoever changes the text
// must change the count with it, since a larger count would read beyond the literal.
const std::string kOldFile = std::string("good old firmware\0\x01\xFF", 21);

// Bytes of every value, long enough to need many reads.
std::string FirmwareBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    // As 7 is odd, 256 bytes in a row take every value once. The k / 256 term shifts each further
    // block by one, so byte 0 is 0 but byte 256 is (1792 + 1) & 0xFF = 1, and a block that is lost
    // or swapped with its neighbour shows up in a comparison. The pattern starts again after 65536
    // bytes.
    for (std::size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<char>((k * 7 + k / 256) & 0xFF);
    return bytes;
}

// Sets no body, only the status and the target. The location is a full URL in the callers, which
// lets a redirect lead to another server or another scheme.
WebRoute Redirect(const std::string& location)
{
    WebRoute route;
    route.status = 302;
    route.location = location;
    return route;
}

// Notes what it was shown and cancels once `cancelAt` bytes have arrived.
class CancellingProgress : public TransferProgress {
public:
    explicit CancellingProgress(std::uint64_t cancelAt) : m_cancelAt(cancelAt) {}

    // Returning true lets the transfer go on and false cancels it. Reaching the limit exactly is
    // enough: with cancelAt at 5000, 4999 bytes go on and 5000 cancel. The numbers are noted
    // before the answer is given, so the cancelling call is recorded as well.
    bool Update(std::uint64_t received, std::uint64_t total) override
    {
        ++calls;
        lastReceived = received;
        lastTotal = total;
        return received < m_cancelAt;
    }

    int calls = 0;
    std::uint64_t lastReceived = 0;
    std::uint64_t lastTotal = 0;

private:
    std::uint64_t m_cancelAt;
};

// A port on 127.0.0.1 whose listening socket never accepts and whose queue
// is full, so that a further connection attempt is never answered.
class UnansweredPort {
public:
    UnansweredPort()
    {
        // The address asks for port 0, so the kernel picks a free one, and getsockname then reads
        // back which it was. That call has to follow bind. If any step fails the constructor
        // returns early, leaving m_port at 0 and the queued descriptors at -1.
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 0) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        for (int& client : m_queued) {
            // Non-blocking, because a connect that finds the queue full would otherwise hang the
            // constructor itself. The result of connect is not looked at: an attempt still in
            // progress is the expected outcome here.
            client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(client, reinterpret_cast<sockaddr*>(&address), length);
        }
    }
    ~UnansweredPort()
    {
        // The clients stay open until this point, since they are what keeps the queue full while a
        // test runs.
        for (int client : m_queued)
            close(client);
        close(m_listener);
    }
    // The object owns its descriptors, and a copy would close them a second time.
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    int m_listener = -1;
    int m_port = 0;
    int m_queued[3] = {-1, -1, -1};
};

class WebDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test server is local: a proxy of the machine must not be asked.
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. The folder name is taken from it only after the call has
        // succeeded.
        char pattern[] = "/tmp/gy_download_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        ASSERT_TRUE(m_server.Listening());
        m_options.connectTimeout = std::chrono::milliseconds(3000);
        // Short, because a test that lets a transfer stall has to wait this long for it to end.
        // Tests that need another limit overwrite it in their own fixture object, which no other
        // test shares.
        m_options.stallTimeout = std::chrono::milliseconds(1000);
    }

    void TearDown() override { fs::remove_all(m_folder); }

    std::string Local(const std::string& name) const { return m_folder + "/" + name; }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        // The stream is a temporary that is destroyed at the end of the statement, so the bytes
        // are flushed and the file closed before the function returns. An existing file is cut to
        // nothing first but keeps its permissions.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A file that is missing or cannot be opened gives an empty string, just as an empty file
    // does. Tests that need to tell these apart also look at FolderEntries.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // A set, because the directory is walked in no fixed order. Comparing the whole set reveals a
    // leftover temporary file whatever its name is.
    std::set<std::string> FolderEntries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string m_folder;
    TestWebServer m_server;
    WebOptions m_options;
};

// The saved file has the permissions a file made the ordinary way gets,
// not the private ones of the temporary file it was written as.
TEST_F(WebDownloadTest, ASuccessfulDownloadReplacesTheFileAndLeavesNothingElse)
{
    const std::string firmware = FirmwareBytes(300 * 1024);
    m_server.Serve("/gyusb_fw.hex", BodyRoute(firmware));
    m_server.Serve("/moved.hex", Redirect(m_server.Url("/gyusb_fw.hex")));
    const struct {
        const char* path;
        mode_t umask;
        fs::perms perms;
    } cases[] = {
        {"/gyusb_fw.hex", 022, fs::perms(0644)},
        {"/moved.hex", 027, fs::perms(0640)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        WriteFile(Local("gyusb_fw.hex"), kOldFile);
        // The mask belongs to the whole process, so the old one is kept and put back before the
        // first ASSERT, which would leave the function on failure. A new file asks for 0666: mask
        // 022 leaves 0644 and mask 027 leaves 0640. In the second round the old file still has
        // 0644 from the first, so 0640 can only come from the mask.
        const mode_t previousMask = umask(c.umask);

        const WebResult result =
            DownloadUrlToFile(m_server.Url(c.path), Local("gyusb_fw.hex"), m_options);

        umask(previousMask);
        ASSERT_TRUE(result) << result.message;
        // Holds for the redirected case too: the status reported is that of the last answer, not
        // the 302 on the way.
        EXPECT_EQ(result.httpStatus, 200);
        EXPECT_EQ(result.scheme, "http");
        // Compared inside EXPECT_TRUE so that a failure does not print hundreds of kilobytes of
        // binary data.
        EXPECT_TRUE(ReadFile(Local("gyusb_fw.hex")) == firmware);
        EXPECT_EQ(FolderEntries(), std::set<std::string>{"gyusb_fw.hex"});
        EXPECT_EQ(fs::status(Local("gyusb_fw.hex")).permissions(), c.perms);
    }
}

// A server that never answers the connection is given up after the connect
// timeout, long before the stall timeout, and is told as a connection failure.
TEST_F(WebDownloadTest, AConnectionNeverAnsweredEndsAtTheConnectTimeout)
{
    const UnansweredPort port;
    WriteFile(Local("gyusb_fw.hex"), kOldFile);
    m_options.connectTimeout = std::chrono::milliseconds(300);
    // Set far above the 30 seconds allowed below, so a transfer that ended by the stall timeout
    // would fail the time check.
    m_options.stallTimeout = std::chrono::milliseconds(60000);
    const auto start = std::chrono::steady_clock::now();

    const WebResult result = DownloadUrlToFile(port.Url("/gyusb_fw.hex"), Local("gyusb_fw.hex"), m_options);

    EXPECT_EQ(result.error, WebError::Connect) << result.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(ReadFile(Local("gyusb_fw.hex")) == kOldFile);
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"gyusb_fw.hex"});
}

TEST_F(WebDownloadTest, AFailedDownloadLeavesTheOldFileByteForByteAndNoTemporaryFile)
{
    const std::string firmware = FirmwareBytes(64 * 1024);
    m_server.Serve("/dropped.hex", BodyRoute(firmware, Behaviour::DropHalfway));
    m_server.Serve("/stalled.hex", BodyRoute(firmware, Behaviour::StallHalfway));
    m_server.Serve("/error.hex", BodyRoute("<html>Internal error</html>", Behaviour::Answer, 500));
    // One byte over the limit, the smallest body that has to be turned down.
    m_server.Serve("/too-large.hex", BodyRoute(std::string(kMaxDownloadFileBytes + 1, ':')));
    m_server.Serve("/redirect-to-missing.hex", Redirect(m_server.Url("/nowhere.hex")));
    // A 302 with no location gives the client nowhere to go, so the redirect itself counts as the
    // final answer and is reported as an HTTP status error.
    m_server.Serve("/redirect-to-nowhere.hex", BodyRoute("moved", Behaviour::Answer, 302));
    std::string closedPort;
    {
        // The server lives only for this block while its URL is kept, which yields an address
        // where nobody listens any more.
        TestWebServer gone;
        closedPort = gone.Url("/gyusb_fw.hex");
    }
    const struct {
        std::string url;
        WebError error;
    } cases[] = {
        {m_server.Url("/missing.hex"), WebError::HttpStatus},
        {m_server.Url("/error.hex"), WebError::HttpStatus},
        {m_server.Url("/redirect-to-missing.hex"), WebError::HttpStatus},
        {m_server.Url("/redirect-to-nowhere.hex"), WebError::HttpStatus},
        {m_server.Url("/dropped.hex"), WebError::Transfer},
        {m_server.Url("/stalled.hex"), WebError::Stalled},
        {m_server.Url("/too-large.hex"), WebError::TooLarge},
        {closedPort, WebError::Connect},
        {"ftp://127.0.0.1/gyusb_fw.hex", WebError::BadUrl},
        {"file:///etc/hostname", WebError::BadUrl},
        {"http://", WebError::BadUrl},
        {"gyusb_fw.hex", WebError::BadUrl},
    };
    // Each of the twelve failures runs twice. Without an old file the folder must stay empty,
    // which shows that a failure does not create the target either.
    for (const bool oldFileExists : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.url + (oldFileExists ? " over an old file" : " with no old file"));
            fs::remove(Local("gyusb_fw.hex"));
            if (oldFileExists)
                WriteFile(Local("gyusb_fw.hex"), kOldFile);

            const WebResult result = DownloadUrlToFile(c.url, Local("gyusb_fw.hex"), m_options);

            EXPECT_FALSE(result);
            EXPECT_EQ(result.error, c.error) << result.message;
            EXPECT_FALSE(result.message.empty());
            if (oldFileExists) {
                EXPECT_TRUE(ReadFile(Local("gyusb_fw.hex")) == kOldFile);
                EXPECT_EQ(FolderEntries(), std::set<std::string>{"gyusb_fw.hex"});
            } else {
                EXPECT_TRUE(FolderEntries().empty());
            }
        }
    }
}

TEST_F(WebDownloadTest, TheProgressObjectSeesTheTransferAndCanCancelIt)
{
    const std::string firmware = FirmwareBytes(10000);
    m_server.Serve("/stalled.hex", BodyRoute(firmware, Behaviour::StallHalfway));
    WriteFile(Local("gyusb_fw.hex"), kOldFile);
    // The cancel comes long before the stall timeout would end the transfer.
    m_options.stallTimeout = std::chrono::milliseconds(60000);
    // The limit is 5000 of 10000 bytes, the point at which the server stops sending, so the cancel
    // falls on the last data to arrive. The full 10000 is still expected as the total. The number
    // of calls is checked only as at least one, because the data may come in any number of pieces.
    CancellingProgress progress(firmware.size() / 2);
    m_options.progress = &progress;

    const WebResult result =
        DownloadUrlToFile(m_server.Url("/stalled.hex"), Local("gyusb_fw.hex"), m_options);

    EXPECT_EQ(result.error, WebError::Cancelled) << result.message;
    EXPECT_GE(progress.calls, 1);
    EXPECT_EQ(progress.lastReceived, firmware.size() / 2);
    EXPECT_EQ(progress.lastTotal, firmware.size());
    EXPECT_TRUE(ReadFile(Local("gyusb_fw.hex")) == kOldFile);
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"gyusb_fw.hex"});
}

TEST_F(WebDownloadTest, TheCallersCheckSeesTheWholeFileBeforeItMayReplaceTheOldOne)
{
    const std::string firmware = FirmwareBytes(50000);
    m_server.Serve("/gyusb_fw.hex", BodyRoute(firmware));
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        WriteFile(Local("gyusb_fw.hex"), kOldFile);
        std::string seen;
        // An empty string accepts the file, and any other text refuses it and becomes the result's
        // message. The check reads the temporary file from within the download, so all 50000 bytes
        // must have been written out to it by then.
        const DownloadCheck check = [&](const std::string& temporaryPath) {
            seen = ReadFile(temporaryPath);
            return accept ? std::string() : std::string("not wanted");
        };

        const WebResult result = DownloadUrlToFile(m_server.Url("/gyusb_fw.hex"), Local("gyusb_fw.hex"), m_options, check);

        EXPECT_TRUE(seen == firmware);
        EXPECT_EQ(result.error, accept ? WebError::None : WebError::Refused);
        EXPECT_EQ(result.message, accept ? "" : "not wanted");
        EXPECT_TRUE(ReadFile(Local("gyusb_fw.hex")) == (accept ? firmware : kOldFile));
        EXPECT_EQ(FolderEntries(), std::set<std::string>{"gyusb_fw.hex"});
    }
}

TEST_F(WebDownloadTest, AFolderThatCannotTakeTheFileFailsBeforeAskingTheServer)
{
    // The route exists, so a request would have been answered and counted. A count of zero
    // therefore shows that the local file is tried first.
    m_server.Serve("/gyusb_fw.hex", BodyRoute("firmware"));

    const WebResult result = DownloadUrlToFile(m_server.Url("/gyusb_fw.hex"),
                                               Local("no such folder/gyusb_fw.hex"), m_options);

    EXPECT_EQ(result.error, WebError::LocalFile);
    EXPECT_EQ(m_server.Requests(), 0);
}

TEST_F(WebDownloadTest, TheVersionFileIsFetchedIntoMemoryUpToItsLimit)
{
    const struct {
        const char* path;
        WebRoute route;
        WebError error;
    } cases[] = {
        {"/gylatest_version.txt", BodyRoute("1 2 7 gyusb_1_2_7.hex\n"), WebError::None},
        {"/at_limit.txt", BodyRoute(std::string(kMaxVersionFileBytes, ' ')), WebError::None},
        {"/over_limit.txt", BodyRoute(std::string(kMaxVersionFileBytes + 1, ' ')), WebError::TooLarge},
        {"/missing.txt", BodyRoute("<html>Not Found</html>", Behaviour::Answer, 404),
         WebError::HttpStatus},
        {"/dropped.txt", BodyRoute("1 2 7 gyusb_1_2_7.hex\n", Behaviour::DropHalfway),
         WebError::Transfer},
    };
    for (const auto& c : cases)
        m_server.Serve(c.path, c.route);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts out filled, so that the comparison below proves a failed fetch empties the text.
        // Neither the old content nor the half received from /dropped.txt may remain.
        std::string text = "left over";

        const WebResult result = FetchUrlText(m_server.Url(c.path), text, m_options);

        EXPECT_EQ(result.error, c.error) << result.message;
        EXPECT_EQ(text, c.error == WebError::None ? c.route.body : "");
    }
}

// https against a certificate authority made for the test: trusted only when
// the test hands it over, as the editor's own transfers trust the system's store.
class SecureDownloadTest : public WebDownloadTest {
protected:
    void SetUp() override
    {
        WebDownloadTest::SetUp();
        ASSERT_TRUE(m_certificates.Made()) << "the openssl program could not make the certificates";
        // Made here and not as a plain member, because the server needs certificates that are
        // already known to have been made.
        m_secure = std::make_unique<TestWebServer>(m_certificates);
        ASSERT_TRUE(m_secure->Listening());
        m_secure->Serve("/gyusb_fw.hex", BodyRoute(m_firmware));
    }

    // Declared before m_secure and therefore destroyed after it, so the certificates outlast the
    // server that was given them.
    TestCertificates m_certificates;
    std::unique_ptr<TestWebServer> m_secure;
    const std::string m_firmware = FirmwareBytes(20000);
};

TEST_F(SecureDownloadTest, AServerWithATrustedCertificateIsDownloadedFromOverHttps)
{
    m_options.caFile = m_certificates.CaFile();
    // The plain server sends the client on to the secure one. This upgrade is allowed, and both
    // addresses must end with the same scheme and final URL.
    m_server.Serve("/upgrade.hex", Redirect(m_secure->Url("/gyusb_fw.hex")));
    for (const std::string& url : {m_secure->Url("/gyusb_fw.hex"), m_server.Url("/upgrade.hex")}) {
        SCOPED_TRACE(url);
        // Without this, the file saved in the first round could make the second one pass.
        fs::remove(Local("gyusb_fw.hex"));

        const WebResult result = DownloadUrlToFile(url, Local("gyusb_fw.hex"), m_options);

        ASSERT_TRUE(result) << result.message;
        EXPECT_EQ(result.scheme, "https");
        EXPECT_EQ(result.finalUrl, m_secure->Url("/gyusb_fw.hex"));
        EXPECT_TRUE(ReadFile(Local("gyusb_fw.hex")) == m_firmware);
    }
}

TEST_F(SecureDownloadTest, AnUntrustedOrMisnamedServerOrADowngradeIsRefused)
{
    m_secure->Serve("/downgrade.hex", Redirect(m_server.Url("/gyusb_fw.hex")));
    // The target of the downgrade really exists, so a client that followed the redirect would get
    // the right bytes. Only the refusal and the request count at the end can tell the difference.
    m_server.Serve("/gyusb_fw.hex", BodyRoute(m_firmware));
    // Same port and same server, reached under another name. The authority is handed over in this
    // case, so the name is the only thing left to object to.
    const std::string misnamed =
        "https://localhost:" + std::to_string(m_secure->Port()) + "/gyusb_fw.hex";
    const struct {
        const char* what;
        std::string url;
        std::string caFile;
        WebError error;
        std::string message;  // empty: libcurl's own words
    } cases[] = {
        {"certificate unknown to the system's store", m_secure->Url("/gyusb_fw.hex"), "",
         WebError::Certificate, ""},
        {"certificate for another host name", misnamed,
         m_certificates.CaFile(), WebError::Certificate, ""},
        {"redirect from https to http", m_secure->Url("/downgrade.hex"), m_certificates.CaFile(),
         WebError::BadUrl, "the server redirected to an insecure address (http)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Local("gyusb_fw.hex"), kOldFile);
        // Assigned in every round, including the empty value, so that no case inherits the
        // authority of the one before.
        m_options.caFile = c.caFile;

        const WebResult result = DownloadUrlToFile(c.url, Local("gyusb_fw.hex"), m_options);

        EXPECT_EQ(result.error, c.error) << result.message;
        if (!c.message.empty()) {
            EXPECT_EQ(result.message, c.message);
        }
        EXPECT_TRUE(ReadFile(Local("gyusb_fw.hex")) == kOldFile);
        EXPECT_EQ(FolderEntries(), std::set<std::string>{"gyusb_fw.hex"});
    }
    // Counted over all the cases: the plain server must not even be contacted, as a refusal after
    // the request would already have sent it in the clear.
    EXPECT_EQ(m_server.Requests(), 0);
}

} // namespace
