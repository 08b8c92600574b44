#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "common/Status.h"

namespace common {

// The permissions a file written at `target` gets: those of the file it replaces, or those of a
// new file under the process's creation mask (0666 less the umask). Files written beside their
// target and renamed onto it (which start private to the process) take these before the rename.
unsigned NewFileMode(const std::filesystem::path& target);

// True for the name of a temporary file this suite writes beside its target before renaming it
// (AtomicFile, CopyFileReplacing): "<name>.tmp-" and six letters or digits.
bool IsTemporaryFileName(std::string_view name);

// Deletes the temporary files (IsTemporaryFileName, regular files only) anywhere under `root`
// that a killed writer left behind. Only for a folder no writer of the suite uses at the moment:
// a running writer's file would go too. Returns how many were deleted; what cannot be read or
// deleted is left alone.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& root);

// Replaces `target` with `bytes` the way AtomicFile does, but without syncing the file or its
// folder to the disc: for scratch files that are made again and read back at once (the frame
// store, a model file's unpacked parts). A failed or interrupted write leaves the old file and
// never a short one under the name; only a crash of the whole machine can cut the new one short.
// Fails with "Cannot write <target>: <the system's reason>."
Status ReplaceFileUnsynced(const std::filesystem::path& target, std::string_view bytes);

// Replaces a file all at once: the bytes go to a temporary file "<target>.tmp-XXXXXX" in the
// target's own folder (rename is atomic only within one file system), and Commit() renames it
// over the target after a successful flush and close, and makes the new name last by syncing
// the folder. Until the rename the old file stays as it was; a failure, or destruction without
// Commit(), deletes the temporary file.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Creates the temporary file. The new file gets the old target's permission bits, or the
    // usual ones for a new file.
    Status Open(const std::filesystem::path& target);

    // Appends bytes. The first failure is kept and reported by Commit(); later writes do nothing.
    void Write(const char* data, std::size_t size);

    // Flushes to disk, closes and renames over the target, checking each step. Reports the first
    // failure of any write before it. After a failure the target is untouched.
    Status Commit();

    // Deletes the temporary file and leaves the target as it was.
    void Discard();

    // Gives the new file the permission bits `mode` instead of the usual ones (after Open).
    Status SetMode(unsigned mode);

    bool IsOpen() const { return m_fd >= 0; }
    const std::filesystem::path& Target() const { return m_target; }

private:
    void RecordFailure(const char* action, int error);

    int m_fd = -1;
    off_t m_written = 0;        // bytes written so far
    off_t m_writeBackStart = 0; // the first byte whose write-back has not been started
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    Status m_error;
};

} // namespace common
