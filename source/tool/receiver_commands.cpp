/*
 * Finds the receivers on the USB bus, asks them for name and version, and flashes a firmware file
 * into one of them. Listing probes each enumerated path over a link of its own. Flashing goes in a
 * fixed order: arguments, firmware file, choice of receiver, boot loader sequence, then a wait for
 * the receiver to return with its new version. Answers are collected by polling, where each round
 * sleeps, lets the link work and empties its queue of status reports. A flash that does not
 * succeed is turned into one sentence by FailureText and thrown as a ToolError.
 */
#include "receiver_commands.h"

#include "boot_loader_sequence.h"
#include "tool_error.h"
#include "usb_link.h"
#include "version_file.h"

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

// Polls a receiver gets to answer a ping or a name request.
constexpr int kAnswerPolls = 100;
// How long a reset receiver may stay off the bus before the tool stops waiting.
constexpr int kReturnWaitMs = 10000;
// Pause between two looks at the bus, which allows at most about 100 looks within kReturnWaitMs.
constexpr int kReturnPollMs = 100;

// What Probe learnt. When `opened` is false the other fields keep their defaults. `bootLoader`
// excludes `firmware`, since it is tested only after the ping went unanswered, and it leaves
// `name` empty. A receiver that answered neither has both unset but may still have given its name.
struct ReceiverProbe
{
    bool opened = false;
    bool bootLoader = false;
    std::string name;
    std::optional<std::pair<int, int>> firmware;
};

// The next report with `code`, taken within the polls; others are dropped.
std::optional<ReportBytes> WaitForAnswer(UsbLink& link, unsigned char code)
{
    ReportBytes report;
    for (int poll = 0; poll < kAnswerPolls; ++poll) {
        SleepMilliseconds(BootLoaderSequence::kPollMs);
        link.Process();
        // The queue is emptied in every round, so an unrelated report in front cannot hide the
        // wanted one behind it.
        while (link.PopMessage(TopMessage::Status, report)) {
            if (report[0] == code)
                return report;
        }
    }
    return std::nullopt;
}

// The checksum answer is the next status report, whatever its code; a late
// alive answer is not one.
bool AnswersChecksum(UsbLink& link)
{
    link.SendCommand(UsbCommand::Checksum);
    ReportBytes report;
    for (int poll = 0; poll < kAnswerPolls; ++poll) {
        SleepMilliseconds(BootLoaderSequence::kPollMs);
        link.Process();
        while (link.PopMessage(TopMessage::Status, report)) {
            // 0x32 is the code Probe waits for after its ping. If that answer comes just after the
            // wait ran out, counting it here would take a running receiver for one stuck in its
            // boot loader.
            if (report[0] != 0x32)
                return true;
        }
    }
    return false;
}

// A receiver that does not answer the ping is asked for its checksum, which
// changes nothing: one that answers that runs only its boot loader.
ReceiverProbe Probe(const std::string& path)
{
    ReceiverProbe probe;
    UsbLink link;
    probe.opened = link.Connect(path);
    if (!probe.opened)
        return probe;
    link.SendCommand(UsbCommand::Ping);
    if (const auto alive = WaitForAnswer(link, 0x32))
        probe.firmware = std::make_pair(int((*alive)[5]), int((*alive)[6]));
    else
        probe.bootLoader = AnswersChecksum(link);
    // The name request is left out here, which saves a second wait; ListReceivers then shows "-"
    // for the empty name.
    if (probe.bootLoader) {
        link.Disconnect();
        return probe;
    }
    link.SendCommand(UsbCommand::ReadFriendlyName);
    if (const auto name = WaitForAnswer(link, 0x47))
        probe.name = ReadReportName(*name);
    link.Disconnect();
    return probe;
}

std::string FirmwareText(const ReceiverProbe& probe)
{
    if (probe.bootLoader)
        return "in boot loader";
    return probe.firmware ? FirmwareVersionText(probe.firmware->first, probe.firmware->second) : "-";
}

// Enumerates afresh on each call and keeps no list, which lets NewVersionText notice a receiver
// that has come back.
std::vector<std::string> ReceiverPaths()
{
    std::vector<HidDeviceInfo> found;
    UsbLink().Enumerate(found);
    std::vector<std::string> paths;
    for (const HidDeviceInfo& info : found)
        paths.push_back(info.path);
    return paths;
}

