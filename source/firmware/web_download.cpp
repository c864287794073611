#include "web_download.h"

#include "curl_library.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for network activity lasts before the progress object and
// the stall timer get their turn.
constexpr int kPollMilliseconds = 100;
constexpr long kMaxRedirects = 5;
// A transfer's temporary file is its target's name, this suffix and the six
// characters mkstemp chose.
const char* const kTemporarySuffix = ".part";
constexpr std::size_t kTemporaryUniqueLength = 6;

bool IsTemporaryFileName(const std::string& name)
{
    const std::size_t suffix = name.rfind(kTemporarySuffix);
    if (suffix == std::string::npos || suffix == 0)
        return false;
    const std::string unique = name.substr(suffix + std::string(kTemporarySuffix).size());
    return unique.size() == kTemporaryUniqueLength &&
           std::all_of(unique.begin(), unique.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The entry points return early when libcurl could not be loaded, so
// everything they call takes it as loaded.
const CurlFunctions& Curl()
{
    std::string ignored;
    return *LoadedCurl(ignored);
}

struct EasyDeleter {
    void operator()(CURL* easy) const { Curl().easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { Curl().multi_cleanup(multi); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { Curl().url_cleanup(url); }
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "http" or "https" for a URL of one of them with a host; empty otherwise.
std::string CheckedScheme(const std::string& url)
{
    std::unique_ptr<CURLU, UrlDeleter> parsed(Curl().url());
    if (!parsed || Curl().url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    char* scheme = nullptr;
    char* host = nullptr;
    std::string result;
    if (Curl().url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        Curl().url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && *host) {
        result = Lower(scheme);
        if (result != "http" && result != "https")
            result.clear();
    }
    Curl().free(scheme);
    Curl().free(host);
    return result;
}

// Where the body of a transfer goes. Write returns false when it cannot take
// the bytes, which aborts the transfer with the sink's own error.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual bool Write(const char* data, std::size_t size) = 0;
    virtual WebError RefusalError() const = 0;
    virtual std::string RefusalMessage() const = 0;
};

class TextSink : public BodySink {
public:
    explicit TextSink(std::string& text) : m_text(text) {}

    bool Write(const char* data, std::size_t size) override
    {
        if (m_text.size() + size > kMaxVersionFileBytes)
            return false;
        m_text.append(data, size);
        return true;
    }
    WebError RefusalError() const override { return WebError::TooLarge; }
    std::string RefusalMessage() const override { return "the answer is too large"; }

private:
    std::string& m_text;
};

// A temporary file beside the target, completed by Close and renamed over the
// target by Keep; removed when it was not kept.
class TemporaryFileSink : public BodySink {
public:
    explicit TemporaryFileSink(const std::string& target) : m_target(target)
    {
        std::string pattern = target + kTemporarySuffix + "XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            return;
        m_path = pattern;
        // mkstemp makes the file private; give it the permissions a file
        // created the ordinary way would have.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        m_file = fdopen(fd, "wb");
        if (!m_file)
            close(fd);
    }

    ~TemporaryFileSink() override
    {
        if (m_file)
            std::fclose(m_file);
        if (!m_path.empty())
            std::remove(m_path.c_str());
    }

    bool IsOpen() const { return m_file != nullptr; }

    // An endless or huge answer stops at the cap instead of filling the disk.
    bool Write(const char* data, std::size_t size) override
    {
        m_tooLarge = m_written + size > kMaxDownloadFileBytes;
        if (m_tooLarge)
            return false;
        m_written += size;
        return std::fwrite(data, 1, size, m_file) == size;
    }
    WebError RefusalError() const override { return m_tooLarge ? WebError::TooLarge : WebError::LocalFile; }
    std::string RefusalMessage() const override
    {
        return m_tooLarge ? "the file is larger than " + std::to_string(kMaxDownloadFileBytes / 1024) +
                                " KiB, far more than a firmware"
                          : "cannot write " + m_path;
    }

    const std::string& Path() const { return m_path; }

    // Everything written reaches the disk before the file may replace the target.
    bool Close()
    {
        const bool written = std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        return written && closed;
    }

    bool Keep()
    {
        if (std::rename(m_path.c_str(), m_target.c_str()) != 0)
            return false;
        m_path.clear();
        return true;
    }

private:
    std::string m_target;
    std::string m_path;
    std::FILE* m_file = nullptr;
    std::size_t m_written = 0;
    bool m_tooLarge = false;
};

struct BodyState {
    BodySink& sink;
    std::uint64_t received = 0;
    bool refused = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* state = static_cast<BodyState*>(user);
    const std::size_t bytes = size * count;
    if (!state->sink.Write(data, bytes)) {
        state->refused = true;
        return 0;
    }
    state->received += bytes;
    return bytes;
}

WebResult Failure(WebError error, std::string message, std::string scheme = {})
{
    WebResult result;
    result.error = error;
    result.message = std::move(message);
    result.scheme = std::move(scheme);
    return result;
}

// The options the transfer's safety rests on: only http and https, never
// down from https to http, a bounded number of redirects, and certificates
// checked with the host name. A libcurl that refuses one of them (too old, or
// built without it) must not go on without it; the first refused option is
// named in `refused`.
bool ConfigureSafety(CURL* easy, const std::string& scheme, const WebOptions& options, std::string& refused)
{
    const auto set = [&](const char* name, CURLcode code) {
        if (code != CURLE_OK && refused.empty())
            refused = std::string(name) + " (" + Curl().easy_strerror(code) + ")";
    };
    set("CURLOPT_PROTOCOLS_STR", Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    // A redirect may move an http request to https, never the other way.
    set("CURLOPT_REDIR_PROTOCOLS_STR", Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                                                        scheme == "https" ? "https" : "http,https"));
    set("CURLOPT_MAXREDIRS", Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects));
    set("CURLOPT_SSL_VERIFYPEER", Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set("CURLOPT_SSL_VERIFYHOST", Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!options.caFile.empty())
        set("CURLOPT_CAINFO", Curl().easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str()));
    return refused.empty();
}

// The options the transfer needs to run at all; a refusal here shows as the
// transfer's own failure.
void ConfigureTransfer(CURL* easy, const std::string& url, const WebOptions& options, BodyState& body,
                       char* errorText)
{
    Curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connectTimeout.count()));
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, "gyusb-editor");
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
}

std::uint64_t AnnouncedSize(CURL* easy)
{
    curl_off_t size = -1;
    Curl().easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

// curl's result of a finished transfer.
std::optional<CURLcode> FinishedResult(CURLM* multi)
{
    std::optional<CURLcode> result;
    int left = 0;
    while (CURLMsg* message = Curl().multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    return result;
}

// Runs the transfer until curl is done, the body stalls or the progress
// object cancels. Returns curl's result; when this loop stopped the transfer
// itself, nothing, with `stopped` saying why.
std::optional<CURLcode> RunTransfer(CURL* easy, const WebOptions& options, const BodyState& body,
                                    WebResult& stopped)
{
    std::unique_ptr<CURLM, MultiDeleter> multi(Curl().multi_init());
    if (!multi || Curl().multi_add_handle(multi.get(), easy) != CURLM_OK) {
        stopped = Failure(WebError::Transfer, "the network library could not start");
        return std::nullopt;
    }
    std::optional<CURLcode> result;
    std::uint64_t lastReceived = 0;
    Clock::time_point lastByte = Clock::now();
    for (;;) {
        int running = 0;
        if (Curl().multi_perform(multi.get(), &running) != CURLM_OK) {
            stopped = Failure(WebError::Transfer, "the network library failed");
            break;
        }
        if (!running) {
            result = FinishedResult(multi.get());
            break;
        }
        if (body.received != lastReceived) {
            lastReceived = body.received;
            lastByte = Clock::now();
        } else if (Clock::now() - lastByte >= options.stallTimeout) {
            stopped = Failure(WebError::Stalled, "the server sent nothing for too long");
            break;
        }
        if (options.progress && !options.progress->Update(body.received, AnnouncedSize(easy))) {
            stopped = Failure(WebError::Cancelled, "cancelled");
            break;
        }
        Curl().multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
    }
    Curl().multi_remove_handle(multi.get(), easy);
    return result;
}

WebError ErrorOfCurl(CURLcode code, const BodyState& body)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return WebError::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
        return WebError::Certificate;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return WebError::BadUrl;
    case CURLE_WRITE_ERROR:
        return body.refused ? body.sink.RefusalError() : WebError::Transfer;
    default:
        return WebError::Transfer;
    }
}

// The URL was checked to be http or https, so an unsupported protocol can
// only be where a redirect pointed: https down to http, or another scheme.
std::string RedirectRefusal(CURL* easy, const std::string& finalUrl)
{
    const char* target = nullptr;
    Curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
    std::unique_ptr<CURLU, UrlDeleter> parsed(Curl().url());
    char* scheme = nullptr;
    std::string name = "unknown";
    if (parsed && Curl().url_set(parsed.get(), CURLUPART_URL, target ? target : finalUrl.c_str(), 0) == CURLUE_OK &&
        Curl().url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
        name = Lower(scheme);
    Curl().free(scheme);
    if (name == "http")
        return "the server redirected to an insecure address (http)";
    return "the server redirected to an address of another kind (" + name + ")";
}

// A transfer of an http or https `url` whose scheme CheckedScheme gave.
WebResult Transfer(const std::string& url, const std::string& scheme, BodySink& sink,
                   const WebOptions& options)
{
    // Declared before the handle, which may write into it until it is gone.
    char errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, EasyDeleter> easy(Curl().easy_init());
    if (!easy)
        return Failure(WebError::Transfer, "the network library could not start", scheme);
    std::string refused;
    if (!ConfigureSafety(easy.get(), scheme, options, refused))
        return Failure(WebError::Unsafe, "the network library refused the safety option " + refused, scheme);
    BodyState body{sink};
    ConfigureTransfer(easy.get(), url, options, body, errorText);

    WebResult result;
    const std::optional<CURLcode> code = RunTransfer(easy.get(), options, body, result);

    Curl().easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.httpStatus);
    const char* used = nullptr;
    Curl().easy_getinfo(easy.get(), CURLINFO_SCHEME, &used);
    result.scheme = used ? Lower(used) : scheme;
    const char* last = nullptr;
    Curl().easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &last);
    result.finalUrl = last ? last : url;
    if (!code)
        return result;
    if (*code != CURLE_OK) {
        result.error = ErrorOfCurl(*code, body);
        if (body.refused)
            result.message = sink.RefusalMessage();
        else if (*code == CURLE_UNSUPPORTED_PROTOCOL)
            result.message = RedirectRefusal(easy.get(), result.finalUrl);
        else
            result.message = *errorText ? errorText : Curl().easy_strerror(*code);
    } else if (result.httpStatus < 200 || result.httpStatus > 299) {
        result.error = WebError::HttpStatus;
        result.message = "the server answered with status " + std::to_string(result.httpStatus);
    }
    return result;
}

