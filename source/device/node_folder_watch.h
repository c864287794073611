// Device nodes appearing in and leaving a folder (/dev), watched with inotify:
// the kernel makes and removes them whether or not a device daemon runs.
//
// Error contract: nothing throws and nothing blocks. Open returns null when
// the folder cannot be watched; Take returns nothing once the watch failed.
#pragma once

#include "device_watch.h"

#include <memory>
#include <string>
#include <vector>

class NodeFolderWatch
{
public:
    // Watches `folder` for nodes whose names start with `prefix` ("hidraw").
    static std::unique_ptr<NodeFolderWatch> Open(const std::string& folder, const std::string& prefix);
    ~NodeFolderWatch();
    NodeFolderWatch(const NodeFolderWatch&) = delete;
    NodeFolderWatch& operator=(const NodeFolderWatch&) = delete;

    // The nodes made and removed since the last call, as paths in the folder.
    std::vector<DeviceChange> Take();

private:
    NodeFolderWatch(int descriptor, std::string folder, std::string prefix);

    int m_descriptor;
    std::string m_folder;
    std::string m_prefix;
};
