/*
 * Installs a firmware image on a receiver through the link and tells the user each step through
 * the reporter. Flash loads and checks the file, then FlashImage enters the boot loader once and
 * repeats RunAttempt (erase, download, checksum comparison) until an attempt is decisive or
 * kAttempts are spent. Commands that expect an answer go through CommandAndWait, which empties the
 * queue of old status reports, sends, and polls for a new one. Poll latches a refused write in
 * m_writeFailed, and ReceiverGone reads that flag, so callers ask it after a failed wait to tell a
 * lost receiver from a silent one.
 */
#include "boot_loader_sequence.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Passes the download loop may take beyond the header, the blocks and the end
// report before it gives up on a download that does not finish.
constexpr int kSpareDownloadPasses = 10;
constexpr int kProcessAfterStart = 3;
constexpr int kProcessAfterReset = 3;
// The bar shows 30 after the boot answer and 60 at the erase, then restarts from 0 for the
// download, which has the whole scale to itself.
constexpr int kBootProgress = 30;
constexpr int kEraseProgress = 60;
constexpr int kFullProgress = 100;

const char* const kNoReceiverText =
    "No receiver is connected: the firmware was not installed.\n"
    "Plug the receiver in and run the update again.";
const char* const kLostBeforeEraseText =
    "The receiver stopped answering during the update, before its flash was erased: "
    "its firmware was not changed.\n"
    "Unplug the receiver, plug it in again and run the update again.";
const char* const kLostAfterEraseText =
    "The receiver stopped answering during the update: its flash is incomplete, "
    "so it will start in its boot loader.\n"
    "The firmware file is good. Unplug the receiver, plug it in again and run the "
    "firmware update again to finish it.";
const char* const kSuccessText =
    "You new firmware was successfully downloaded\nPlease close the update window to reconnect";
const char* const kDeclinedText =
    "Your new firmware was not installed: the transfer to the receiver lost data.\n"
    "The firmware file is good. The receiver's flash is erased, so it will start in its "
    "boot loader: run the firmware update again to finish it.";
const char* const kLostStatus = "Receiver stopped answering: firmware not installed";

