/*
 * Turns calls into 39-byte output reports and sorts incoming reports by their first byte. A send
 * builds its report in the shared buffer m_report and only queues it; Process then polls the
 * device and moves what arrived into the class queues, where PopMessage finds it. Process
 * therefore has to run regularly for anything to move in either direction. A download is a small
 * state machine: SetDownloadFile, then StartDownload, then one DownloadStep per report. No lock
 * guards the shared buffers, so all calls belong on one thread.
 */
#include "usb_link.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "byte_stream.h"

namespace {

constexpr int kDeviceQueueSlots = 100;
// One poll moves up to kDeviceQueueSlots reports into the class queues and the
// link window drains them all on every tick, so class queues of the same size
// never refuse a report. With 20 slots a monitor stream of 1,000 reports per
// second lost reports whenever a tick came more than 20 ms late.
constexpr int kClassQueueSlots = kDeviceQueueSlots;

// Offsets in an output report: byte 0 is the absent report id.
constexpr int kCodeOffset = 1;
constexpr int kArgumentOffset = 2;
// 39 - 2 = 37 bytes are left for arguments.
constexpr int kArgumentLength = kReportLength - kArgumentOffset;
constexpr int kModuleFormOffset = 4;
// Bytes 2 and 3 carry the block's length and index, 4 to 6 stay zero, and a full block of 32 bytes
// ends exactly at the report's end (7 + 32 = 39).
constexpr int kBlockDataOffset = 7;

struct FixedCommand
{
    UsbCommand command;
    unsigned char code;
    unsigned char firstArgument;
    // Null leaves the previous status text standing.
    const char* statusText;
};

// SetFriendlyName and GetPresetName are absent on purpose of the lookup: a command not found here
// is refused by SendCommand. BurnPreset appears both here, with a zero argument, and in
// DataCommandCode, with the caller's bytes.
constexpr FixedCommand kFixedCommands[] = {
    {UsbCommand::CommandA9, 0xA9, 0, nullptr},
    {UsbCommand::Reset, 0xA5, 0, "Sending Reset Command"},
    {UsbCommand::Ping, 0x45, 0, "Sending Ping Command"},
    {UsbCommand::Boot, 0xA0, 0xA6, "Sending Boot Command"},
    {UsbCommand::PrepareForDownload, 0xA6, 0, "Sending Prepare for Download"},
    {UsbCommand::Erase, 0xA1, 0, "Sending Erase Command"},
    {UsbCommand::Checksum, 0xA7, 0, "Sending Checksum Command"},
    {UsbCommand::SoftReset, 0xA8, 0, "Sending Soft Reset Command"},
    {UsbCommand::BurnPreset, 0xAF, 0, "Sending burn preset Command"},
    {UsbCommand::RadioReset, 0xAB, 0, "Sending radio reset Command"},
    {UsbCommand::BootExit, 0xA4, 0, "Sending Boot Exit Command"},
    {UsbCommand::TestLeds, 0xC0, 0, "Sending test leds command"},
    {UsbCommand::ReadFriendlyName, 0x47, 0, "Sending read friendly name command"},
    {UsbCommand::EraseAll, 0x4C, 0, "Sending Erase All Command"},
};

const FixedCommand* FindFixedCommand(UsbCommand command)
{
    for (const FixedCommand& fixed : kFixedCommands) {
        if (fixed.command == command)
            return &fixed;
    }
    return nullptr;
}

// Commands whose arguments are the caller's data, with their codes.
int DataCommandCode(UsbCommand command)
{
    switch (command) {
    case UsbCommand::SetFriendlyName: return 0x46;
    case UsbCommand::GetPresetName: return 0x4A;
    case UsbCommand::BurnPreset: return 0xAF;
    // -1 lies outside the byte range, so it cannot be mistaken for a code; SendCommandWithData
    // then falls back to the fixed table.
    default: return -1;
    }
}

struct MonitorSwitch
{
    int kind;
    unsigned char code;
    const char* statusText;
};

constexpr MonitorSwitch kMonitorSwitches[] = {
    {kMonitorAxis, 0xB1, "Monitor Axis "},
    {kMonitorProcess, 0xB2, "Monitor Process "},
    {kMonitorMidi, 0xB3, "Monitor Midi "},
};

// Rounds up: 32 bytes give 1 block, 33 give 2, and 0 bytes give 0.
int CeilBlocks(int size)
{
    return (size + kDownloadBlockSize - 1) / kDownloadBlockSize;
}

} // namespace

