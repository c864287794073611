// The web update: the update server's version file is compared with the copy
// in the local firmware folder and, when the user wants it, the firmware file
// it names and then the version file itself are downloaded into that folder,
// and the new image is handed to the receiver link. No window is involved:
// questions, boxes, log lines and transfer progress go to a WebCheckReporter,
// which the update dialog shows and tests record.
//
// Local files change only for a complete, good download: the firmware file
// must be a plain file name, arrive whole with a success status and pass the
// HEX file check before it replaces the local file of that name; the local
// version file is replaced only after that, by a copy that names the same
// firmware. Anything less leaves the local files byte for byte as they were.
//
// Error contract: nothing throws. What went wrong is told to the reporter and
// returned as a WebCheckOutcome.
#pragma once

#include "version_file.h"
#include "web_download.h"

#include <memory>
#include <string>

class UsbLink;

class WebCheckReporter {
public:
    virtual ~WebCheckReporter() = default;
    // One line for the user's log.
    virtual void Log(const std::string& line) = 0;
    // A box the user confirms before the check goes on.
    virtual void Message(const std::string& text, const std::string& caption) = 0;
    // A yes-or-no question; true for yes.
    virtual bool Ask(const std::string& text, const std::string& caption) = 0;
    // Shows the transfer of `fileName` for as long as the result lives; the
    // transfer is cancelled when its Update answers false.
    virtual std::unique_ptr<TransferProgress> ShowTransfer(const std::string& fileName) = 0;
    // The local version file was replaced: what the window shows of it is old.
    virtual void VersionFileReplaced() = 0;
};

struct WebCheckSettings {
    std::string baseUrl;          // the server folder, ending in "/"
    std::string versionFileName;  // on the server and in the local folder
    std::string localFolder;      // the local firmware folder, without a final "/"
    WebOptions options;           // timeouts and trust; the progress is the reporter's
};

enum class WebCheckOutcome {
    ServerFileUnusable,  // the server's version file could not be fetched or used
    Cancelled,           // the user cancelled fetching the server's version file
    NotWanted,           // the user did not ask for the download
    FirmwareFailed,      // the firmware file was not fetched whole or failed its check
    VersionFileFailed,   // the firmware file was kept; the local version file stayed as it was
    Updated,             // both files replaced and the image handed to the link
};

// The message box shown when the server's version file cannot be used.
extern const char* const kServerFileErrorText;

// The log line of one transfer of `url`: how it went, over which scheme, and
// the address a redirect led to.
std::string TransferLine(const WebResult& result, const std::string& url);

// Runs the whole check with the reporter's questions. `link` may be null; the
// image is then only saved.
WebCheckOutcome RunWebCheck(const WebCheckSettings& settings, WebCheckReporter& reporter, UsbLink* link);