WebResult BadUrl(const std::string& url)
{
    return Failure(WebError::BadUrl, "not an http or https address: " + url);
}

// A failure when libcurl cannot be loaded, nothing when it is there.
std::optional<WebResult> MissingLibrary()
{
    std::string why;
    if (LoadedCurl(why))
        return std::nullopt;
    return Failure(WebError::Transfer, "the network library could not be loaded: " + why);
}

} // namespace

WebResult DownloadUrlToFile(const std::string& url, const std::string& localPath,
                            const WebOptions& options, const DownloadCheck& check)
{
    if (std::optional<WebResult> missing = MissingLibrary())
        return *missing;
    const std::string scheme = CheckedScheme(url);
    if (scheme.empty())
        return BadUrl(url);
    TemporaryFileSink file(localPath);
    if (!file.IsOpen())
        return Failure(WebError::LocalFile, "cannot create a file beside " + localPath, scheme);
    WebResult result = Transfer(url, scheme, file, options);
    if (!result)
        return result;
    const bool written = file.Close();
    std::string refusal;
    if (written && check)
        refusal = check(file.Path());
    if (!refusal.empty()) {
        result.error = WebError::Refused;
        result.message = std::move(refusal);
    } else if (!written || !file.Keep()) {
        result.error = WebError::LocalFile;
        result.message = "cannot write " + localPath;
    }
    return result;
}

WebResult FetchUrlText(const std::string& url, std::string& text, const WebOptions& options)
{
    text.clear();
    if (std::optional<WebResult> missing = MissingLibrary())
        return *missing;
    const std::string scheme = CheckedScheme(url);
    if (scheme.empty())
        return BadUrl(url);
    TextSink sink(text);
    WebResult result = Transfer(url, scheme, sink, options);
    if (!result)
        text.clear();
    return result;
}

int RemoveStaleTemporaryFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return 0;
    int removed = 0;
    for (const fs::directory_entry& entry : entries) {
        if (!IsTemporaryFileName(entry.path().filename().string()) || !entry.is_regular_file(error) ||
            entry.is_symlink(error))
            continue;
        removed += fs::remove(entry.path(), error) ? 1 : 0;
    }
    return removed;
}