// Examples: 0xB2 is Monitor, 0x47 is Status, 0xC3 is Command. The codes 0xB0 to 0xBF go to
// Monitor; of the rest, those below 0x50 go to Status.
TopMessage ClassOfReport(unsigned char code)
{
    if ((code & 0xF0) == 0xB0)
        return TopMessage::Monitor;
    if (code < 0x50)
        return TopMessage::Status;
    return TopMessage::Command;
}

std::string ReadReportName(const ReportBytes& report)
{
    std::string name;
    // For a 39-byte report this is 33, so offsets 1 to 32 are read; for an empty report it is 0
    // and the loop never runs.
    const std::size_t last = std::min<std::size_t>(report.size(), kReportNameLength + 1);
    for (std::size_t k = 1; k < last; ++k) {
        const unsigned char byte = report[k];
        if (byte == 0)
            break;
        // Other bytes are skipped rather than ending the name, so text after a stray control byte
        // is kept.
        if (byte >= 0x20 && byte <= 0x7F)
            name.push_back(static_cast<char>(byte));
    }
    return name;
}

std::string ShownReceiverName(const std::string& name)
{
    const auto printable = [](unsigned char c) { return c >= 0x20 && c <= 0x7E; };
    const auto visible = [](unsigned char c) { return c > 0x20 && c <= 0x7E; };
    // An empty name passes the first test but fails the second, as does one of blanks only. Taking
    // the bytes as unsigned puts 0x80 and above outside both ranges.
    if (!std::all_of(name.begin(), name.end(), printable) || std::none_of(name.begin(), name.end(), visible))
        return {};
    return name;
}

// The queues refuse every report until they are resized, so this must happen before the first
// Process. The receive buffer gets its full length here because Process writes into it through a
// bare pointer.
UsbLink::UsbLink()
    : m_receiveBuffer(kReportLength, 0)
{
    m_monitorQueue.Resize(kReportLength, kClassQueueSlots);
    m_statusQueue.Resize(kReportLength, kClassQueueSlots);
    m_commandQueue.Resize(kReportLength, kClassQueueSlots);
    m_device.Init(kReportLength, kDeviceQueueSlots, kReportLength, kDeviceQueueSlots);
}

// A connect while a receiver is open is refused and changes nothing: the
// stored path keeps naming the receiver in use, which the list manager relies
// on to recognise it.
bool UsbLink::Connect(const std::string& path)
{
    if (IsConnected())
        return false;
    m_busy = true;
    m_lost = false;
    bool opened = false;
    if (!path.empty()) {
        // Stored before opening, so a failed attempt still changes the path; an empty path leaves
        // the former one in place and counts as a failed connection.
        m_path = path;
        opened = m_device.OpenPath(path);
    }
    m_statusText = opened ? "connection successful" : "ERROR: connection failed";
    m_busy = false;
    return opened;
}

bool UsbLink::Disconnect()
{
    m_busy = true;
    const bool closed = m_device.Close();
    m_statusText = closed ? "disconnection successful" : "ERROR: disconnection failed";
    m_busy = false;
    return closed;
}

void UsbLink::RequestDelayedDisconnect()
{
    m_busy = true;
    m_statusText = "Requested Delayed Disconnect";
    m_device.RequestDelayedClose();
    m_busy = false;
}

void UsbLink::CloseNow()
{
    m_device.Close();
}

bool UsbLink::Enumerate(std::vector<HidDeviceInfo>& list)
{
    list.clear();
    HidDevice::Enumerate(kReceiverVendorId, kReceiverProductId, list);
    // Checks both ids again, so the result does not depend on how strictly the device layer
    // filters.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const HidDeviceInfo& info) {
                                  return info.vendorId != kReceiverVendorId ||
                                         info.productId != kReceiverProductId;
                              }),
               list.end());
    return !list.empty();
}

// Clears what the previous report left in the buffer, so unused bytes, including the report id at
// offset 0, go out as zero. The pointer returned leads into m_report, which the next StartReport
// overwrites: finish and queue one report before starting another.
unsigned char* UsbLink::StartReport(unsigned char code)
{
    m_report.fill(0);
    m_report[kCodeOffset] = code;
    return m_report.data();
}

bool UsbLink::QueueBuiltReport()
{
    // Only a complete report counts as queued, and the listener hears of nothing else. The
    // download reports go to the device directly and do not call it.
    const bool queued = m_device.QueueReport(m_report.data(), kReportLength) == kReportLength;
    if (queued && m_sendListener)
        m_sendListener();
    return queued;
}

