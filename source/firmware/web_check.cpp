#include "web_check.h"

#include "boot_loader_sequence.h"
#include "web_update.h"

#include <cstdio>

const char* const kServerFileErrorText =
    "There was an error downloading the firmware file\n Please check your internet connection and try again.";

namespace {

const char* const kServerFileCaption = "Firmware Update message!";
const char* const kQuestionCaption = "Firmware Update Message";
const char* const kNewerQuestion = "A newer firmware file was found on the server, do you want to download it";
const char* const kLatestQuestion = "You already have the latest version. Download from server anyway?";

std::string VersionLine(const char* side, const FirmwareVersionInfo& info)
{
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%s: %d.%d.%d [", side, info.first, info.second, info.third);
    return numbers + info.hexFileName + "]";
}

std::string ProblemText(const HexFileProblem& problem)
{
    if (problem.line <= 0)
        return problem.reason;
    return "line " + std::to_string(problem.line) + ": " + problem.reason;
}

// One run of the check, with the settings, reporter and link it works with.
class WebCheck {
public:
    WebCheck(const WebCheckSettings& settings, WebCheckReporter& reporter, UsbLink* link)
        : m_settings(settings), m_reporter(reporter), m_link(link)
    {
    }

    WebCheckOutcome Run();

private:
    WebOptions ShowingProgress(TransferProgress* progress) const;
    WebCheckOutcome ServerFileUnusable(const std::string& why);
    bool DownloadFirmware(const std::string& name, FirmwareImage& image);
    void HandToLink(const FirmwareImage& image);
    bool DownloadVersionFile(const FirmwareVersionInfo& server);
    void LogTransfer(const WebResult& result, const std::string& url);

    std::string VersionFileUrl() const { return m_settings.baseUrl + m_settings.versionFileName; }
    std::string LocalPath(const std::string& name) const { return m_settings.localFolder + "/" + name; }

    const WebCheckSettings& m_settings;
    WebCheckReporter& m_reporter;
    UsbLink* m_link;
};

// The editor runs once per user and no transfer of this check runs yet, so a
// temporary file in the folder is one an earlier, interrupted run left.
WebCheckOutcome WebCheck::Run()
{
    RemoveStaleTemporaryFiles(m_settings.localFolder);
    std::string text;
    WebResult fetched;
    {
        const std::unique_ptr<TransferProgress> progress = m_reporter.ShowTransfer(m_settings.versionFileName);
        fetched = FetchUrlText(VersionFileUrl(), text, ShowingProgress(progress.get()));
    }
    const std::string fetchLine = TransferLine(fetched, VersionFileUrl());
    if (fetched.error == WebError::Cancelled) {
        m_reporter.Log(fetchLine);
        return WebCheckOutcome::Cancelled;
    }
    if (!fetched)
        return ServerFileUnusable(fetchLine);
    const std::optional<FirmwareVersionInfo> server = ParseVersionText(text);
    if (!server)
        return ServerFileUnusable(fetchLine +
                                  "\nThe server's version file does not hold three numbers and a file name");
    if (!IsPlainFileName(server->hexFileName))
        return ServerFileUnusable(fetchLine +
                                  "\nThe server's version file names a file outside the firmware folder: " +
                                  server->hexFileName);
    // Checked before anything is downloaded: a version file whose local copy
    // cannot be read back would have every later check fetch the same firmware.
    if (!(ParseAsLocalVersionFile(text) == server))
        return ServerFileUnusable(fetchLine + "\nThe server's version file is longer than the " +
                                  std::to_string(kVersionFileReadLimit) +
                                  " bytes read back from its local copy, which then could not name its firmware: " +
                                  server->hexFileName);
    m_reporter.Log(fetchLine);
    m_reporter.Log(VersionLine("Remote", *server));

    FirmwareVersionInfo local;
    if (ReadLocalVersionFile(LocalPath(m_settings.versionFileName), local))
        m_reporter.Log(VersionLine("Local", local));
    else
        m_reporter.Log("Error reading local firmware file");
    if (!m_reporter.Ask(IsNewerVersion(*server, local) ? kNewerQuestion : kLatestQuestion, kQuestionCaption))
        return WebCheckOutcome::NotWanted;

    FirmwareImage image;
    if (!DownloadFirmware(server->hexFileName, image))
        return WebCheckOutcome::FirmwareFailed;
    m_reporter.Log("New firmware successfully downloaded!");
    HandToLink(image);

    if (!DownloadVersionFile(*server))
        return WebCheckOutcome::VersionFileFailed;
    m_reporter.Log("New version file successfully downloaded!");
    m_reporter.VersionFileReplaced();
    return WebCheckOutcome::Updated;
}

WebOptions WebCheck::ShowingProgress(TransferProgress* progress) const
{
    WebOptions options = m_settings.options;
    options.progress = progress;
    return options;
}

// The box says why below its own text, so the user gets the whole story in
// one box rather than a log box on top of it.
WebCheckOutcome WebCheck::ServerFileUnusable(const std::string& why)
{
    m_reporter.Message(std::string(kServerFileErrorText) + "\n\n" + why, kServerFileCaption);
    return WebCheckOutcome::ServerFileUnusable;
}

// The file is checked while it is still the temporary file, so a damaged
// download never replaces a good local file and never reaches the link.
bool WebCheck::DownloadFirmware(const std::string& name, FirmwareImage& image)
{
    const std::string url = m_settings.baseUrl + UrlPathPart(name);
    const DownloadCheck check = [&image](const std::string& temporaryPath) {
        HexFileProblem problem;
        if (LoadFirmwareFile(temporaryPath, image, problem))
            return std::string();
        return "the firmware file is damaged, " + ProblemText(problem);
    };
    WebResult result;
    {
        const std::unique_ptr<TransferProgress> progress = m_reporter.ShowTransfer(name);
        result = DownloadUrlToFile(url, LocalPath(name), ShowingProgress(progress.get()), check);
    }
    if (!result)
        m_reporter.Log("Error downloading/saving new firmware file");
    LogTransfer(result, url);
    return static_cast<bool>(result);
}

// The link sends the image once something drives it: the main window's link
// window after the update dialog has closed, unless a flash replaces it first.
void WebCheck::HandToLink(const FirmwareImage& image)
{
    if (!m_link)
        return;
    m_link->SetDownloadFile(image);
    m_link->SetDownloadFileId(BootLoaderSequence::kFirmwareFileId);
    m_link->StartDownload(true);
    m_reporter.Log("Downloading firmware to pedal...");
}

// Fetched again so the local copy is the server's file; it must name exactly
// the firmware just saved, else the folder would point at a file it lacks.
bool WebCheck::DownloadVersionFile(const FirmwareVersionInfo& server)
{
    const DownloadCheck check = [&server](const std::string& temporaryPath) {
        FirmwareVersionInfo saved;
        if (ReadLocalVersionFile(temporaryPath, saved) && saved == server)
            return std::string();
        return std::string("the version file no longer names the firmware just downloaded");
    };
    WebResult result;
    {
        const std::unique_ptr<TransferProgress> progress = m_reporter.ShowTransfer(m_settings.versionFileName);
        result = DownloadUrlToFile(VersionFileUrl(), LocalPath(m_settings.versionFileName),
                                   ShowingProgress(progress.get()), check);
    }
    if (!result)
        m_reporter.Log("Error downloading/saving new version file");
    LogTransfer(result, VersionFileUrl());
    return static_cast<bool>(result);
}

void WebCheck::LogTransfer(const WebResult& result, const std::string& url)
{
    m_reporter.Log(TransferLine(result, url));
}

} // namespace

// Says which scheme carried the transfer, so a user can see that an http
// update server was not encrypted, and where a redirect led.
std::string TransferLine(const WebResult& result, const std::string& url)
{
    const std::string over = result.scheme.empty() ? "" : " over " + result.scheme;
    const bool redirected = !result.finalUrl.empty() && result.finalUrl != url;
    const std::string where = redirected ? url + " (redirected to " + result.finalUrl + ")" : url;
    if (result)
        return "Fetched" + over + ": " + where;
    return "Could not fetch " + where + over + ": " + result.message;
}

WebCheckOutcome RunWebCheck(const WebCheckSettings& settings, WebCheckReporter& reporter, UsbLink* link)
{
    return WebCheck(settings, reporter, link).Run();
}
