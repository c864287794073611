/*
 * Turns inotify events of one folder into device changes. Open creates the descriptor and hands it
 * to the object, which closes it when destroyed; Take drains what has gathered since the last call
 * and keeps the names with the wanted prefix.
 */
#include "node_folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace {

// Renames count as well: a node moved in has arrived, one moved out is removed.
constexpr std::uint32_t kNodeEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;

DeviceChange::Kind KindOf(std::uint32_t mask)
{
    return (mask & (IN_CREATE | IN_MOVED_TO)) != 0 ? DeviceChange::Kind::Arrived : DeviceChange::Kind::Removed;
}

} // namespace

std::unique_ptr<NodeFolderWatch> NodeFolderWatch::Open(const std::string& folder, const std::string& prefix)
{
    const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    if (inotify_add_watch(descriptor, folder.c_str(), kNodeEvents) < 0) {
        // No object owns the descriptor yet, so it would leak here.
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<NodeFolderWatch>(new NodeFolderWatch(descriptor, folder, prefix));
}

NodeFolderWatch::NodeFolderWatch(int descriptor, std::string folder, std::string prefix)
    : m_descriptor(descriptor), m_folder(std::move(folder)), m_prefix(std::move(prefix))
{
}

NodeFolderWatch::~NodeFolderWatch()
{
    close(m_descriptor);
}

// The descriptor does not block: a read with nothing waiting fails at once.
std::vector<DeviceChange> NodeFolderWatch::Take()
{
    std::vector<DeviceChange> changes;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = read(m_descriptor, buffer, sizeof buffer);
        if (length <= 0)
            return changes;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            if (event.len > 0 && (event.mask & kNodeEvents) != 0 && std::strncmp(name, m_prefix.c_str(), m_prefix.size()) == 0)
                changes.push_back({KindOf(event.mask), m_folder + "/" + name});
            // The name is padded and len counts the padding: "hidraw3" takes 8 bytes with its
            // null, padded to 16, so the step is 16 + 16 = 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}
