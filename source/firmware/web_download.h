// Transfers from the update server over http and https, with libcurl.
//
// A transfer runs inside the call, on the caller's thread, and hands control
// back to a TransferProgress about ten times a second, so that a window can
// keep its progress dialog alive and let the user cancel. It gives up by
// itself when the connection cannot be made within the connect timeout, or
// when no byte of the body arrives for the stall timeout.
//
// Certificates of https servers are verified against the system's CA store,
// the host name included. Redirects are followed (at most five), never from
// https down to http. Only http and https URLs are accepted.
//
// Error contract: nothing throws and nothing is shown here. Every call returns
// a WebResult that is true only when the whole body arrived with a 2xx status;
// otherwise it says why, with a one-line message for the log, and the caller
// reports it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The firmware files are a few ten kilobytes, so a healthy server sends them
// within seconds. Fifteen seconds leave room for a slow name lookup and TLS
// handshake on a poor mobile link; thirty seconds without a single byte mean
// the server or the route is gone, while a slow but moving transfer is never
// cut off (the user can still cancel it).
constexpr std::chrono::milliseconds kConnectTimeout{15000};
constexpr std::chrono::milliseconds kStallTimeout{30000};

// The server's version file is read into memory; a real one is a line of a few
// dozen bytes, so anything beyond this is not a version file.
constexpr std::size_t kMaxVersionFileBytes = 64 * 1024;
// A firmware file is tens of kilobytes; a download to a file stops here.
constexpr std::size_t kMaxDownloadFileBytes = 1024 * 1024;

class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // Called while the transfer runs, also while nothing arrives, with the body
    // bytes received so far and the size the server announced (0 when it
    // announced none). Returning false cancels the transfer.
    virtual bool Update(std::uint64_t received, std::uint64_t total) = 0;
};

enum class WebError {
    None,
    BadUrl,       // not an http or https URL with a host
    Connect,      // no connection within the connect timeout, or the name is unknown
    Certificate,  // the server's certificate did not verify
    HttpStatus,   // the server answered with a status other than 2xx
    Stalled,      // no body byte for the stall timeout
    Cancelled,    // TransferProgress::Update returned false
    TooLarge,     // the body exceeded what the call accepts
    LocalFile,    // the local file could not be created, written or renamed
    Refused,      // the whole body arrived, but the caller's DownloadCheck refused it
    Unsafe,       // libcurl refused an option the transfer's safety rests on; nothing was sent
    Transfer,     // anything else: the connection broke, the body ended early, ...
};

struct WebResult {
    WebError error = WebError::None;
    long httpStatus = 0;   // the last status code received, 0 when none arrived
    std::string scheme;    // "http" or "https": how the last request went out (after
                           // redirects), else the URL's; empty for a bad URL
    std::string message;   // why it failed, one line for the log; empty on success
    std::string finalUrl;  // the address last asked for, after redirects; empty
                           // when no request went out

    explicit operator bool() const { return error == WebError::None; }
};

struct WebOptions {
    std::chrono::milliseconds connectTimeout = kConnectTimeout;
    std::chrono::milliseconds stallTimeout = kStallTimeout;
    TransferProgress* progress = nullptr;
    // A CA bundle trusted instead of the system's store. The editor never sets
    // it; tests point it at a certificate authority made at test time.
    std::string caFile;
};

// Looks at a completely downloaded file before it replaces the local one:
// gets the temporary file's path and answers an empty text to let it replace
// the local file, or one line saying why it is refused.
using DownloadCheck = std::function<std::string(const std::string& temporaryPath)>;

// Fetches `url` into the file `localPath`. The body goes to a temporary file
// in the same folder, which replaces `localPath` only when the transfer
// completed with a 2xx status and `check` (when given) accepted it. On any
// failure, refusal or cancel an existing file at `localPath` is left as it
// was and the temporary file is removed.
WebResult DownloadUrlToFile(const std::string& url, const std::string& localPath,
                            const WebOptions& options = {}, const DownloadCheck& check = {});

// Fetches `url` into `text`, at most kMaxVersionFileBytes (TooLarge beyond).
// `text` is empty on failure.
WebResult FetchUrlText(const std::string& url, std::string& text, const WebOptions& options = {});

// A transfer that was killed (the program ended by a signal, the machine
// turned off) leaves its temporary file behind. Removes such files of ours
// (regular files named as DownloadUrlToFile names them) from `folder`; other
// files and links stay. Call it only while no transfer into `folder` runs.
// Returns how many were removed; a folder that cannot be read gives 0.
int RemoveStaleTemporaryFiles(const std::string& folder);
