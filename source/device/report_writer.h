// The writes of one open hidapi device, made on a thread of its own.
//
// A hidraw write blocks until the receiver takes the report, whatever the
// non-blocking flag says, so a receiver that stops taking reports would hold
// whoever writes. The owner queues reports here and calls Flush at its poll;
// the thread writes them in queue order. The owner reads through TryRead,
// which uses the handle only while no write holds it: hidapi keeps per-handle
// state (its last error) that two threads must not change at once.
//
// Error contract: nothing throws. Flush waits a few milliseconds at most and
// nothing else waits on the receiver; failures are results of Flush.
#pragma once

#include <cstddef>
#include <memory>
#include <thread>

struct hid_device_;

class ReportWriter
{
public:
    // A write blocked this long means the receiver no longer takes reports.
    // Shorter than a second so that the window, which looks at its receiver
    // every 200 ms, shows the loss within a second of the write.
    static constexpr int kStallLimitMs = 800;
    // Flush waits this long for the thread to write what it was handed, once
    // the thread began; a healthy receiver takes a report in about 1 ms.
    static constexpr int kFlushWaitMs = 5;

    // Takes over `handle` for writing; it must stay open until Close.
    ReportWriter(hid_device_* handle, int slotLength, int slotCount);
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Queues one report for the next Flush. Returns the bytes queued, 0 when
    // the queue is full and the report is refused.
    int Queue(const unsigned char* bytes, int n);

    struct Progress
    {
        bool drained = true;  // nothing queued and no write going on
        int failedWrites = 0; // reports every try of which failed, since the last Flush
        int shortWrites = 0;  // reports hidapi took only in part, since the last Flush
        bool stalled = false; // a write has been blocked for kStallLimitMs or more
    };
    // Drops what is queued; a report being written goes on.
    void DropQueued();

    // Hands what is queued to the thread and waits until it is written, for
    // kFlushWaitMs from the first write on at most. A thread that is still
    // busy with an earlier Flush is not waited for.
    Progress Flush();

    // One read of hidapi without waiting, when no write holds the handle:
    // hidapi's result (-1 for a failure), or 0 while a write goes on.
    int TryRead(unsigned char* buffer, std::size_t length);

    // Drops what is queued, ends the thread and closes the handle. When a
    // write is blocked in hidapi, the thread closes the handle itself once
    // hidapi returns, and Close does not wait for it. Called by the destructor.
    void Close();

    // Waits up to `milliseconds` for the threads Close left blocked; true when
    // none is left. The program waits this way before it ends.
    static bool WaitForAbandonedWrites(int milliseconds);

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