bool UsbLink::SendCommand(UsbCommand command)
{
    const FixedCommand* fixed = FindFixedCommand(command);
    if (!fixed || !IsConnected())
        return false;
    // Set after the connection check but before queuing, so the text also changes when the
    // out-queue then refuses the report.
    if (fixed->statusText)
        m_statusText = fixed->statusText;
    StartReport(fixed->code)[kArgumentOffset] = fixed->firstArgument;
    return QueueBuiltReport();
}

bool UsbLink::SendCommandWithData(UsbCommand command, const ReportBytes& data)
{
    const int code = DataCommandCode(command);
    if (code < 0)
        return SendCommand(command);
    if (!IsConnected())
        return false;
    unsigned char* report = StartReport(static_cast<unsigned char>(code));
    // Longer data is cut at 37 bytes; shorter data is followed by the zeros from StartReport. This
    // path leaves the status text alone, even for BurnPreset.
    const std::size_t used = std::min<std::size_t>(data.size(), kArgumentLength);
    std::copy_n(data.begin(), used, report + kArgumentOffset);
    return QueueBuiltReport();
}

bool UsbLink::SetMonitor(int kind, bool on)
{
    const auto* found = std::find_if(std::begin(kMonitorSwitches), std::end(kMonitorSwitches),
                                     [kind](const MonitorSwitch& s) { return s.kind == kind; });
    if (found == std::end(kMonitorSwitches) || !IsConnected())
        return false;
    StartReport(found->code)[kArgumentOffset] = on ? 1 : 0;
    const bool queued = QueueBuiltReport();
    m_statusText = std::string(found->statusText) + (on ? "Enabled" : "Disabled");
    return queued;
}

bool UsbLink::SendModule(int kind, int index, const ReportBytes& moduleBytes)
{
    if (!IsConnected())
        return false;
    unsigned char* report = StartReport(0xC2);
    report[kArgumentOffset] = static_cast<unsigned char>(kind);
    report[kArgumentOffset + 1] = static_cast<unsigned char>(index);
    // 39 - 4 = 35 bytes at most; the kind and index fill offsets 2 and 3 in front of them.
    const std::size_t used = std::min<std::size_t>(moduleBytes.size(), kReportLength - kModuleFormOffset);
    std::copy_n(moduleBytes.begin(), used, report + kModuleFormOffset);
    return QueueBuiltReport();
}

bool UsbLink::RequestModule(int kind, int index)
{
    if (!IsConnected())
        return false;
    unsigned char* report = StartReport(0xC3);
    report[kArgumentOffset] = static_cast<unsigned char>(kind);
    report[kArgumentOffset + 1] = static_cast<unsigned char>(index);
    return QueueBuiltReport();
}

ReportQueue& UsbLink::QueueOf(TopMessage messageClass)
{
    switch (messageClass) {
    case TopMessage::Monitor: return m_monitorQueue;
    case TopMessage::Command: return m_commandQueue;
    // Status and any value outside the enum share this queue, so a reference can be returned on
    // every path.
    default: return m_statusQueue;
    }
}

bool UsbLink::Process()
{
    // The poll comes first because it can end the connection: a lost receiver is closed below.
    const bool written = m_device.Poll();
    if (m_device.IsGone()) {
        CloseLostReceiver();
        return false;
    }
    if (!IsConnected())
        return written;
    // Incoming reports carry their code at offset 0, unlike output reports, which have it at
    // offset 1. Push copies the bytes, so the one buffer serves every round; a report that a full
    // class queue refuses is still taken from the device.
    while (m_device.PopInput(m_receiveBuffer.data(), kReportLength) > 0)
        QueueOf(ClassOfReport(m_receiveBuffer[0])).Push(m_receiveBuffer.data(), kReportLength);
    return written;
}

// Whatever the receiver sent before it went away belongs to a connection that
// no longer exists.
void UsbLink::CloseLostReceiver()
{
    m_device.Close();
    ClearQueues();
    m_lost = true;
    m_statusText = "ERROR: the receiver is gone";
}

bool UsbLink::PopMessage(TopMessage messageClass, ReportBytes& report)
{
    if (!IsConnected())
        return false;
    // Pop writes 39 bytes through a bare pointer, so the room must exist first. When nothing
    // waits, the contents stay as they were and only the size may change.
    report.resize(kReportLength);
    return QueueOf(messageClass).Pop(report.data(), kReportLength) > 0;
}

