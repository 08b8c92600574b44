#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <sys/types.h>

#include "common/Status.h"

namespace common {

// The journal of temporary names. A file written beside its target has no name until it takes
// the target's (PendingFile), except where the file system cannot make a file without a name
// and for the instant between naming it and renaming it onto the target. Each such temporary
// name is recorded in a journal of the writing process before the name exists and struck out
// once it is gone, so that after a kill the next program to start removes exactly what the
// killed one left, and never a file of the user's that is only named alike.
//
// Every process keeps one journal file "<folder>/<pid>-XXXXXX.journal", locked (flock) for as
// long as the process lives, so a journal whose lock can be taken belongs to an ended process.
// A start that settles only part of an ended journal replaces it, under the same name and
// unlocked, by one of the entries left ("<name>-XXXXXX.rewrite" until it is whole). Whoever
// deletes or replaces a journal holds its lock and has checked that the name still leads to the
// file it locked, so programs starting together never act on a journal another replaced.
// Recording is best effort: when no folder was given or the journal cannot be written, the
// write itself goes on, only unrecorded; RecordingOfTemporaries() says so and why.

// From now on this process records its temporary names in `folder` (a private folder of this
// user: whoever may write there could have files deleted). The journal is made at once, so a
// folder that cannot hold it (read-only, full) is known now rather than at the first write.
// Until it is called nothing is recorded; an empty folder ends the recording.
void RecordTemporariesIn(const std::filesystem::path& folder);

// Whether this process's temporary names are recorded: fails with the reason when no folder was
// given or its journal could not be made there.
Status RecordingOfTemporaries();

// Removes the temporary files that ended processes recorded in the journals in `folder` and
// never struck out. A file goes only on proof that it is still the recorded one: made at the
// recorded moment where the file system keeps that, and with the same device and inode; on a
// file system mounted anew since (which numbers its files afresh), made at the recorded moment.
// A name recorded just before its file was made goes only as an empty file. A name is settled
// once its file went, or its folder is there without it (or with another file under it); a
// journal goes once all its names are settled, and until then keeps the others, so a file on a
// stick or share that is away at this start goes at a later one. Entries that are not whole
// paths are ignored. Journals of running processes, and what is not a regular file or cannot be
// read or deleted, are left alone. Returns how many files went.
std::size_t RemoveTemporariesOfEndedWriters(const std::filesystem::path& folder);

// What tells a file from one that took its name later: its device and inode (an inode number is
// given again soon after its file is deleted) and, where the file system keeps it, the moment it
// was made.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool bornKnown = false;
    int64_t bornSeconds = 0;
    uint32_t bornNanoseconds = 0;
};

// The identity of the open file `fd`; false when it cannot be read.
bool IdentityOf(int fd, FileIdentity& identity);

// One temporary name in this process's journal, struck out when Forget() runs or the entry is
// destroyed. Move-only.
class JournalEntry {
public:
    JournalEntry() = default;
    JournalEntry(const JournalEntry&) = delete;
    JournalEntry& operator=(const JournalEntry&) = delete;
    JournalEntry(JournalEntry&& other) noexcept;
    JournalEntry& operator=(JournalEntry&& other) noexcept;
    ~JournalEntry() { Forget(); }

    // `path` (absolute) is about to be created exclusively (O_EXCL).
    void RecordIntent(const std::filesystem::path& path);
    // `path` (absolute) is, or is about to be, the file `identity`.
    void RecordFile(const std::filesystem::path& path, const FileIdentity& identity);
    // The name is gone (renamed onto its target or deleted).
    void Forget();

private:
    std::string m_path; // empty: nothing recorded
};

} // namespace common
