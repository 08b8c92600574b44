#pragma once

#include <filesystem>

#include "common/Status.h"

namespace updater {

// Starts the downloaded installer. The update window asks through this interface, so tests can
// record what would have been started instead of starting it.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;

    // Starts `installer` (an absolute path) and returns without waiting for it. Fails with the
    // system's reason.
    virtual common::Status Start(const std::filesystem::path& installer) = 0;
};

// Makes the installer executable for its owner and starts it directly, without a shell and
// without arguments; it keeps running after the update checker ends.
class SpawnInstallerLauncher : public InstallerLauncher {
public:
    common::Status Start(const std::filesystem::path& installer) override;
};

} // namespace updater