int UsbLink::PopMessageCode(TopMessage messageClass)
{
    // Borrowing the receive buffer works because Process has already copied its reports into the
    // queues. The rest of the report taken is not handed to the caller.
    return PopMessage(messageClass, m_receiveBuffer) ? m_receiveBuffer[0] : -1;
}

void UsbLink::ClearQueues()
{
    m_monitorQueue.Clear();
    m_statusQueue.Clear();
    m_commandQueue.Clear();
    m_device.ClearQueues();
}

int UsbLink::DroppedReports() const
{
    // ClearQueues leaves these counts alone, so the total keeps growing across connections.
    return m_monitorQueue.OverflowCount() + m_statusQueue.OverflowCount() + m_commandQueue.OverflowCount();
}

void UsbLink::SetDownloadFile(const std::vector<unsigned char>& bytes)
{
    m_downloadBytes = bytes;
    m_fileSize = static_cast<int>(bytes.size());
    m_blockCount = CeilBlocks(m_fileSize);
    // -1 means the header is still to be sent, so a new file begins with its header even if the
    // download is already running.
    m_blockIndex = -1;
}

void UsbLink::StartDownload(bool on)
{
    // The block index is left as it is: stopping and starting again goes on with the next block,
    // while a finished download starts over with the header.
    m_downloadState = (on && IsConnected()) ? DownloadState::Running : DownloadState::Stopped;
}

// A 33-byte file takes four running calls: header, block 0, block 1, end report. The result is
// true on every path, so progress has to be read from the download state and block index.
bool UsbLink::DownloadStep()
{
    if (m_downloadState != DownloadState::Running || m_downloadBytes.empty()) {
        m_busy = false;
        return true;
    }
    m_busy = true;
    if (m_blockIndex < 0) {
        QueueDownloadHeader();
        m_statusText = "Downloading File...";
        m_blockIndex = 0;
    } else if (m_blockIndex < m_blockCount) {
        char text[64];
        // The index is shown before it advances, so it counts the blocks already handed over: the
        // first of two shows 0/2.
        std::snprintf(text, sizeof text, "Downloading File: %d/%d blocks", m_blockIndex, m_blockCount);
        m_statusText = text;
        QueueDownloadBlock();
        ++m_blockIndex;
    } else {
        m_statusText = "File Download completed!";
        m_busy = false;
        QueueDownloadEnd();
        m_blockIndex = -1;
        m_downloadState = DownloadState::Completed;
    }
    return true;
}

// The block field counts one more block when the last one is partial: the
// receiver expects this, so it is sent as it always was.
void UsbLink::QueueDownloadHeader()
{
    // For 33 bytes m_blockCount is already 2 and the field becomes 3; for 64 bytes both are 2.
    const int blockField = m_blockCount + (m_fileSize % kDownloadBlockSize != 0 ? 1 : 0);
    // Only the low 16 bits of the byte sum fit the two-byte field: 300 bytes of 0xFF add up to
    // 76,500 and give 10,964.
    const unsigned sum = std::accumulate(m_downloadBytes.begin(), m_downloadBytes.end(), 0u) & 0xFFFF;
    unsigned char* report = StartReport(0xAA);
    report[2] = static_cast<unsigned char>(m_fileId);
    PutInt(report + 3, 4, m_fileSize, kLittleEndian);
    PutInt(report + 7, 4, blockField, kLittleEndian);
    PutInt(report + 11, 2, sum, kLittleEndian);
    m_device.QueueReport(m_report.data(), kReportLength);
}

void UsbLink::QueueDownloadBlock()
{
    const int start = m_blockIndex * kDownloadBlockSize;
    // The last block may be short: with 33 bytes, block 1 starts at 32 and has length 1.
    // DownloadStep calls this only for an index below the block count, which keeps the length
    // above zero.
    const int length = std::min(kDownloadBlockSize, m_fileSize - start);
    unsigned char* report = StartReport(0xAC);
    report[2] = static_cast<unsigned char>(length);
    // One byte holds the index, so block 256 is sent as 0 again.
    report[3] = static_cast<unsigned char>(m_blockIndex & 0xFF);
    std::copy_n(m_downloadBytes.begin() + start, length, report + kBlockDataOffset);
    m_device.QueueReport(m_report.data(), kReportLength);
}

// The end report carries nothing but its code; DownloadStep queues it after the last block.
void UsbLink::QueueDownloadEnd()
{
    StartReport(0xAE);
    m_device.QueueReport(m_report.data(), kReportLength);
}
