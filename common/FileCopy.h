#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/PendingFile.h"
#include "common/Status.h"

namespace common {

// Copies `source` byte for byte to `target` through an AtomicFile: the target is replaced only by
// a whole, flushed copy, and stays as it was when anything fails. The copy gets the usual
// permissions of a new file, or with `keepSourceMode` those of the source but set-user-ID and
// set-group-ID (a program copied beside its files stays runnable, with its user's rights only).
// The failure names the file and the reason.
Status CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                         bool keepSourceMode = false);

// Replaces a set of files together, each only by a whole new file (with the usual permissions of
// a new file), with one sync for the set instead of one per file. Every file is written beside
// its target as it is added (a PendingFile: nameless where the file system allows), its
// write-back started at once without waiting; Commit() syncs the file systems of the target
// folders, so every file's data is on disc before any target changes, then puts the files in
// their targets' places and syncs each target folder once, so the new names are on disc when it
// returns.
//
// A failure while adding or syncing deletes every new file and leaves all targets as they were;
// only a failure while putting the files in place can leave the targets before it replaced, each
// by its whole file. So does destruction without Commit(). Each failure names the file and the
// reason; after one, the batch only reports it again.
class FileBatch {
public:
    // At most `heldOpen` new files stay open (without a name) until Commit(); those beyond take
    // their recorded temporary names and are closed, so a large batch does not run the process
    // out of descriptors. The default is half of what the process may have open.
    explicit FileBatch(std::size_t heldOpen = DefaultHeldOpen());
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();

    // Adds a byte-for-byte copy of `source` as the new `target`.
    Status AddCopy(const std::filesystem::path& source, const std::filesystem::path& target);
    // Adds `bytes` as the new `target`.
    Status AddBytes(const std::filesystem::path& target, std::string_view bytes);
    // Puts every file added in its target's place.
    Status Commit();

    // Half the process's limit of open descriptors.
    static std::size_t DefaultHeldOpen();

private:
    // Makes the file and opens the folder it goes to (once per folder) before anything is
    // written to it, so the folder's sync reports any write-back failure of the file.
    Status Begin(const std::filesystem::path& target, PendingFile& file);
    // Starts the file's write-back and keeps it, open or closed by the budget.
    Status Keep(PendingFile&& file);
    Status Failed(Status status);

    struct Folder {
        std::filesystem::path path;
        int fd = -1;
    };

    std::size_t m_heldOpen;
    std::size_t m_open = 0;
    std::vector<PendingFile> m_files;
    std::vector<Folder> m_folders;
    Status m_failure;
};

} // namespace common
