#pragma once

#include <filesystem>

#include "common/Status.h"

namespace platform {

// A lock file that one holder at a time may hold: an exclusive flock on the file, which the
// kernel drops when the holder closes it or dies, so a program that is killed never leaves it
// held. The file itself stays. Two holders in one process (two objects) exclude each other as
// two processes do.
class ExclusiveLock {
public:
    ExclusiveLock() = default;
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    ~ExclusiveLock() { Release(); }

    // Takes the lock on `file` (made when missing) without waiting for it. True: this object
    // holds it (also when it held it already); false with an ok status: another holder has it;
    // a failed status: the file could not be made, opened or locked, with the system's reason.
    // The descriptor is closed on exec, so programs started by the holder do not hold it too.
    common::Result<bool> TryAcquire(const std::filesystem::path& file);

    void Release();

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
