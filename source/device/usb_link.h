// The protocol of one connection to a receiver: opening and closing it by
// path, building every report the editor sends, the block-by-block file
// download, and sorting the receiver's reports into three class queues.
//
// Error contract: nothing throws. Every send returns false, queuing nothing
// and leaving the status text alone, when no receiver is open; it also
// returns false when the device's out-queue is full (the report is lost).
// The status text is the only message for the user; callers show it.
#pragma once

#include "hid_device.h"
#include "report_queue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using ReportBytes = std::vector<unsigned char>;

constexpr int kReportLength = 39;
constexpr uint16_t kReceiverVendorId = 0x04D8;
constexpr uint16_t kReceiverProductId = 0xF66F;
// Data bytes carried by one download block report.
constexpr int kDownloadBlockSize = 32;
// Longest name the receiver gives in a name or preset-name answer.
constexpr int kReportNameLength = 32;

// The class of an incoming report, chosen by its first byte.
enum class TopMessage : int { Status = 0, Monitor = 1, Command = 2 };

TopMessage ClassOfReport(unsigned char code);

// The text of a 0x47 or 0x4A answer: printable bytes (0x20 to 0x7F) from
// offset 1 on, stopping after a zero byte or after offset 32.
std::string ReadReportName(const ReportBytes& report);

// A receiver name as the user sees it: the name itself when it is printable
// text (0x20 to 0x7E) with at least one visible character, else empty. A name
// answer made of noise can hold DEL bytes or only blanks; every place that
// shows a name shows such a one as it shows a receiver without a name.
std::string ShownReceiverName(const std::string& name);

// Fixed-form commands; the values are the receiver's command numbers.
enum class UsbCommand : int {
    CommandA9 = 3,
    Reset = 4,
    Ping = 5,
    Boot = 6,
    PrepareForDownload = 7,
    Erase = 8,
    Checksum = 10,
    SoftReset = 11,
    BurnPreset = 12,
    RadioReset = 13,
    BootExit = 14,
    TestLeds = 15,
    SetFriendlyName = 16,
    ReadFriendlyName = 17,
    GetPresetName = 18,
    EraseAll = 19,
};

enum class DownloadState : int { Idle = 1, Stopped = 2, Running = 3, Completed = 5 };

// Monitor stream kinds of SetMonitor.
enum MonitorKind : int { kMonitorAxis = 1, kMonitorProcess = 2, kMonitorMidi = 3 };

// Module kinds of SendModule, RequestModule and the 0xC3 answer.
enum ModuleKind : int { kModuleProcess = 1, kModuleMidi = 2 };

class UsbLink
{
public:
    UsbLink();

    // Opens the receiver at `path` (remembered even when opening fails). While
    // a receiver is open it is refused: false, and path and status stay.
    bool Connect(const std::string& path);
    // Closes at once. False when nothing was open.
    bool Disconnect();
    // Closes at the next Process, after everything queued has been written;
    // used after Reset and SoftReset so the command reaches the receiver.
    void RequestDelayedDisconnect();
    // Closes at once without touching the status text.
    void CloseNow();
    bool IsConnected() const { return m_device.IsOpen(); }

    // Replaces `list` with the attached receivers. False when there are none.
    bool Enumerate(std::vector<HidDeviceInfo>& list);

    // A fixed-form command. SetFriendlyName and GetPresetName need data and are
    // refused here (false, nothing sent): use SendCommandWithData.
    bool SendCommand(UsbCommand command);
    // SetFriendlyName, GetPresetName and BurnPreset carry up to 37 data bytes
    // behind their code; any other command is sent as by SendCommand.
    bool SendCommandWithData(UsbCommand command, const ReportBytes& data);
    // Switches one monitor stream (a MonitorKind) on or off. False for an unknown kind.
    bool SetMonitor(int kind, bool on);
    // Sends a module's byte form; only its first 35 bytes fit in the report.
    bool SendModule(int kind, int index, const ReportBytes& moduleBytes);
    // Asks the receiver for one module; it answers with a 0xC3 report.
    bool RequestModule(int kind, int index);

    // Writes what is queued, reads what arrived and sorts it into the class
    // queues. A full class queue refuses further reports of its class (they are
    // counted in DroppedReports). False when a write failed. A receiver whose
    // write or read failed is gone: it is closed here at once (WasLost).
    bool Process();
    // The last connection ended because the receiver went away; false again
    // after the next Connect.
    bool WasLost() const { return m_lost; }
    // Takes the oldest report of a class into `report` (resized to 39 bytes).
    // False when nothing waits or no receiver is open.
    bool PopMessage(TopMessage messageClass, ReportBytes& report);
    // The first byte of the report taken, or -1 when none was taken.
    int PopMessageCode(TopMessage messageClass);
    // Empties the three class queues and both queues of the device.
    void ClearQueues();

    void SetDownloadFile(const std::vector<unsigned char>& bytes);
    void SetDownloadFileId(int id) { m_fileId = id; }
    // Running when `on` and a receiver is open; Stopped otherwise.
    void StartDownload(bool on);
    // Queues the next download report (header, one block, or the end report)
    // while the download runs; one report per call.
    bool DownloadStep();

    const std::string& GetStatusText() const { return m_statusText; }
    // Callers that run a longer conversation (the firmware update) name its steps here.
    void SetStatusText(const std::string& text) { m_statusText = text; }
    bool IsBusy() const { return m_busy; }
    int GetDownloadBlock() const { return m_blockIndex; }
    int GetDownloadBlockCount() const { return m_blockCount; }
    DownloadState GetDownloadState() const { return m_downloadState; }
    // The path last given to Connect; kept after a disconnect.
    const std::string& GetPath() const { return m_path; }
    // Reports refused by a full class queue since construction.
    int DroppedReports() const;

    HidDevice& Device() { return m_device; }

    // Called after each report a send queued, so that the owner of the poll
    // can poll soon; none by default.
    void SetSendListener(std::function<void()> listener) { m_sendListener = std::move(listener); }

private:
    unsigned char* StartReport(unsigned char code);
    bool QueueBuiltReport();
    void CloseLostReceiver();
    ReportQueue& QueueOf(TopMessage messageClass);
    void QueueDownloadHeader();
    void QueueDownloadBlock();
    void QueueDownloadEnd();

    ReportBytes m_receiveBuffer;
    ReportQueue m_monitorQueue;
    ReportQueue m_statusQueue;
    ReportQueue m_commandQueue;
    std::string m_path;
    HidDevice m_device;
    std::array<unsigned char, kReportLength> m_report{};
    std::string m_statusText;
    bool m_busy = false;
    bool m_lost = false;
    std::vector<unsigned char> m_downloadBytes;
    int m_blockCount = 0;
    int m_blockIndex = -1;
    int m_fileSize = 0;
    int m_fileId = 0;
    DownloadState m_downloadState = DownloadState::Idle;
    std::function<void()> m_sendListener;
};
