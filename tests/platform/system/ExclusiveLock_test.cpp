/*
 * Checks ExclusiveLock across processes by running the exclusive_lock_holder program in a child
 * and reading its one-line answer through a pipe. The test tries for the lock while the child
 * holds it, kills the child, and then shows that only one ExclusiveLock object holds the lock at a
 * time, even within one process, until Release. A second test points the lock at a read-only mount
 * and expects the open error in the status.
 */
#include "platform/system/ExclusiveLock.h"

#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/SmallFileSystem.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

// How long a child may take to start and answer; generous for a loaded sanitizer build.
constexpr int kChildStartMilliseconds = 10000;

// The holder program in a process of its own, with its answer ("held", "busy", or "" when it
// failed or did not answer).
class Holder {
public:
    explicit Holder(const std::filesystem::path& file)
    {
        int pipeFds[2];
        // O_CLOEXEC keeps the pipe out of the child, except for the copy that dup2 puts on the
        // child's standard output.
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        std::string program = std::string(PROGRAM_DIR) + "/exclusive_lock_holder";
        std::string fileText = file.string();
        char* argv[] = {program.data(), fileText.data(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Closing the parent's write end means a child that dies without writing ends the poll
        // with a hang-up instead of the full wait.
        close(pipeFds[1]);
        pollfd line{pipeFds[0], POLLIN, 0};
        char text[8] = {};
        // Both answers, "held\n" and "busy\n", are five bytes long; the first four are kept, and a
        // shorter read leaves the answer empty.
        if (m_pid > 0 && poll(&line, 1, kChildStartMilliseconds) > 0 &&
            read(pipeFds[0], text, 5) == 5)
            m_answer = std::string(text, 4);
        close(pipeFds[0]);
    }
    ~Holder() { Kill(); }

    const std::string& Answer() const { return m_answer; }

    // SIGKILL: nothing of the holder's own runs; the kernel alone can let the lock go.
    void Kill()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            // Reaping the child makes sure it has exited, and so has let the lock go, before Kill
            // returns.
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    std::string m_answer;
};

TEST(ExclusiveLock, OneHolderAtATimeAndAKilledHolderLetsGo)
{
    TempDir dir;
    const std::filesystem::path file = dir / "store.lock";
    Holder child(file);
    ASSERT_EQ(child.Answer(), "held");

    platform::ExclusiveLock mine;
    common::Result<bool> taken = mine.TryAcquire(file);
    EXPECT_TRUE(taken.status.ok) << taken.status.message;
    // Busy is not a failure: the status is ok and the value is false.
    EXPECT_FALSE(taken.value) << "two holders at once";
    EXPECT_FALSE(mine.Held());

    child.Kill();
    taken = mine.TryAcquire(file);
    EXPECT_TRUE(taken.value) << "a killed holder left the lock held";
    EXPECT_TRUE(mine.TryAcquire(file).value) << "the holder asking again still has it";
    // A holder started now answers busy, so the lock also holds against other processes.
    EXPECT_EQ(Holder(file).Answer(), "busy");
    platform::ExclusiveLock sameProcess;
    EXPECT_FALSE(sameProcess.TryAcquire(file).value) << "a second holder in the same process";

    mine.Release();
    EXPECT_TRUE(sameProcess.TryAcquire(file).value);
}

TEST(ExclusiveLock, ALockFileThatCannotBeMadeFailsWithTheReason)
{
    TempDir dir;
    SmallFileSystem readOnly(dir / "ro", 64 * 1024);
    // Mounting needs rights this machine may lack, so the test skips instead of failing.
    if (!readOnly.Mounted() || !readOnly.MakeReadOnly())
        GTEST_SKIP() << "cannot mount a read-only file system here";
    platform::ExclusiveLock lock;
    const common::Result<bool> taken = lock.TryAcquire(dir / "ro" / "store.lock");
    EXPECT_FALSE(taken.value);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(taken.status.message,
              "Cannot open " + (dir / "ro" / "store.lock").string() + ": Read-only file system.");
}

} // namespace
