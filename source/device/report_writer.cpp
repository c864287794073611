#include "report_writer.h"

#include "report_queue.h"

#include <hidapi.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A report whose write failed is tried this often in all before the failure
// is reported: one refused write must not lose a block of a firmware image,
// while a receiver that is gone refuses every try at once.
constexpr int kWriteTries = 3;
// How long Flush gives the thread to start writing: only a machine too busy
// to run it takes longer, and the window had better wait than lose order.
constexpr auto kStartWait = std::chrono::milliseconds(100);
// A USB host gives up on an output report after 5 s; a thread Close left
// blocked has ended by then, and the program waits for it before it ends.
constexpr int kExitWaitMs = 6000;

// The threads Close left blocked in hidapi. Never destroyed: such a thread
// may still run while the program's static objects go away.
class AbandonedWrites
{
public:
    static AbandonedWrites& Get()
    {
        static auto* writes = new AbandonedWrites;
        return *writes;
    }

    void Add()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_waitAtExitRegistered) {
            m_waitAtExitRegistered = true;
            std::atexit([] { Get().WaitForNone(kExitWaitMs); });
        }
        ++m_count;
    }

    void Remove()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_count;
        m_ended.notify_all();
    }

    bool WaitForNone(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_count == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_count = 0;
    bool m_waitAtExitRegistered = false;
};

} // namespace

// Everything the thread and the owner share. The thread keeps it alive after
// the owner is gone, when Close left it blocked in a write.
struct ReportWriter::Shared
{
    Shared(hid_device* device, int slotLength, int slotCount)
        : handle(device), buffer(static_cast<std::size_t>(slotLength > 0 ? slotLength : 0), 0)
    {
        queue.Resize(slotLength, slotCount);
    }

    hid_device* const handle;
    // Held by each hidapi call on the handle.
    std::mutex handleMutex;

    std::mutex mutex;
    std::condition_variable work;     // the thread waits here for a Flush or Close
    std::condition_variable progress; // Flush waits here for the thread
    ReportQueue queue;
    std::vector<unsigned char> buffer;
    bool handedOver = false; // a Flush handed the queue over and the thread has not emptied it
    bool started = false;    // the thread began the run it was handed
    bool writing = false;
    Clock::time_point startedAt;
    Clock::time_point writeStartedAt;
    int failedWrites = 0;
    int shortWrites = 0;
    bool closing = false;
    bool abandoned = false; // the thread closes the handle when its write returns
};

ReportWriter::ReportWriter(hid_device_* handle, int slotLength, int slotCount)
    : m_shared(std::make_shared<Shared>(handle, slotLength, slotCount)),
      m_thread(&ReportWriter::Run, m_shared)
{
}

ReportWriter::~ReportWriter()
{
    Close();
}

int ReportWriter::Queue(const unsigned char* bytes, int n)
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->closing)
        return 0;
    return m_shared->queue.Push(bytes, n);
}

void ReportWriter::DropQueued()
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->queue.Clear();
}

ReportWriter::Progress ReportWriter::Flush()
{
    Shared& s = *m_shared;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.handedOver && !s.queue.IsEmpty() && !s.closing) {
        const Clock::time_point handedAt = Clock::now();
        s.handedOver = true;
        s.started = false;
        s.work.notify_one();
        for (;;) {
            const Clock::time_point deadline =
                s.started ? s.startedAt + std::chrono::milliseconds(kFlushWaitMs) : handedAt + kStartWait;
            if (!s.handedOver || Clock::now() >= deadline)
                break;
            s.progress.wait_until(lock, deadline);
        }
    }
    Progress progress;
    progress.drained = !s.handedOver && s.queue.IsEmpty();
    progress.failedWrites = std::exchange(s.failedWrites, 0);
    progress.shortWrites = std::exchange(s.shortWrites, 0);
    progress.stalled =
        s.writing && Clock::now() - s.writeStartedAt >= std::chrono::milliseconds(kStallLimitMs);
    return progress;
}

int ReportWriter::TryRead(unsigned char* buffer, std::size_t length)
{
    std::unique_lock<std::mutex> handleLock(m_shared->handleMutex, std::try_to_lock);
    if (!handleLock.owns_lock())
        return 0;
    return hid_read(m_shared->handle, buffer, length);
}

void ReportWriter::Close()
{
    if (!m_thread.joinable())
        return;
    Shared& s = *m_shared;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.closing = true;
    s.queue.Clear();
    if (s.writing) {
        s.abandoned = true;
        AbandonedWrites::Get().Add();
        lock.unlock();
        m_thread.detach();
        return;
    }
    lock.unlock();
    s.work.notify_one();
    m_thread.join();
    hid_close(s.handle);
}

bool ReportWriter::WaitForAbandonedWrites(int milliseconds)
{
    return AbandonedWrites::Get().WaitForNone(milliseconds);
}

namespace {

// One report with its tries; the lock is not held meanwhile, so the owner
// goes on queuing and can close.
int WriteWithTries(hid_device* handle, std::mutex& handleMutex, const std::vector<unsigned char>& report,
                   const bool& closing, std::unique_lock<std::mutex>& lock)
{
    int written = -1;
    for (int tries = 0; tries < kWriteTries && written < 0 && !closing; ++tries) {
        lock.unlock();
        {
            const std::lock_guard<std::mutex> handleLock(handleMutex);
            written = hid_write(handle, report.data(), report.size());
        }
        lock.lock();
    }
    return written;
}

} // namespace

void ReportWriter::Run(std::shared_ptr<Shared> shared)
{
    Shared& s = *shared;
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.work.wait(lock, [&s] { return s.handedOver || s.closing; });
        if (s.closing)
            break;
        s.started = true;
        s.startedAt = Clock::now();
        s.progress.notify_all();
        while (!s.closing && !s.queue.IsEmpty()) {
            const int length = s.queue.Pop(s.buffer.data(), static_cast<int>(s.buffer.size()));
            s.writing = true;
            s.writeStartedAt = Clock::now();
            const int written = WriteWithTries(s.handle, s.handleMutex, s.buffer, s.closing, lock);
            s.writing = false;
            if (written < 0)
                ++s.failedWrites;
            else if (written != length)
                ++s.shortWrites;
        }
        s.handedOver = false;
        s.progress.notify_all();
    }
    if (!s.abandoned)
        return;
    lock.unlock();
    hid_close(s.handle);
    AbandonedWrites::Get().Remove();
}
