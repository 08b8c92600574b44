#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "common/Status.h"

namespace common {

// Why reading a file failed, for readers that word the failure their own way.
struct WholeFileFailure {
    // Open: the file could not be opened (`error` is errno; EISDIR for a folder). NotRegular: it
    // is no file but a named pipe, a device or a socket. TooLarge: it holds more bytes than the
    // reader takes. Read: a read failed (`error` is errno).
    enum class Step { None, Open, NotRegular, TooLarge, Read } step = Step::None;
    int error = 0;
};

// No limit on the size of the file read.
inline constexpr uint64_t kAnyFileSize = std::numeric_limits<uint64_t>::max();

// A regular file open for reading, the one way every reader of outside files opens them. A named
// pipe would make the open or the first read wait for a writer that never comes, and a device
// such as /dev/zero never ends, so only regular files are opened: the type is tested before the
// open (a device is not even opened), the open does not wait, and the opened file is tested
// again, so nothing swapped in meanwhile gets through. Closes the file when it goes.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Opens `path`. Fails naming the file and the reason: the system's, "it is a named pipe
    // (FIFO), not a regular file" and so on; `why`, when given, receives the step and errno.
    Status Open(const std::filesystem::path& path, WholeFileFailure* why = nullptr);

    // The size the system stated at the open: 0 for files whose size it does not know (those
    // under /proc), which are read to their end all the same.
    uint64_t StatedSize() const { return m_statedSize; }

    // The open file, for readers that hand it to the system themselves; -1 before Open.
    int Descriptor() const { return m_fd; }

    // The permission bits of the file.
    unsigned Mode() const { return m_mode; }

    // Appends what follows in the file to `bytes` until `bytes` holds `limit` bytes or the file
    // ends. Fails with the system's reason (`why`: Read), leaving `bytes` as it was read so far.
    Status ReadUpTo(std::string& bytes, std::size_t limit, WholeFileFailure* why = nullptr);

    // True when a read met the end of the file.
    bool Ended() const { return m_ended; }

    // The file's name as given to Open, for messages.
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    uint64_t m_statedSize = 0;
    unsigned m_mode = 0;
    bool m_ended = false;
};

// Reads every byte of `path` up to its end (files whose size the system does not know, such as
// those under /proc, included). Refuses anything but a regular file (see InputFile), and a file
// of more than `maxBytes` bytes before reading it (or, when its size is not known, as soon as it
// has given more). The failure names the file and the reason; `why`, when given, receives the
// step that failed and its error number.
Result<std::string> ReadWholeFile(const std::filesystem::path& path,
                                  WholeFileFailure* why = nullptr,
                                  uint64_t maxBytes = kAnyFileSize);

} // namespace common
