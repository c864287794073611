#include "boot_loader_sequence.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

// Passes the download loop may take beyond the header, the blocks and the end
// report before it gives up on a download that does not finish.
constexpr int kSpareDownloadPasses = 10;
constexpr int kProcessAfterStart = 3;
constexpr int kProcessAfterReset = 3;
constexpr int kBootProgress = 30;
constexpr int kEraseProgress = 60;
constexpr int kFullProgress = 100;

const char* const kNoReceiverText =
    "No receiver is connected: the firmware was not installed.\n"
    "Plug the receiver in and run the update again.";
const char* const kLostText =
    "The receiver stopped answering during the update: the firmware was not installed.\n"
    "Plug the receiver in and run the update again.";
const char* const kSuccessText =
    "You new firmware was successfully downloaded\nPlease close the update window to reconnect";
const char* const kDeclinedText =
    "You new firmware was not installed. \n"
    "Please try again with a known functional version of the firmware.";

std::string Format(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

std::string BadFileText(const std::string& path, const HexFileProblem& problem)
{
    std::string text = "The firmware file cannot be used:\n" + path + "\n";
    if (problem.line > 0)
        text += "Line " + std::to_string(problem.line) + ": ";
    return text + problem.reason + "\n\nNothing was sent to the receiver.";
}

std::string AttemptsUsedUpText()
{
    return Format("The firmware was not installed: %d attempts failed.\n"
                  "Unplug the receiver, plug it in again and run the update again.",
                  BootLoaderSequence::kAttempts);
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

void SleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BootLoaderSequence::BootLoaderSequence(UsbLink* link, FlashReporter& reporter, Sleep sleep)
    : m_link(link), m_reporter(reporter), m_sleep(std::move(sleep))
{
}

bool LoadFirmwareFile(const std::string& path, FirmwareImage& image, HexFileProblem& problem)
{
    image.clear();
    std::string text;
    if (!ReadWholeFile(path, text)) {
        problem = {0, "the file cannot be read"};
        return false;
    }
    std::istringstream checked(text);
    const HexFileCheck check = CheckHexText(checked);
    if (!check.ok) {
        problem = check.problem;
        return false;
    }
    // The same bytes that passed the check, so the file cannot change in between.
    std::istringstream read(text);
    ReadHexImage(read, image);
    if (image.empty()) {
        problem = {0, "it holds no 16-byte data records, so no firmware image"};
        return false;
    }
    return true;
}

FlashResult BootLoaderSequence::Flash(const std::string& hexPath)
{
    FlashResult result;
    if (hexPath.empty())
        return result;
    FirmwareImage image;
    if (!LoadFirmwareFile(hexPath, image, result.fileProblem)) {
        result.outcome = FlashOutcome::BadFile;
        ShowError(BadFileText(hexPath, result.fileProblem));
        return result;
    }
    return FlashImage(image);
}

FlashResult BootLoaderSequence::FlashImage(const FirmwareImage& image)
{
    FlashResult result;
    result.expectedChecksum = ImageChecksum(image, kFirmwareChecksumLength);
    if (image.empty()) {
        result.outcome = FlashOutcome::BadFile;
        result.fileProblem = {0, "the firmware image is empty"};
        ShowError("The firmware image is empty.\n\nNothing was sent to the receiver.");
        return result;
    }
    if (!Connected()) {
        result.outcome = FlashOutcome::NoReceiver;
        ShowError(kNoReceiverText);
        return result;
    }
    m_writeFailed = false;
    if (!Boot(result))
        return result;
    m_reporter.Progress(kBootProgress, "Sending BOOT Command...");
    while (result.attempts < kAttempts) {
        ++result.attempts;
        switch (RunAttempt(image, result)) {
        case Attempt::Flashed:
            result.outcome = FlashOutcome::Flashed;
            return result;
        case Attempt::Declined:
            result.outcome = FlashOutcome::Declined;
            return result;
        case Attempt::Lost:
            return Lost(result);
        case Attempt::Retry:
            break;
        }
    }
    result.outcome = FlashOutcome::AttemptsUsedUp;
    ShowError(AttemptsUsedUpText());
    return result;
}

bool BootLoaderSequence::Boot(FlashResult& result)
{
    ReportBytes answer;
    if (CommandAndWait(UsbCommand::Boot, "Sending BOOT command (1)", StepText::AfterCommand, kBootPolls, answer))
        result.bootAnswer = answer[0];
    if (ReceiverGone()) {
        result = Lost(result);
        return false;
    }
    if (result.bootAnswer == kBootAnswer)
        return true;
    result.outcome = FlashOutcome::BootRefused;
    ShowError(Format("Error: Expecting BOOT response, got instead: %d", result.bootAnswer));
    return false;
}

BootLoaderSequence::Attempt BootLoaderSequence::RunAttempt(const FirmwareImage& image, FlashResult& result)
{
    m_reporter.Progress(kEraseProgress, "Sending ERASE Command...");
    result.eraseAnswer = EraseAndWait();
    if (ReceiverGone())
        return Attempt::Lost;
    if (result.eraseAnswer != kEraseAnswer) {
        ShowError(Format("Error: Expecting ERASE response, got instead: %d", result.eraseAnswer));
        return Attempt::Retry;
    }

    const int expected = result.expectedChecksum;
    Status("Sending HEX FILE (4)");
    m_reporter.Progress(0, Format("Sending Firmware.. 0x%0X", expected));
    if (!Download(image))
        return Attempt::Lost;

    m_sleep(kSettleMs);
    ReportBytes answer(kReportLength, 0);
    const bool answered = ChecksumAndWait(answer);
    if (ReceiverGone())
        return Attempt::Lost;
    const int high = answered ? answer[1] : 0;
    const int low = answered ? answer[2] : 0;
    result.receivedChecksum = answered ? high * 256 + low : -1;
    if (answered && result.receivedChecksum == expected) {
        ResetHardware();
        m_reporter.Message(kSuccessText, "Success", FlashReporter::Icon::Exclamation);
        return Attempt::Flashed;
    }
    const std::string question = Format(
        "Attempt %d, Checksum failed. Expected 0x%x got 0x%x%x, Do you want to try again?",
        result.attempts, expected, high, low);
    if (m_reporter.Ask(question, "Failed"))
        return Attempt::Retry;
    Status("Erasing...");
    EraseAndWait();
    ResetHardware();
    m_reporter.Message(kDeclinedText, "Failed", FlashReporter::Icon::Error);
    return Attempt::Declined;
}

// One report leaves per pass, every 10 ms; the loop ends at the end report,
// when the receiver is gone, or when the download cannot finish.
bool BootLoaderSequence::Download(const FirmwareImage& image)
{
    m_link->SetDownloadFile(image);
    m_link->SetDownloadFileId(kFirmwareFileId);
    m_link->StartDownload(true);
    for (int k = 0; k < kProcessAfterStart; ++k)
        Poll();
    const int passLimit = m_link->GetDownloadBlockCount() + 2 + kSpareDownloadPasses;
    for (int pass = 1; m_link->GetDownloadState() != DownloadState::Completed; ++pass) {
        if (m_link->GetDownloadState() != DownloadState::Running || ReceiverGone() || pass > passLimit) {
            m_link->StartDownload(false);
            return false;
        }
        m_sleep(kPollMs);
        Poll();
        m_link->DownloadStep();
        if (pass % kProgressEveryPasses == 0 && m_link->GetDownloadBlock() >= 0) {
            m_reporter.Status(m_link->GetStatusText());
            m_reporter.Progress(m_link->GetDownloadBlock() * kFullProgress / m_link->GetDownloadBlockCount(), "");
        }
    }
    Poll();
    m_reporter.Progress(kFullProgress, "");
    return !ReceiverGone();
}

FlashResult BootLoaderSequence::Lost(FlashResult result)
{
    result.outcome = FlashOutcome::ReceiverLost;
    m_link->CloseNow();
    ShowError(kLostText);
    return result;
}

bool BootLoaderSequence::PingAndWait(ReportBytes& report)
{
    return CommandAndWait(UsbCommand::Ping, "Pinging", StepText::BeforeCommand, kPingPolls, report);
}

int BootLoaderSequence::EraseAndWait()
{
    ReportBytes answer;
    const bool answered =
        CommandAndWait(UsbCommand::Erase, "Sending ERASE command (3)", StepText::AfterCommand, kErasePolls, answer);
    return answered ? answer[0] : -1;
}

bool BootLoaderSequence::ChecksumAndWait(ReportBytes& report)
{
    return CommandAndWait(UsbCommand::Checksum, "Requesting checksum(4.5)", StepText::BeforeCommand, kChecksumPolls,
                          report);
}

// A step text shown before the command gives way to the command's own status text.
bool BootLoaderSequence::CommandAndWait(UsbCommand command, const std::string& stepText, StepText at, int polls,
                                        ReportBytes& answer)
{
    if (!Connected())
        return false;
    DropStaleAnswers();
    if (at == StepText::BeforeCommand)
        Status(stepText);
    m_link->SendCommand(command);
    Status(at == StepText::BeforeCommand ? m_link->GetStatusText() : stepText);
    return WaitForStatus(polls, answer);
}

// The first poll writes the Reset report and closes the link behind it.
void BootLoaderSequence::ResetHardware()
{
    if (!m_link)
        return;
    m_sleep(kSettleMs);
    Status("Resetting Hardware (5)");
    m_link->SendCommand(UsbCommand::Reset);
    m_link->RequestDelayedDisconnect();
    Status(m_link->GetStatusText());
    for (int k = 0; k < kProcessAfterReset; ++k)
        Poll();
}

void BootLoaderSequence::Status(const std::string& text)
{
    if (m_link)
        m_link->SetStatusText(text);
    m_reporter.Status(text);
}

void BootLoaderSequence::ShowError(const std::string& text)
{
    m_reporter.Message(text, "Error", FlashReporter::Icon::Error);
}

void BootLoaderSequence::Poll()
{
    if (!m_link->Process())
        m_writeFailed = true;
}

bool BootLoaderSequence::Connected() const
{
    return m_link && m_link->IsConnected();
}

// A receiver that was unplugged keeps its handle open but refuses every write.
bool BootLoaderSequence::ReceiverGone() const
{
    return m_writeFailed || !Connected();
}

void BootLoaderSequence::DropStaleAnswers()
{
    Poll();
    ReportBytes stale;
    while (m_link->PopMessage(TopMessage::Status, stale)) {
    }
}

bool BootLoaderSequence::WaitForStatus(int polls, ReportBytes& report)
{
    for (int k = 0; k < polls && !ReceiverGone(); ++k) {
        m_sleep(kPollMs);
        Poll();
        if (m_link->PopMessage(TopMessage::Status, report))
            return true;
    }
    return false;
}