std::string Format(const char* format, ...)
{
    // Text beyond 255 characters is cut off by vsnprintf, so a longer message needs a larger
    // buffer here.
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

// What the receiver answered, or that it did not.
std::string AnswerText(int code)
{
    return code < 0 ? "got no answer" : "got instead: " + std::to_string(code);
}

std::string MismatchQuestion(int attempt, int expected, int received)
{
    const std::string got = received < 0 ? std::string("no answer") : Format("0x%04X", received);
    return Format("Attempt %d, Checksum failed. Expected 0x%04X got %s, Do you want to try again?\n\n"
                  "The firmware file passed its checks: the transfer to the receiver lost data.",
                  attempt, expected, got.c_str());
}

std::string AttemptsUsedUpText()
{
    return Format("The firmware was not installed: %d attempts failed.\n"
                  "Unplug the receiver, plug it in again and run the update again.",
                  BootLoaderSequence::kAttempts);
}

// Reads through istream::read, which turns a failing read (a folder, say) into
// badbit where a stream buffer iterator would throw.
bool ReadCappedFile(const std::string& path, std::string& text, HexFileProblem& problem)
{
    std::error_code error;
    // The error_code overload reports a missing path or a folder as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        problem = {0, "it is not a file that can be read"};
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    // One byte of room beyond the limit tells the two cases apart: a file of exactly 1048576 bytes
    // passes, while a larger one fills the extra byte and is refused without reading the rest.
    text.resize(kMaxFirmwareFileBytes + 1);
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read with eofbit and failbit, which is the normal
    // case here, so badbit alone counts as a read error.
    if (!in && in.bad()) {
        problem = {0, "the file cannot be read"};
        return false;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFirmwareFileBytes) {
        problem = {0, "the file is larger than " + std::to_string(kMaxFirmwareFileBytes / 1024) +
                          " KiB, far more than a firmware"};
        return false;
    }
    return true;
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
    // Cleared before any check, so a refused file does not leave the caller with the image of an
    // earlier one.
    image.clear();
    std::string text;
    if (!ReadCappedFile(path, text, problem))
        return false;
    std::istringstream checked(text);
    const HexFileCheck check = CheckHexText(checked);
    if (!check.ok) {
        problem = check.problem;
        return false;
    }
    // The same bytes that passed the check, so the file cannot change in between.
    std::istringstream read(text);
    ReadHexImage(read, image);
    // A file with nothing but an end-of-file record passes CheckHexText, so the image needs this
    // test of its own.
    if (image.empty()) {
        problem = {0, "it holds no 16-byte data records, so no firmware image"};
        return false;
    }
    return true;
}

bool CheckFirmwareImageSize(const FirmwareImage& image, HexFileProblem& problem)
{
    // Both limits are inclusive: an image of exactly kFirmwareChecksumLength bytes or of exactly
    // 32768 bytes is accepted.
    if (image.size() < static_cast<std::size_t>(kFirmwareChecksumLength)) {
        problem = {0, "its image is " + std::to_string(image.size()) + " bytes, shorter than the " +
                          std::to_string(kFirmwareChecksumLength) +
                          " bytes the receiver's checksum covers, so not a whole firmware"};
        return false;
    }
    if (image.size() > kMaxFirmwareImageBytes) {
        problem = {0, "its image is " + std::to_string(image.size()) + " bytes, more than the " +
                          std::to_string(kMaxFirmwareImageBytes) + " bytes the receiver can hold"};
        return false;
    }
    return true;
}

bool LoadFirmwareForUpdate(const std::string& path, FirmwareImage& image, HexFileProblem& problem)
{
    return LoadFirmwareFile(path, image, problem) && CheckFirmwareImageSize(image, problem);
}

FlashResult BootLoaderSequence::Flash(const std::string& hexPath)
{
    FlashResult result;
    // No path means nothing was chosen: the outcome stays NotStarted and no message appears.
    if (hexPath.empty())
        return result;
    FirmwareImage image;
    if (!LoadFirmwareForUpdate(hexPath, image, result.fileProblem)) {
        result.outcome = FlashOutcome::BadFile;
        ShowError(BadFileText(hexPath, result.fileProblem));
        return result;
    }
    return FlashImage(image);
}

FlashResult BootLoaderSequence::FlashImage(const FirmwareImage& image)
{
    FlashResult result;
    // Computed once, because each attempt sends the same image and compares the receiver's answer
    // with this value.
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
    // A refused write in an earlier run would otherwise make ReceiverGone true from the start of
    // this one.
    m_writeFailed = false;
    if (!Boot(result))
        return result;
    m_reporter.Progress(kBootProgress, "Sending BOOT Command...");
    // Both a wrong erase answer and a user's yes after a checksum mismatch come back as Retry and
    // use up one attempt. The boot command is not repeated, since the loop starts again at the
    // erase.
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
    // Tested before the answer, so a receiver that went away is reported as lost. One that is
    // still connected but silent keeps bootAnswer at -1 and ends as BootRefused.
    if (ReceiverGone()) {
        result = Lost(result);
        return false;
    }
    if (result.bootAnswer == kBootAnswer)
        return true;
    result.outcome = FlashOutcome::BootRefused;
    ShowError("Error: Expecting BOOT response, " + AnswerText(result.bootAnswer));
    return false;
}

BootLoaderSequence::Attempt BootLoaderSequence::RunAttempt(const FirmwareImage& image, FlashResult& result)
{
    m_reporter.Progress(kEraseProgress, "Sending ERASE Command...");
    result.eraseAnswer = EraseAndWait();
    if (ReceiverGone())
        return Attempt::Lost;
    // A wrong answer or a silent receiver (-1) costs only this attempt, because nothing has been
    // downloaded in it yet.
    if (result.eraseAnswer != kEraseAnswer) {
        ShowError("Error: Expecting ERASE response, " + AnswerText(result.eraseAnswer));
        return Attempt::Retry;
    }
    // Stays true through later attempts: if the receiver is lost during a second erase, the first
    // one has already removed its firmware, and Lost picks its message by this flag.
    result.flashErased = true;

    const int expected = result.expectedChecksum;
    Status("Sending HEX FILE (4)");
    m_reporter.Progress(0, Format("Sending Firmware.. 0x%0X", expected));
    if (!Download(image))
        return Attempt::Lost;

    Settle();
    ReportBytes answer(kReportLength, 0);
    const bool answered = ChecksumAndWait(answer);
    // Silence counts as a loss here, unlike at the erase: without a checksum there is nothing to
    // compare.
    if (ReceiverGone() || !answered)
        return Attempt::Lost;
    // The checksum follows the first byte, high byte first: 0x12 and 0x34 give 0x12 * 256 + 0x34 =
    // 0x1234.
    result.receivedChecksum = answer[1] * 256 + answer[2];
    if (result.receivedChecksum == expected) {
        ResetHardware();
        m_reporter.Message(kSuccessText, "Success", FlashReporter::Icon::Exclamation);
        return Attempt::Flashed;
    }
    if (m_reporter.Ask(MismatchQuestion(result.attempts, expected, result.receivedChecksum), "Failed"))
        return Attempt::Retry;
    // The flash now holds an image that failed its checksum, so another erase is sent before the
    // reset.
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
    // The 2 stands for the header and the end report: 100 blocks allow 100 + 2 + 10 = 112 passes,
    // about 1.1 seconds of sleeping.
    const int passLimit = m_link->GetDownloadBlockCount() + 2 + kSpareDownloadPasses;
    for (int pass = 1; m_link->GetDownloadState() != DownloadState::Completed; ++pass) {
        // Any state other than Running or Completed means the link gave up, so it is handled like
        // a lost receiver or an exceeded limit.
        if (m_link->GetDownloadState() != DownloadState::Running || ReceiverGone() || pass > passLimit) {
            StopDownload();
            return false;
        }
        m_sleep(kPollMs);
        Poll();
        m_link->DownloadStep();
        // A negative block number would give a negative percentage, so it is skipped. Multiplying
        // before dividing keeps the integer result useful: block 50 of 200 gives 25, where 50 /
        // 200 would give 0.
        if (pass % kProgressEveryPasses == 0 && m_link->GetDownloadBlock() >= 0) {
            m_reporter.Status(m_link->GetStatusText());
            m_reporter.Progress(m_link->GetDownloadBlock() * kFullProgress / m_link->GetDownloadBlockCount(), "");
        }
    }
    // One more poll after completion, so that a write refused only now still sets m_writeFailed
    // and turns the result into a loss.
    Poll();
    m_reporter.Progress(kFullProgress, "");
    return !ReceiverGone();
}

// A step of a download that is no longer running only clears the link's busy flag.
void BootLoaderSequence::StopDownload()
{
    m_link->StartDownload(false);
    m_link->DownloadStep();
}

// Works on a copy and returns it with the outcome set, keeping the answers and attempt count
// gathered so far. The link must not be null; callers get here only after Connected has held once
// in FlashImage.
FlashResult BootLoaderSequence::Lost(FlashResult result)
{
    result.outcome = FlashOutcome::ReceiverLost;
    m_link->CloseNow();
    Status(kLostStatus);
    ShowError(result.flashErased ? kLostAfterEraseText : kLostBeforeEraseText);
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
    // -1 covers both no receiver and no answer in time, so callers compare with kEraseAnswer and
    // ask ReceiverGone for the difference.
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
    // Also the null check for the steps below, which use m_link directly.
    if (!Connected())
        return false;
    // Must come before the command is sent; afterwards it could throw away the very answer being
    // waited for.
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
    Settle();
    Status("Resetting Hardware (5)");
    m_link->SendCommand(UsbCommand::Reset);
    // Requested after Reset is handed over, so that the report still goes out before the link
    // closes.
    m_link->RequestDelayedDisconnect();
    Status(m_link->GetStatusText());
    for (int k = 0; k < kProcessAfterReset; ++k)
        Poll();
}

// The receiver's second to settle, slept in slices so a window keeps repainting.
void BootLoaderSequence::Settle()
{
    // Slices of 10 * 10 = 100 ms make ten Waiting calls in the 1000 ms. The link is not polled
    // meanwhile.
    const int sliceMs = kPollMs * kWaitingEveryPolls;
    for (int slept = 0; slept < kSettleMs; slept += sliceMs) {
        m_sleep(sliceMs);
        m_reporter.Waiting();
    }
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
    // The flag is set but not cleared here, so one refused write ends all further waits until
    // FlashImage starts again.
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
    // Polling first lets the link take in a late report, which the loop below then discards with
    // the rest.
    Poll();
    ReportBytes stale;
    while (m_link->PopMessage(TopMessage::Status, stale)) {
    }
}

// Sleeps 10 ms per poll, so 500 polls wait up to 5 seconds and 1000 up to 10. ReceiverGone is
// tested before each sleep, so a refused write ends the wait early. False means either that or a
// timeout.
bool BootLoaderSequence::WaitForStatus(int polls, ReportBytes& report)
{
    for (int k = 1; k <= polls && !ReceiverGone(); ++k) {
        m_sleep(kPollMs);
        Poll();
        if (m_link->PopMessage(TopMessage::Status, report))
            return true;
        if (k % kWaitingEveryPolls == 0)
            m_reporter.Waiting();
    }
    return false;
}
