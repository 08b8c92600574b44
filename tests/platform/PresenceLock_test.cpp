/*
 * Tests the per-window-class presence lock: Acquire takes a lock in a folder, IsPresent reports
 * whether anyone holds it, and the lock must end when the holder releases it or dies, even by
 * SIGKILL. A separate holder program is spawned so that another process really holds the lock, and
 * its "held" line on a pipe tells the test when. The folder helpers are checked too:
 * PresenceLockFolder picks XDG_RUNTIME_DIR or a per-user /tmp folder, and CheckPrivateFolder
 * accepts only an owner-only folder that is not a symlink.
 */
#include "platform/system/PresenceLock.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/system/StartProgram.h"
#include "tests/support/TempDir.h"

using namespace common;

// Passed to posix_spawn so the holder runs with the test's own environment.
extern char** environ;

namespace {

// How long a child may take to start and take the lock; generous for a loaded sanitizer build.
constexpr int kChildStartMilliseconds = 10000;

// Starts the holder program with its output on a pipe and waits for its "held" line.
class Holder {
public:
    Holder(const std::filesystem::path& folder, const std::string& className)
    {
        int pipeFds[2];
        // O_CLOEXEC keeps both pipe ends out of the child, where only the copy placed on its
        // stdout survives; if the pipe cannot be made, m_pid stays -1 and Held() is false.
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        std::string program = std::string(PROGRAM_DIR) + "/presence_lock_holder";
        std::string folderText = folder.string();
        std::string classText = className;
        // posix_spawn wants non-const char*, so local string copies give it writable buffers that
        // outlive the call.
        char* argv[] = {program.data(), folderText.data(), classText.data(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, a child that dies before writing ends the wait with
        // end of file instead of a full timeout.
        close(pipeFds[1]);
        pollfd line{pipeFds[0], POLLIN, 0};
        char text[8] = {};
        // Waits at most kChildStartMilliseconds for output, then needs exactly the five bytes of
        // the held line in one read.
        if (m_pid > 0 && poll(&line, 1, kChildStartMilliseconds) > 0)
            m_held = read(pipeFds[0], text, 5) == 5 && std::string(text, 5) == "held\n";
        close(pipeFds[0]);
    }
    ~Holder() { Kill(); }

    bool Held() const { return m_held; }

    void Kill()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            // Reaping the killed child leaves no zombie and means its lock is gone before the next
            // check; resetting m_pid makes a second Kill, as from the destructor, do nothing.
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

bool Present(const std::filesystem::path& folder, const std::string& className)
{
    const Result<bool> present = platform::IsPresent(folder, className);
    // A failed query is recorded as a test failure with its message, but its value is still
    // returned.
    EXPECT_TRUE(present.status.ok) << present.status.message;
    return present.value;
}

TEST(PresenceLock, NobodyIsPresentWithoutALockFileOrFolder)
{
    TempDir dir;
    EXPECT_FALSE(Present(dir.Path(), "TgtMainForm"));
    EXPECT_FALSE(Present(dir / "never-made", "TgtMainForm"));
}

TEST(PresenceLock, AChildHoldingTheLockIsPresentUntilItIsKilled)
{
    TempDir dir;
    Holder holder(dir.Path(), "TgtMainForm");
    ASSERT_TRUE(holder.Held());
    EXPECT_TRUE(Present(dir.Path(), "TgtMainForm"));
    EXPECT_FALSE(Present(dir.Path(), "TmsrMainForm")); // each window class has its own lock
    platform::PresenceLock second;
    EXPECT_FALSE(second.Acquire(dir.Path(), "TgtMainForm").ok);

    holder.Kill(); // no clean-up runs in the child: the kernel must drop the lock
    EXPECT_FALSE(Present(dir.Path(), "TgtMainForm"));
    EXPECT_TRUE(second.Acquire(dir.Path(), "TgtMainForm").ok);
}

TEST(PresenceLock, ReleaseEndsThePresence)
{
    TempDir dir;
    platform::PresenceLock lock;
    ASSERT_TRUE(lock.Acquire(dir.Path(), "TmsrMainForm").ok);
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(Present(dir.Path(), "TmsrMainForm"));
    lock.Release();
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(Present(dir.Path(), "TmsrMainForm"));
    // The lock file is left behind on release, so presence follows the held lock and not the file.
    EXPECT_TRUE(std::filesystem::exists(dir / "TmsrMainForm.lock"));
}

TEST(PresenceLock, ProgramsStartedByTheHolderDoNotInheritIt)
{
    TempDir dir;
    platform::PresenceLock lock;
    ASSERT_TRUE(lock.Acquire(dir.Path(), "TgtMainForm").ok);
    const Result<pid_t> child = platform::StartProgram("/bin/sleep", {"20"});
    ASSERT_TRUE(child.status.ok) << child.status.message;
    // Releasing while the started child still runs shows that the child holds no copy of the lock.
    lock.Release();
    EXPECT_FALSE(Present(dir.Path(), "TgtMainForm"));
    kill(child.value, SIGKILL);
    waitpid(child.value, nullptr, 0);
}

TEST(PresenceLockFolder, UsesTheRuntimeFolderWhenSet)
{
    TempDir dir;
    ASSERT_EQ(setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1), 0);
    const Result<std::filesystem::path> folder = platform::PresenceLockFolder(true);
    EXPECT_TRUE(folder.status.ok);
    EXPECT_EQ(folder.value, dir.Path());

    // Without it the fallback is the user's own folder in /tmp, named by the user id.
    ASSERT_EQ(unsetenv("XDG_RUNTIME_DIR"), 0);
    EXPECT_EQ(platform::PresenceLockFolder(false).value,
              std::filesystem::path("/tmp/pelmora-" + std::to_string(getuid())));
}

TEST(CheckPrivateFolder, CreatesAClosedFolderAndRefusesOpenOnesAndLinks)
{
    TempDir dir;
    const std::filesystem::path made = dir / "made";
    EXPECT_TRUE(platform::CheckPrivateFolder(made, false).ok); // missing, not asked to create
    EXPECT_FALSE(std::filesystem::exists(made));
    ASSERT_TRUE(platform::CheckPrivateFolder(made, true).ok);
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::filesystem::path open = dir / "open";
    std::filesystem::create_directory(open);
    chmod(open.c_str(), 0755);
    EXPECT_FALSE(platform::CheckPrivateFolder(open, false).ok);
    EXPECT_FALSE(platform::CheckPrivateFolder(open, true).ok);

    const std::filesystem::path link = dir / "link";
    std::filesystem::create_directory_symlink(made, link);
    EXPECT_FALSE(platform::CheckPrivateFolder(link, false).ok);
}

} // namespace