std::string JoinPaths(const std::vector<std::string>& paths)
{
    std::string joined;
    for (const std::string& path : paths)
        joined += (joined.empty() ? "" : ", ") + path;
    return joined;
}

std::string ChooseReceiver(const std::optional<std::string>& wanted)
{
    const std::vector<std::string> paths = ReceiverPaths();
    if (paths.empty())
        throw ToolError("no receiver found");
    if (wanted) {
        for (const std::string& path : paths) {
            if (path == *wanted)
                return path;
        }
        throw ToolError("no receiver at " + *wanted + " (found: " + JoinPaths(paths) + ")");
    }
    // With several receivers attached none is picked by default, because a flash replaces the
    // firmware of whichever one is chosen.
    if (paths.size() > 1)
        throw ToolError(std::to_string(paths.size()) + " receivers found (" + JoinPaths(paths) +
                        "); choose one with --receiver PATH");
    return paths.front();
}

struct FlashArguments
{
    std::string hexPath;
    std::optional<std::string> receiver;
};

// The option may stand before or after the file, and the last --receiver wins when it is repeated.
// Its value is consumed together with it, so "--receiver P fw.hex" does not take P for the HEX
// file; a second file is a usage error.
FlashArguments ParseFlashArguments(const std::vector<std::string>& args)
{
    FlashArguments parsed;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--receiver") {
            if (k + 1 >= args.size())
                throw ToolError("--receiver needs the PATH of a receiver (see gyusb-tool receivers)");
            parsed.receiver = args[++k];
        } else if (parsed.hexPath.empty()) {
            parsed.hexPath = args[k];
        } else {
            throw ToolError("usage: gyusb-tool firmware flash FILE.hex [--receiver PATH]");
        }
    }
    if (parsed.hexPath.empty())
        throw ToolError("usage: gyusb-tool firmware flash FILE.hex [--receiver PATH]");
    return parsed;
}

// The flash runs unattended: a checksum mismatch, which means the transfer
// lost data, is retried a bounded number of times, and each outcome becomes
// one line at the end.
class ProgressLine : public FlashReporter {
public:
    explicit ProgressLine(std::ostream& err) : m_err(err) {}
    ~ProgressLine() override { Finish(); }

    void Status(const std::string&) override {}

    void Progress(int percent, const std::string& message) override
    {
        if (!message.empty())
            m_message = message;
        // Progress that changes neither number nor text is not drawn again.
        if (percent == m_percent && message.empty())
            return;
        m_percent = percent;
        // The carriage return overwrites the previous line in place. The number is padded to three
        // columns, and the trailing blanks cover up to three characters left over from a longer
        // message.
        m_err << "\r" << (percent < 10 ? "  " : percent < 100 ? " " : "") << percent << "% " << m_message
              << "   " << std::flush;
        m_open = true;
    }

    void Message(const std::string&, const std::string&, Icon) override {}
    // Answers yes twice and no the third time, which gives three downloads in all when each one
    // fails. The count is never reset, so each flash needs a ProgressLine of its own.
    bool Ask(const std::string&, const std::string&) override { return ++m_retries <= kChecksumRetries; }

    // May be called more than once: clearing m_open keeps the destructor from adding a second line
    // break after an explicit call.
    void Finish()
    {
        if (m_open)
            m_err << "\n" << std::flush;
        m_open = false;
    }

private:
    static constexpr int kChecksumRetries = 2;

    std::ostream& m_err;
    int m_retries = 0;
    std::string m_message;
    // Below any real percentage, so that a first 0 without a message is still drawn.
    int m_percent = -1;
    bool m_open = false;
};

