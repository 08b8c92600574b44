#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "common/PendingFile.h"
#include "common/Status.h"

namespace common {

// Replaces `target` with `bytes` the way AtomicFile does, but without syncing the file or its
// folder to the disc: for scratch files that are made again and read back at once (the frame
// store, a model file's unpacked parts). A failed or interrupted write leaves the old file and
// never a short one under the name, nor a temporary one (PendingFile); only a crash of the whole
// machine can cut the new one short.
// Fails with "Cannot write <target>: <the system's reason>."
Status ReplaceFileUnsynced(const std::filesystem::path& target, std::string_view bytes);

// Replaces a file all at once: the bytes go to a new file beside the target (a PendingFile,
// nameless where the file system allows), and Commit() puts it in the target's place after a
// successful flush, and makes the new name last by syncing the folder. Until then the old file
// stays as it was; a failure, or destruction without Commit(), deletes the new file.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Creates the new file. It gets the old target's permission bits, or the usual ones for a
    // new file.
    Status Open(const std::filesystem::path& target);

    // Appends bytes. The first failure is kept and reported by Commit(); later writes do nothing.
    void Write(const char* data, std::size_t size);

    // Flushes to disk and puts the file in the target's place, checking each step. Reports the
    // first failure of any write before it. After a failure the target is untouched.
    Status Commit();

    // Deletes the new file and leaves the target as it was.
    void Discard();

    // Gives the new file the permission bits `mode` instead of the usual ones (after Open).
    Status SetMode(unsigned mode);

    bool IsOpen() const { return m_file.Descriptor() >= 0; }
    const std::filesystem::path& Target() const { return m_target; }

private:
    void RecordFailure(const char* action, int error);

    PendingFile m_file;
    off_t m_written = 0;        // bytes written so far
    off_t m_writeBackStart = 0; // the first byte whose write-back has not been started
    std::filesystem::path m_target;
    Status m_error;
};

} // namespace common
