// Which of fsync and rename the code under test called, in order. A test
// binary that links sync_order_probe.cpp with the linker options
// -Wl,--wrap=fsync -Wl,--wrap=rename sees every such call made by the code
// linked into it; each call still does what it always does.
#pragma once

#include <string>
#include <vector>

namespace sync_order {

// "fsync" or "rename", oldest first, since the last Clear.
std::vector<std::string> Calls();
void Clear();

} // namespace sync_order
