#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <sys/mount.h>

// A file system of `bytes` bytes (a tmpfs) mounted on a folder of its own, for tests of what a
// full disc does; unmounted when the test ends. Mounting needs the privilege to mount: without
// it Mounted() is false and the test skips.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& at, std::size_t bytes) : m_at(at)
    {
        std::error_code ec;
        std::filesystem::create_directories(at, ec);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        m_mounted = !ec && mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                                 options.c_str()) == 0;
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem()
    {
        if (m_mounted)
            umount2(m_at.c_str(), MNT_DETACH);
    }

    bool Mounted() const { return m_mounted; }

    // Remounts it read-only, so nothing can be made or changed there, not even by root.
    bool MakeReadOnly()
    {
        return m_mounted &&
               mount(nullptr, m_at.c_str(), nullptr,
                     MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
    }

private:
    std::filesystem::path m_at;
    bool m_mounted = false;
};
