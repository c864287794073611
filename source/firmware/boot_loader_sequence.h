// Replacing a receiver's firmware over its link: the boot loader is entered,
// the flash erased, the image sent as file 1, the receiver's checksum compared
// with the image's and the receiver reset. No window is involved: what the user
// should see goes to a FlashReporter, which the update dialog shows with message
// boxes and a progress bar, the command-line tool on standard error, and tests
// record.
//
// Every wait polls the link every 10 ms for a bounded number of polls, no
// longer than the receiver needs to answer, and a download ends as soon as the
// receiver is found gone, so nothing here can hang. While it waits the sequence
// calls FlashReporter::Waiting about every 100 ms, so a window stays drawn and
// answers. The waits sleep through a function the caller may replace; tests
// make it advance the simulated receiver's clock.
//
// Error contract: nothing throws. Each failure is told to the reporter with a
// message that says whether the firmware was installed and what to do, and is
// returned as a FlashOutcome.
#pragma once

#include "hex_check.h"
#include "hex_image.h"
#include "usb_link.h"

#include <functional>
#include <string>

class FlashReporter
{
public:
    enum class Icon { Error, Exclamation };

    virtual ~FlashReporter() = default;
    // The link's status text, each time the sequence changes it.
    virtual void Status(const std::string& text) = 0;
    // 0 to 100; an empty message keeps the one shown.
    virtual void Progress(int percent, const std::string& message) = 0;
    // A box the user confirms before the sequence goes on.
    virtual void Message(const std::string& text, const std::string& caption, Icon icon) = 0;
    // A yes-or-no question; true for yes.
    virtual bool Ask(const std::string& text, const std::string& caption) = 0;
    // Called about every 100 ms while the sequence waits for an answer.
    virtual void Waiting() {}
};

enum class FlashOutcome {
    NotStarted,       // no file was named
    BadFile,          // the file failed its check or holds no image; nothing was sent
    NoReceiver,       // no receiver was open; nothing was sent
    BootRefused,      // the boot loader did not answer 0x33; nothing else was sent
    ReceiverLost,     // the receiver went away or fell silent after entering the boot loader
    AttemptsUsedUp,   // five attempts of erase and download failed
    Declined,         // the checksum did not match and the user gave up
    Flashed,          // the receiver confirmed the checksum and was reset
};

struct FlashResult
{
    FlashOutcome outcome = FlashOutcome::NotStarted;
    HexFileProblem fileProblem;  // BadFile
    int bootAnswer = -1;         // BootRefused: the code received, -1 for none
    int eraseAnswer = -1;        // the last erase answer
    int expectedChecksum = -1;   // the image's checksum, once known
    int receivedChecksum = -1;   // the receiver's last checksum answer, -1 for none
    int attempts = 0;            // erase and download attempts made
    // The receiver confirmed an erase: until a download is confirmed and the
    // receiver reset, it starts in its boot loader.
    bool flashErased = false;

    // The update dialog closes itself after these: the receiver was reset.
    bool Done() const { return outcome == FlashOutcome::Flashed || outcome == FlashOutcome::Declined; }
};

// A firmware is tens of kilobytes: files above this are not read at all.
constexpr std::size_t kMaxFirmwareFileBytes = 1024 * 1024;
// The receiver's program memory; a firmware image cannot be larger.
constexpr std::size_t kMaxFirmwareImageBytes = 32 * 1024;

// Reads a HEX file for flashing: it must be a regular file of at most
// kMaxFirmwareFileBytes, its text must pass CheckHexText and give a non-empty
// image. False, with `problem` saying why, otherwise.
bool LoadFirmwareFile(const std::string& path, FirmwareImage& image, HexFileProblem& problem);
// An image can be a whole firmware: at least the kFirmwareChecksumLength bytes
// the receiver sums and at most kMaxFirmwareImageBytes. False, with `problem`, otherwise.
bool CheckFirmwareImageSize(const FirmwareImage& image, HexFileProblem& problem);
// LoadFirmwareFile and CheckFirmwareImageSize: what a firmware update reads.
bool LoadFirmwareForUpdate(const std::string& path, FirmwareImage& image, HexFileProblem& problem);

// Sleeps the calling thread for the given number of milliseconds.
void SleepMilliseconds(int milliseconds);

class BootLoaderSequence
{
public:
    using Sleep = std::function<void(int milliseconds)>;

    static constexpr int kPollMs = 10;
    static constexpr int kBootPolls = 500;
    static constexpr int kPingPolls = 500;
    // A flash erase takes the receiver well under a second and the checksum
    // is answered at once; the waits allow ten and five times as much.
    static constexpr int kErasePolls = 1000;
    static constexpr int kChecksumPolls = 500;
    static constexpr int kWaitingEveryPolls = 10;
    static constexpr int kAttempts = 5;
    static constexpr int kSettleMs = 1000;
    static constexpr int kProgressEveryPasses = 10;
    static constexpr unsigned char kBootAnswer = 0x33;
    static constexpr unsigned char kEraseAnswer = 0x37;
    static constexpr int kFirmwareFileId = 1;

    // `link` may be null: the sequence then acts as with no receiver open.
    BootLoaderSequence(UsbLink* link, FlashReporter& reporter, Sleep sleep = SleepMilliseconds);

    // Checks the HEX file, reads its image and flashes it. Nothing reaches the
    // receiver unless the file passes its check and gives a non-empty image.
    FlashResult Flash(const std::string& hexPath);
    // Flashes an image that was read and checked already.
    FlashResult FlashImage(const FirmwareImage& image);

    // The waits, each -1 (or false) at once when no receiver is open. Answers
    // that were waiting before the command was sent are dropped first, so a
    // late answer to an earlier command is never taken for this one.
    bool PingAndWait(ReportBytes& report);
    int EraseAndWait();
    bool ChecksumAndWait(ReportBytes& report);
    // Sends Reset and closes the link once the report is written.
    void ResetHardware();

private:
    void Status(const std::string& text);
    void Poll();
    void Settle();
    void ShowError(const std::string& text);
    bool Connected() const;
    bool ReceiverGone() const;
    void DropStaleAnswers();
    enum class StepText { BeforeCommand, AfterCommand };
    bool CommandAndWait(UsbCommand command, const std::string& stepText, StepText at, int polls, ReportBytes& answer);
    bool WaitForStatus(int polls, ReportBytes& report);
    bool Boot(FlashResult& result);
    enum class Attempt { Flashed, Declined, Retry, Lost };
    Attempt RunAttempt(const FirmwareImage& image, FlashResult& result);
    bool Download(const FirmwareImage& image);
    void StopDownload();
    FlashResult Lost(FlashResult result);

    UsbLink* m_link;
    FlashReporter& m_reporter;
    Sleep m_sleep;
    bool m_writeFailed = false;
};
