#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "common/Status.h"
#include "common/TemporaryJournal.h"

namespace common {

// The permissions a file written at `target` gets: those of the file it replaces but set-user-ID
// and set-group-ID (a newly written program must not run with its owner's rights), or those of
// a new file under the process's creation mask (0666 less the umask).
unsigned NewFileMode(const std::filesystem::path& target);

// True for a temporary name this suite gives a file beside its target: "<name>.tmp-" and six
// letters or digits.
bool IsTemporaryFileName(std::string_view name);

// A new file written beside `target`, in the target's own folder (a rename is atomic only
// within one file system), that takes the target's name only once it is whole: every writer of
// the suite that replaces a file makes its new file this way.
//
// Where the file system can, the file has no name at all while it is written (Linux O_TMPFILE):
// a program killed meanwhile leaves nothing in the folder, and the kernel frees the blocks. Where
// it cannot, and for writers that must open the file by name, it is written under the temporary
// name "<target>.tmp-XXXXXX", recorded in the journal of temporary names (TemporaryJournal.h)
// so that the next program to start removes it after a kill. The descriptor is closed on exec, so
// a program started meanwhile does not hold the file. The file has the permission bits it will
// keep (NewFileMode), not a temporary's private ones.
//
// Replacing keeps what it can of the file the user had: a target that may not be written (its
// write permission taken away) is refused, although the rename would need only the folder's; a
// symbolic link is followed, so the new file goes beside and over the file the link leads to
// and the link stays; the new file takes the old one's group where the user may give it. Other
// hard links to the old file keep the old bytes: a rename replaces a name, not the file.
//
// Destroying it without Publish() deletes the file. Move-only.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    ~PendingFile() { Discard(); }

    // Makes the file, without a name where the file system allows, open for reading and writing.
    // Fails "Cannot write <target>: <the system's reason>." (a missing folder, a target that is
    // a folder, a target that may not be written, a full or read-only disc).
    Status Create(const std::filesystem::path& target);

    // Makes the file under its recorded temporary name (Name()), for writers that open it by
    // name themselves. Fails as Create() does.
    Status CreateNamed(const std::filesystem::path& target);

    // Gives a file without a name its recorded temporary name, then closes the descriptor, so a
    // batch of many files need not hold one descriptor each; the file stays pending until
    // Publish() or Discard(). Fails "Cannot write <target>: <reason>." with the file deleted.
    Status Close();

    // Puts the file in the target's place (Destination()), replacing any file there at once, and
    // closes it. A target that did not exist simply appears; otherwise the file takes its
    // temporary name for the instant before the rename. Fails "Cannot write <target>: <reason>."
    // with the target as it was and the file deleted, also when the target may no longer be
    // written. A large file it replaces is freed on another thread, so that a save does not
    // wait for that.
    Status Publish();

    // Deletes the file and leaves the target as it was.
    void Discard();

    // The open descriptor; -1 before Create() and after Close(), Publish() or Discard().
    int Descriptor() const { return m_fd; }
    // The temporary name; empty while the file has none.
    const std::filesystem::path& Name() const { return m_name; }
    const std::filesystem::path& Target() const { return m_target; }
    // Where the file goes: the target, or the file its chain of symbolic links leads to.
    const std::filesystem::path& Destination() const { return m_destination; }
    // Made and neither published nor discarded.
    bool Pending() const { return m_fd >= 0 || !m_name.empty(); }

private:
    Status Fail(int error);
    // Starts a new file for `target`: follows its links and, when a file is there, checks that it
    // may be written and notes its group and permissions. 0 or the errno value.
    int Aim(const std::filesystem::path& target);
    // Gives the made file the replaced file's group (where the user may) and its permission
    // bits; 0 or the errno value.
    int TakeOverIdentity();
    // Makes the file under a fresh recorded temporary name beside the destination Aim chose.
    Status MakeNamed();
    // Links the open, nameless file in under a fresh temporary name; 0 or the errno value.
    int NameBeside();

    int m_fd = -1;
    std::filesystem::path m_target;
    std::filesystem::path m_destination;
    std::filesystem::path m_name;
    bool m_replacing = false; // a file is at the destination
    gid_t m_group = 0;        // the replaced file's group
    mode_t m_mode = 0;        // the permission bits the file gets
    JournalEntry m_entry;
};

} // namespace common