// `digits` is a minimum width filled with zeros: Hex(5, 2) gives "0x05".
std::string Hex(int value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

const char* const kNotInstalled = "the firmware was not installed";
const char* const kInBootLoader =
    "the receiver's flash is incomplete, so it starts in its boot loader; the firmware file is good: "
    "unplug the receiver, plug it in again and run the command again to finish";

std::string EraseAnswerText(int answer)
{
    return answer < 0 ? "no answer" : "last answer " + Hex(answer, 2);
}

// Beyond the cause, the text tells the user what state the receiver is in. For ReceiverLost that
// hangs on flashErased: before the erase the old firmware is still there, after it only the boot
// loader can start.
std::string FailureText(const FlashResult& result, const std::string& path)
{
    switch (result.outcome) {
    case FlashOutcome::NoReceiver:
        return "cannot open the receiver at " + path;
    case FlashOutcome::BootRefused:
        return result.bootAnswer < 0
                   ? "the receiver did not answer the boot command; its firmware was not changed"
                   : "the receiver answered the boot command with " + Hex(result.bootAnswer, 2) + " instead of " +
                         Hex(BootLoaderSequence::kBootAnswer, 2) + "; its firmware was not changed";
    case FlashOutcome::ReceiverLost:
        return result.flashErased
                   ? "the receiver stopped answering during the update; " + std::string(kInBootLoader)
                   : "the receiver stopped answering before its flash was erased; its firmware was not changed: "
                     "unplug the receiver, plug it in again and run the command again";
    case FlashOutcome::AttemptsUsedUp:
        return "the receiver's flash could not be erased (" + EraseAnswerText(result.eraseAnswer) + ") after " +
               std::to_string(result.attempts) + " attempts; " + kNotInstalled +
               "; the receiver stays in its boot loader: unplug it, plug it in again and run the command again";
    case FlashOutcome::Declined:
        return "the transfer to the receiver lost data in each of " + std::to_string(result.attempts) +
               " attempts (the image sums to " + Hex(result.expectedChecksum, 4) + ", the receiver reports " +
               Hex(result.receivedChecksum, 4) + "); " + kNotInstalled + "; " + kInBootLoader;
    default:
        return kNotInstalled;
    }
}

// A reset receiver leaves the bus for a moment; its version is read when it is back.
std::string NewVersionText(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kReturnWaitMs)) {
        for (const std::string& found : ReceiverPaths()) {
            if (found != path)
                continue;
            const ReceiverProbe probe = Probe(path);
            // A receiver can be on the bus again before it answers; without a version the loop
            // goes on and probes it again in the next round.
            if (probe.firmware)
                return "firmware " + FirmwareText(probe) + " installed on " + path +
                       (probe.name.empty() ? "" : " (" + probe.name + ")");
        }
        SleepMilliseconds(kReturnPollMs);
    }
    // Returned, not thrown: the flash itself had already succeeded, so a receiver that is slow to
    // return does not turn the command into a failure.
    return "firmware installed on " + path + "; the receiver has not come back yet to report its version";
}

} // namespace

void ListReceivers(std::ostream& out)
{
    for (const std::string& path : ReceiverPaths()) {
        const ReceiverProbe probe = Probe(path);
        const std::string name = !probe.opened ? "(cannot open)" : probe.name.empty() ? "-" : probe.name;
        out << path << "\t" << name << "\t" << FirmwareText(probe) << "\n";
    }
}

void FlashFirmwareFile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const FlashArguments arguments = ParseFlashArguments(args);
    FirmwareImage image;
    HexFileProblem problem;
    if (!LoadFirmwareForUpdate(arguments.hexPath, image, problem))
        throw ToolError(arguments.hexPath + (problem.line > 0 ? " line " + std::to_string(problem.line) : "") +
                        ": " + problem.reason + "; nothing was sent to the receiver");
    const std::string path = ChooseReceiver(arguments.receiver);

    UsbLink link;
    link.Connect(path);
    ProgressLine progress(err);
    const FlashResult result = BootLoaderSequence(&link, progress).FlashImage(image);
    // Ends the progress line first, so that an error message starts on a line of its own.
    progress.Finish();
    if (result.outcome != FlashOutcome::Flashed)
        throw ToolError(FailureText(result, path));
    out << NewVersionText(path) << "\n";
}

std::string ChooseReceiverPath(const std::optional<std::string>& wanted)
{
    return ChooseReceiver(wanted);
}

std::optional<ReportBytes> WaitForStatusAnswer(UsbLink& link, unsigned char code)
{
    return WaitForAnswer(link, code);
}
