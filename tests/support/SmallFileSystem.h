#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/mount.h>

// A file system of `bytes` bytes (a tmpfs) mounted on a folder of its own, for tests of what a
// full disc does; unmounted when the test ends. Mounting needs the privilege to mount: without
// it Mounted() is false and the test skips.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& at, std::size_t bytes) : m_at(at), m_bytes(bytes)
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

    // Fills the file system to its last byte with the file "filler", so that the first block of
    // any other file fails with "No space left on device".
    void FillUp() const
    {
        std::ofstream filler(m_at / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Twice its size at most: a full disc stops the writes long before, and a folder that is
        // not the small file system is not filled.
        for (std::size_t written = 0;
             written <= 2 * m_bytes &&
             filler.write(block.data(), static_cast<std::streamsize>(block.size()));
             written += block.size()) {
        }
    }

private:
    std::filesystem::path m_at;
    std::size_t m_bytes = 0;
    bool m_mounted = false;
};
