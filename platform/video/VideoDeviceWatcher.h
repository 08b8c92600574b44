#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "common/Status.h"

namespace platform {

// Reports capture devices plugged in and unplugged: entries video<N> created in or removed
// from a device folder. The reports come from the watcher's own thread.
class VideoDeviceWatcher {
public:
    // `arrival` is true for a new entry, false for a removed one; `path` is the entry's.
    using Changed = std::function<void(bool arrival, const std::string& path)>;

    VideoDeviceWatcher() = default;
    ~VideoDeviceWatcher();
    VideoDeviceWatcher(const VideoDeviceWatcher&) = delete;
    VideoDeviceWatcher& operator=(const VideoDeviceWatcher&) = delete;

    // Starts watching `folder` ("/dev"); a running watch is stopped first. Fails, naming the
    // folder, when it cannot be watched.
    common::Status Start(const std::filesystem::path& folder, Changed changed);

    // Synchronous: when it returns, no report runs or will run. Harmless when nothing runs.
    // Must not be called from a report.
    void Stop();

    bool Running() const { return m_thread.joinable(); }

private:
    void Run();
    void Report(const char* events, long length);

    std::filesystem::path m_folder;
    Changed m_changed;
    int m_inotify = -1;
    int m_wake = -1; // an event counter Stop bumps to end the thread's wait
    std::thread m_thread;
};

} // namespace platform
