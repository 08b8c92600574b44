#include "updater/rvInstallerLauncher.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "platform/system/StartProgram.h"

using namespace common;

namespace updater {

Status SpawnInstallerLauncher::Start(const std::filesystem::path& installer)
{
    // The download arrives without execute permission; only its owner gets it, nobody else needs
    // it.
    if (chmod(installer.c_str(), 0700) != 0)
        return Status::Fail("Cannot start " + installer.string() + ": " + std::strerror(errno) +
                            ".");
    return platform::StartProgram(installer).status;
}

} // namespace updater
