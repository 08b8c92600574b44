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
// PresenceLockFolder(true), with its failure.
common::Result<std::filesystem::path> ChoosePresenceFolder(const std::filesystem::path& given);

// Checks that `folder` is a real folder (not a link) owned by this user and closed to everyone
// else; with `create` it is made with mode 0700 first when missing. Without `create` a missing
// folder passes, since nobody can have put anything in it.
common::Status CheckPrivateFolder(const std::filesystem::path& folder, bool create);

// Tells other programs that a main window exists. While held, the file "<className>.lock" in the
// lock folder carries a shared flock of this holder; the kernel drops it when the holder closes
// it or dies, so a crashed program never leaves a stale presence behind. The file itself stays.
// Any number of windows of a class may hold it at once (the user may run a program twice), and
// the class counts as present until the last of them lets go.
class PresenceLock {
public:
    PresenceLock() = default;
    PresenceLock(const PresenceLock&) = delete;
    PresenceLock& operator=(const PresenceLock&) = delete;
    ~PresenceLock() { Release(); }

    // Takes the lock beside any other holders. Fails when the folder or file cannot be opened, or
    // when a program keeps the file locked exclusively for longer than a presence test takes.
    // The descriptor is closed on exec, so programs started by the holder do not inherit the
    // presence.
    common::Status Acquire(const std::filesystem::path& folder, const std::string& className);

    void Release();

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Chooses the folder as ChoosePresenceFolder does and takes `lock` there for `className`; the
// failure of either step is returned for the window to show.
common::Status HoldPresence(PresenceLock& lock, const std::filesystem::path& given,
                            const std::string& className);

// The warning a main window shows when HoldPresence failed with `failure`.
std::string PresenceFailureText(const common::Status& failure);

// True when some process holds the presence lock of `className` in `folder`: a non-blocking
// exclusive lock on its file is refused; the exclusive lock lasts only for the test. A missing
// folder or file means nobody is there. Fails only when the file exists but cannot be opened or
// locked for another reason.
common::Result<bool> IsPresent(const std::filesystem::path& folder, const std::string& className);

} // namespace platform
