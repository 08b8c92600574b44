#pragma once

#include <string>

namespace scanner {

// The data-root folders the installer marks with an empty placeholder file "NoFile", so that the
// folders exist: "video", "frames", "models", "update" and "scans", in this order.
inline constexpr const char* kMarkedFolders[] = {"video", "frames", "models", "update", "scans"};

// Deletes the placeholder of each marked folder of `dataRoot` (with a trailing '/') that has one;
// returns how many went. A placeholder that cannot be deleted stays; it is empty and harmless.
int RemoveFolderMarkers(const std::string& dataRoot);

} // namespace scanner
