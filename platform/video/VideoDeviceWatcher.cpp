/*
 * Watches a device folder through inotify on a background thread and reports each video<N> entry
 * that appears or disappears through the Changed callback, which runs on that thread. Start opens
 * an inotify descriptor and an eventfd, then launches Run, which polls both. Stop writes to the
 * eventfd to end Run, joins the thread and closes both descriptors. Report walks the raw records
 * Run reads.
 */
#include "platform/video/VideoDeviceWatcher.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace common;

namespace platform {

namespace {

// "video12" passes, while "video", "videox" and "video12p" fail, because the number must run to
// the end of the name.
bool IsVideoNode(std::string_view name)
{
    constexpr std::string_view prefix = "video";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return false;
    int number = 0;
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(name.data() + prefix.size(), last, number);
    return error == std::errc() && end == last;
}

// Resetting to -1 makes a second call close nothing.
void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

VideoDeviceWatcher::~VideoDeviceWatcher()
{
    Stop();
}

Status VideoDeviceWatcher::Start(const std::filesystem::path& folder, Changed changed)
{
    // A restart joins any earlier thread and closes its descriptors before new ones replace them.
    Stop();
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A device node appears by creation; a rename into the folder counts too (udev may lay a
    // node down under a temporary name).
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
    if (m_inotify < 0 || m_wake < 0 || ::inotify_add_watch(m_inotify, folder.c_str(), mask) < 0) {
        // errno is saved before the closes, which may overwrite it.
        const int error = errno;
        CloseIfOpen(m_inotify);
        CloseIfOpen(m_wake);
        return Status::Fail("Cannot watch the device folder " + folder.string() + ": " +
                            std::error_code(error, std::generic_category()).message() + ".");
    }
    m_folder = folder;
    m_changed = std::move(changed);
    m_thread = std::thread([this] { Run(); });
    return Status::Ok();
}

void VideoDeviceWatcher::Stop()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        // This makes poll in Run return with watched[1] set, so join does not wait forever.
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    CloseIfOpen(m_inotify);
    CloseIfOpen(m_wake);
}

void VideoDeviceWatcher::Run()
{
    // Aligned for the event records the kernel lays into it.
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd watched[2] = {{m_inotify, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(watched, 2, -1) == -1) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake check wins, so once Stop has written, pending inotify events are dropped.
        if (watched[1].revents != 0 || (watched[0].revents & (POLLERR | POLLNVAL)) != 0)
            return;
        const ssize_t length = ::read(m_inotify, events, sizeof events);
        if (length > 0)
            Report(events, static_cast<long>(length));
        else if (length == -1 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

void VideoDeviceWatcher::Report(const char* events, long length)
{
    // Each record is a fixed header followed by event.len name bytes, so the loop stops when no
    // full header remains.
    for (long offset = 0; offset + static_cast<long>(sizeof(inotify_event)) <= length;) {
        inotify_event event;
        std::memcpy(&event, events + offset, sizeof event);
        const char* name = events + offset + sizeof(inotify_event);
        offset += static_cast<long>(sizeof(inotify_event) + event.len);
        if (event.len == 0 || (event.mask & IN_ISDIR) != 0)
            continue;
        // strnlen drops the null padding that pads the name within event.len.
        const std::string_view entry(name, strnlen(name, event.len));
        if (!IsVideoNode(entry) || !m_changed)
            continue;
        // Deletions and moves out of the folder report false.
        const bool arrival = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;
        m_changed(arrival, (m_folder / std::string(entry)).string());
    }
}

} // namespace platform
