/*
 * Logs each wrapped call in one list under one mutex, then passes it on to the real function and
 * returns its result.
 */
#include "sync_order_probe.h"

#include <mutex>

namespace {

std::mutex& CallsLock()
{
    // Built on first use, so a call made during another file's static initialization finds it
    // ready.
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& Recorded()
{
    static std::vector<std::string> calls;
    return calls;
}

void Record(const char* call)
{
    std::lock_guard<std::mutex> guard(CallsLock());
    Recorded().push_back(call);
}

} // namespace

namespace sync_order {

std::vector<std::string> Calls()
{
    std::lock_guard<std::mutex> guard(CallsLock());
    return Recorded();
}

void Clear()
{
    std::lock_guard<std::mutex> guard(CallsLock());
    Recorded().clear();
}

} // namespace sync_order

extern "C" {

int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd)
{
    // Noted before the real call, so a failing one is listed too.
    Record("fsync");
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to)
{
    Record("rename");
    return __real_rename(from, to);
}

}
