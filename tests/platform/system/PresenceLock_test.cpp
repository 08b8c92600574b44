/*
 * Tests the presence lock that marks a running window class. Any number of programs may hold one
 * class's lock file at once, and IsPresent reports true while at least one of them runs. Children
 * run the presence_lock_holder program and report "held" on a pipe; killing them with SIGKILL
 * shows that the kernel drops their hold. CheckerHold plays a checker that locks a class's file
 * exclusively, to show that Acquire waits out a short check but fails on one that does not end.
 * The last tests cover folder choice through XDG_RUNTIME_DIR and the private-folder rules.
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
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/system/StartProgram.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TempDir.h"

using namespace common;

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
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        std::string program = std::string(PROGRAM_DIR) + "/presence_lock_holder";
        std::string folderText = folder.string();
        std::string classText = className;
        char* argv[] = {program.data(), folderText.data(), classText.data(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Closing the write end here lets a child that dies silently end the poll at once.
        close(pipeFds[1]);
        pollfd line{pipeFds[0], POLLIN, 0};
        char text[8] = {};
        // m_held needs the full "held\n" line; a child that fails to take the lock exits with no
        // output and leaves it false.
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
            // Waiting for the child makes sure it has gone before the next presence check.
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

// A status error fails the test right here, and only the value goes back to the caller.
bool Present(const std::filesystem::path& folder, const std::string& className)
{
    const Result<bool> present = platform::IsPresent(folder, className);
    EXPECT_TRUE(present.status.ok) << present.status.message;
    return present.value;
}

TEST(PresenceLock, NobodyIsPresentWithoutALockFileOrFolder)
{
    TempDir dir;
    EXPECT_FALSE(Present(dir.Path(), "TgtMainForm"));
    // A folder that does not exist means nobody is present, and it is not an error.
    EXPECT_FALSE(Present(dir / "never-made", "TgtMainForm"));
}

TEST(PresenceLock, AChildHoldingTheLockIsPresentUntilItIsKilled)
{
    TempDir dir;
    Holder holder(dir.Path(), "TgtMainForm");
    ASSERT_TRUE(holder.Held());
    EXPECT_TRUE(Present(dir.Path(), "TgtMainForm"));
    EXPECT_FALSE(Present(dir.Path(), "TmsrMainForm")); // each window class has its own lock

    holder.Kill(); // no clean-up runs in the child: the kernel must drop the lock
    EXPECT_FALSE(Present(dir.Path(), "TgtMainForm"));
}

TEST(PresenceLock, TwoRunningProgramsBothHoldItAndThePresenceEndsWithTheLast)
{
    TempDir dir;
    // Both orders of ending run, each with fresh holders in the same folder.
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "first ends first" : "second ends first");
        Holder first(dir.Path(), "TmsrMainForm");
        ASSERT_TRUE(first.Held());
        EXPECT_TRUE(Present(dir.Path(), "TmsrMainForm"));
        Holder second(dir.Path(), "TmsrMainForm");
        ASSERT_TRUE(second.Held()) << "a second instance could not take its presence";
        EXPECT_TRUE(Present(dir.Path(), "TmsrMainForm"));

        (firstEndsFirst ? first : second).Kill();
        EXPECT_TRUE(Present(dir.Path(), "TmsrMainForm")) << "one of them still runs";
        (firstEndsFirst ? second : first).Kill();
        EXPECT_FALSE(Present(dir.Path(), "TmsrMainForm"));
    }
}

TEST(PresenceLock, TheCheckersTestLeavesEveryHolderInPlace)
{
    TempDir dir;
    Holder first(dir.Path(), "TgtMainForm");
    ASSERT_TRUE(first.Held());
    platform::PresenceLock second;
    ASSERT_TRUE(second.Acquire(dir.Path(), "TgtMainForm").ok);
    // Checking several times shows that a check does not take the lock away from the holders.
    for (int check = 0; check < 3; ++check)
        EXPECT_TRUE(Present(dir.Path(), "TgtMainForm"));
    first.Kill();
    // The holder in this process keeps the class present after the child dies.
    EXPECT_TRUE(Present(dir.Path(), "TgtMainForm"));
    second.Release();
    EXPECT_FALSE(Present(dir.Path(), "TgtMainForm"));
}

// Locks the lock file of `className` exclusively, as a checker does during its test.
class CheckerHold {
public:
    CheckerHold(const std::filesystem::path& folder, const std::string& className)
        : m_fd(open((folder / (className + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // LOCK_NB makes flock fail at once if anyone already holds the file, so Locked tells
        // whether the exclusive hold was won.
        m_locked = m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~CheckerHold() { Release(); }
    CheckerHold(const CheckerHold&) = delete;
    CheckerHold& operator=(const CheckerHold&) = delete;

    bool Locked() const { return m_locked; }

    void Release()
    {
        if (m_fd >= 0)
            close(m_fd);
        // Closing the descriptor drops the flock, and setting it to -1 makes a later Release, such
        // as the destructor's, do nothing.
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_locked = false;
};

TEST(PresenceLock, AWindowStartingDuringACheckWaitsForTheCheckToEnd)
{
    TempDir dir;
    CheckerHold check(dir.Path(), "TmsrMainForm");
    ASSERT_TRUE(check.Locked());
    // The check ends 100 ms later on another thread while Acquire waits on this one.
    std::thread checkEnds([&check] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        check.Release();
    });
    platform::PresenceLock lock;
    const Status held = lock.Acquire(dir.Path(), "TmsrMainForm");
    // The thread is joined before the checks, so it never outlives check.
    checkEnds.join();
    EXPECT_TRUE(held.ok) << held.message;
    EXPECT_TRUE(Present(dir.Path(), "TmsrMainForm"));
}

TEST(PresenceLock, FailsWithTheReasonWhenItCannotBeTaken)
{
    TempDir dir;
    {
        SCOPED_TRACE("the folder is missing");
        platform::PresenceLock lock;
        const Status held = lock.Acquire(dir / "never-made", "TgtMainForm");
        EXPECT_FALSE(held.ok);
        EXPECT_FALSE(lock.Held());
        EXPECT_NE(held.message.find("never-made/TgtMainForm.lock"), std::string::npos)
            << held.message;
    }
    {
        SCOPED_TRACE("a program keeps the file locked exclusively");
        // This exclusive hold stays in place through Acquire, so Acquire has to give up with an
        // error.
        CheckerHold stuck(dir.Path(), "TgtMainForm");
        ASSERT_TRUE(stuck.Locked());
        platform::PresenceLock lock;
        const Status held = lock.Acquire(dir.Path(), "TgtMainForm");
        EXPECT_FALSE(held.ok);
        EXPECT_FALSE(lock.Held());
        EXPECT_NE(held.message.find("held by another program"), std::string::npos) << held.message;
    }
    {
        SCOPED_TRACE("the folder is read-only");
        SmallFileSystem readOnly(dir / "ro", 64 * 1024);
        if (!readOnly.Mounted() || !readOnly.MakeReadOnly())
            GTEST_SKIP() << "cannot mount a read-only file system here";
        platform::PresenceLock lock;
        const Status held = lock.Acquire(dir / "ro", "TgtMainForm");
        EXPECT_FALSE(held.ok);
        EXPECT_FALSE(lock.Held());
        EXPECT_NE(held.message.find("Read-only file system"), std::string::npos) << held.message;
    }
}

TEST(HoldPresence, TakesTheLockInTheChosenFolderOrSaysWhyNot)
{
    TempDir dir;
    platform::PresenceLock given;
    // HoldPresence does not create a given folder: it fails until the folder exists.
    ASSERT_FALSE(platform::HoldPresence(given, dir / "given", "TgtMainForm").ok);
    std::filesystem::create_directory(dir / "given");
    ASSERT_TRUE(platform::HoldPresence(given, dir / "given", "TgtMainForm").ok);
    EXPECT_TRUE(Present(dir / "given", "TgtMainForm"));

    // Without a given folder, the system's.
    ASSERT_EQ(setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1), 0);
    platform::PresenceLock system;
    // An empty folder makes HoldPresence use XDG_RUNTIME_DIR, which was just set to the temporary
    // folder.
    ASSERT_TRUE(platform::HoldPresence(system, {}, "TmsrMainForm").ok);
    EXPECT_TRUE(Present(dir.Path(), "TmsrMainForm"));
    // The variable is changed for the whole process, so it is removed before later tests run.
    ASSERT_EQ(unsetenv("XDG_RUNTIME_DIR"), 0);

    platform::PresenceLock missing;
    const Status refused = platform::HoldPresence(missing, dir / "never-made", "TgtMainForm");
    ASSERT_FALSE(refused.ok);
    // The failure text for the user has to contain the status message.
    EXPECT_NE(platform::PresenceFailureText(refused).find(refused.message), std::string::npos);
}

TEST(PresenceLockFolder, UsesTheRuntimeFolderWhenSet)
{
    TempDir dir;
    ASSERT_EQ(setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1), 0);
    // With XDG_RUNTIME_DIR set, the folder is exactly that value.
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
    // When creation is asked for, the folder is made with mode 0700, with no access for group or
    // others.
    ASSERT_TRUE(platform::CheckPrivateFolder(made, true).ok);
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::filesystem::path open = dir / "open";
    std::filesystem::create_directory(open);
    chmod(open.c_str(), 0755);
    // A folder with mode 0755 is refused whether or not creation was asked for.
    EXPECT_FALSE(platform::CheckPrivateFolder(open, false).ok);
    EXPECT_FALSE(platform::CheckPrivateFolder(open, true).ok);

    const std::filesystem::path link = dir / "link";
    std::filesystem::create_directory_symlink(made, link);
    // A symbolic link is refused even though its target is a good private folder.
    EXPECT_FALSE(platform::CheckPrivateFolder(link, false).ok);
}

} // namespace
