// One HID device at a time over hidapi: listing, opening by path, a queue of
// reports to write and a queue of reports read, moved in one poll, and an
// optional copy of the raw traffic for the debug dialog. The writes run on a
// thread of the open device (ReportWriter): a write can block for as long as
// the receiver does not take the report.
//
// Only the hidapi functions are used, never a backend of our own choosing: the
// executable links either the system hidapi or the simulated receiver.
//
// Error contract: nothing throws, and no call waits on the receiver for more
// than a few milliseconds. Failures are results (false, or 0 bytes); the
// caller decides what the user sees.
#pragma once

#include "report_queue.h"
#include "report_writer.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct hid_device_;

struct HidDeviceInfo
{
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::wstring serialNumber;
    std::wstring manufacturer;
    std::wstring product;

    void Reset();
};

class HidDevice
{
public:
    // Each capture keeps at most this many bytes until it is taken.
    static constexpr std::size_t kCaptureLimit = 10000;

    HidDevice() = default;
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Sizes both queues (called once by the owner), clears them and resets
    // capture, delayed close, overflow count and info; a device still open is
    // closed first.
    void Init(int outLength, int outCount, int inLength, int inCount);

    // Appends every device hidapi lists for the two ids to `list`, in hidapi's
    // order; the list is not emptied first. False when hidapi listed nothing.
    static bool Enumerate(uint16_t vendorId, uint16_t productId, std::vector<HidDeviceInfo>& list);

    // Opens the device at `path` (only while none is open) and reads its three
    // strings. False when hidapi cannot open it; nothing changes then but
    // LastOpenError.
    bool OpenPath(const std::string& path);
    // The errno hidapi left when the last OpenPath failed (EACCES: the system
    // refused this user access), 0 after one that succeeded.
    int LastOpenError() const { return m_lastOpenError; }

    bool IsOpen() const { return m_handle != nullptr; }

    // Closes at once, dropping queued reports; cancels a pending delayed close.
    // A write blocked in hidapi is left to end on its thread, which then closes
    // the handle: Close never waits for the receiver. False when no device was open.
    bool Close();

    // Makes the next Poll close the device once it has written every queued
    // report. Does nothing while no device is open.
    void RequestDelayedClose();

    // Queues one report for the next Poll. Returns the bytes queued, 0 when the
    // out-queue is full (the report is lost and counted as overflow) or no
    // device is open.
    int QueueReport(const unsigned char* bytes, int n);
    // Reports a full out-queue refused since Init.
    int OutQueueOverflowCount() const { return m_outOverflowCount; }

    // Empties both queues; the device stays as it is.
    void ClearQueues();

    // Takes the oldest report read. Returns the bytes copied, 0 when none waits.
    int PopInput(unsigned char* destination, int n);

    // Hands the queued reports to the writing thread and waits a few
    // milliseconds at most for them to be written; what is left is written
    // meanwhile and its outcome seen by a later Poll. Then reads until hidapi
    // has nothing more or the in-queue is full (skipped while a write holds the
    // device), then carries out a delayed close once everything was written.
    // False when a write failed, was short or is stalled.
    // A failed write or read marks the device gone (IsGone): hidapi fails them
    // only for a device that was unplugged or whose node went away. So does a
    // write blocked for ReportWriter::kStallLimitMs: the receiver no longer
    // takes reports, and nothing queued after it would arrive.
    bool Poll();
    // A write or read of the open device failed or stalled since it was
    // opened; the owner closes it. False again after Close or OpenPath.
    bool IsGone() const { return m_gone; }

    void SetCapture(bool on) { m_capture = on; }
    bool IsCapturing() const { return m_capture; }
    // Hand over the bytes captured since the last call and empty the capture.
    void TakeSentCapture(std::vector<unsigned char>& bytes);
    void TakeReceivedCapture(std::vector<unsigned char>& bytes);

    const HidDeviceInfo& Info() const { return m_info; }
    const ReportQueue& InQueue() const { return m_inQueue; }

    // Six lines describing `info`, as printed when a receiver is probed.
    static void DumpInfo(const HidDeviceInfo& info, std::ostream& out);

private:
    void ReadAvailable();
    void Capture(std::vector<unsigned char>& capture, const unsigned char* bytes, int n) const;

    std::vector<unsigned char> m_sentCapture;
    std::vector<unsigned char> m_receivedCapture;
    bool m_capture = false;
    HidDeviceInfo m_info;
    hid_device_* m_handle = nullptr;
    std::unique_ptr<ReportWriter> m_writer;
    int m_outLength = 0;
    int m_outCount = 0;
    int m_outOverflowCount = 0;
    std::vector<unsigned char> m_readBuffer;
    ReportQueue m_inQueue;
    bool m_delayedClose = false;
    bool m_gone = false;
    int m_lastOpenError = 0;
};
