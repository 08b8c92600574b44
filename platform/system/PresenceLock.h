#pragma once

#include <filesystem>
#include <string>

#include "common/Status.h"

namespace platform {

// The folder that holds the presence locks: $XDG_RUNTIME_DIR when it is set to an absolute path,
// else "/tmp/pelmora-<uid>", which only its owner may enter. With `create` the fallback folder is
// made (mode 0700) when missing; without it a missing folder is returned as it is, since a folder
// nobody made holds no locks. Fails when the fallback folder exists but is not a real folder owned
// by this user and closed to others, because another user could then fake or hide a presence.
common::Result<std::filesystem::path> PresenceLockFolder(bool create);

// The folder a main window keeps its presence lock in: `given` when set (tests), else
// PresenceLockFolder(true); empty when there is none.
std::filesystem::path ChoosePresenceFolder(const std::filesystem::path& given);

// Checks that `folder` is a real folder (not a link) owned by this user and closed to everyone
// else; with `create` it is made with mode 0700 first when missing. Without `create` a missing
// folder passes, since nobody can have put anything in it.
common::Status CheckPrivateFolder(const std::filesystem::path& folder, bool create);

// Tells other programs that a main window exists. While held, the file "<className>.lock" in the
// lock folder carries an exclusive flock; the kernel drops it when the holder closes it or dies,
// so a crashed program never leaves a stale presence behind. The file itself stays.
class PresenceLock {
public:
    PresenceLock() = default;
    PresenceLock(const PresenceLock&) = delete;
    PresenceLock& operator=(const PresenceLock&) = delete;
    ~PresenceLock() { Release(); }

    // Takes the lock without waiting. Fails when the folder or file cannot be opened, or when
    // another holder (another instance of the same window) has it already. The descriptor is
    // closed on exec, so programs started by the holder do not inherit the presence.
    common::Status Acquire(const std::filesystem::path& folder, const std::string& className);

    void Release();

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// True when some process holds the presence lock of `className` in `folder`: a non-blocking
// shared lock on its file is refused. A missing folder or file means nobody is there. Fails only
// when the file exists but cannot be opened or locked for another reason.
common::Result<bool> IsPresent(const std::filesystem::path& folder, const std::string& className);

} // namespace platform
