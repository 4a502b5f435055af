#pragma once
// The back office beside a running station of the day rig.
#include <string>

namespace day {

// Waits up to two minutes for a file a station's script writes (a shot); false when it
// never came.
bool WaitForFile(const std::string& path);
// The back office's program state afresh, on the shop's run and menu folders.
void BexOnShopFolders();

}  // namespace day
