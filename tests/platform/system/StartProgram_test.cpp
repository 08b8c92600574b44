/*
 * Tests the program launcher. StartProgram must hand each argument to the started file as one
 * literal string, start the child in a session of its own, and refuse a missing, non-executable or
 * relative path with a message naming both the reason and the path. StartDetachedProgram must fail
 * in the same way, and it must leave nothing in the process table once the program ends. Scripts
 * are written into a TempDir with a chosen mode and then run. WaitForSuccess and GoneWithin poll
 * against a ten-second deadline, so a child that hangs fails the test instead of blocking it.
 */
#include "platform/system/StartProgram.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

// How long a started shell script may take to finish; generous for a loaded machine.
constexpr auto kChildDeadline = std::chrono::seconds(10);

// Waits for `pid` with a deadline; true when it exited with status 0.
bool WaitForSuccess(pid_t pid)
{
    // The deadline is taken from the steady clock, so a change to the wall clock cannot shorten or
    // stretch the wait.
    const auto end = std::chrono::steady_clock::now() + kChildDeadline;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, so the loop keeps polling;
        // status is only filled in when the return equals pid.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On timeout the child is killed and then reaped, so a hung script does not outlive the test.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

std::filesystem::path WriteScript(const TempDir& dir, const std::string& body, mode_t mode)
{
    const std::filesystem::path script = dir / "script.sh";
    // The shebang line is prepended so that executing the file directly runs the body with
    // /bin/sh.
    WriteFileBytes(script, "#!/bin/sh\n" + body);
    // The mode decides whether the file can be started: 0700 lets the owner run it, and 0600 makes
    // the refusal table's "not executable" case give Permission denied.
    chmod(script.c_str(), mode);
    return script;
}

TEST(StartProgram, PassesArgumentsLiterallyWithoutAShell)
{
    TempDir dir;
    // The script records its first argument and its session id against its parent's.
    const std::filesystem::path script = WriteScript(
        dir, "printf '%s' \"$1\" > \"$2\"\ncut -d' ' -f6 /proc/$$/stat > \"$2.sid\"\n", 0700);
    // The string holds a semicolon, $(...), backticks and quotes. If a shell parsed it, touch
    // would create pwned, and the out file would not hold the exact text.
    const std::string hostile = "a; touch \"" + (dir / "pwned").string() + "\" $(id) `id`";
    const Result<pid_t> child = platform::StartProgram(script, {hostile, (dir / "out").string()});
    ASSERT_TRUE(child.status.ok) << child.status.message;
    ASSERT_TRUE(WaitForSuccess(child.value));
    EXPECT_EQ(ReadFileBytes(dir / "out"), hostile);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    // A session of its own: the child leads it, so its session id is its own process id.
    const std::string sid = ReadFileBytes(dir / "out.sid");
    // An empty file would make std::stol throw, so emptiness is ruled out first.
    ASSERT_FALSE(sid.empty());
    EXPECT_EQ(std::stol(sid), static_cast<long>(child.value));
}

// True once `pid` names no process at all; a defunct process not yet waited for still does.
bool GoneWithin(pid_t pid, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        // Signal 0 sends nothing and only probes for the process. errno is checked for ESRCH
        // because kill can also fail with EPERM while the process still exists.
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(StartDetachedProgram, LeavesNoDefunctProcessWhenTheProgramEnds)
{
    TempDir dir;
    // The script exits with status 3, so the test depends only on the process disappearing, not on
    // any success status.
    const std::filesystem::path script = WriteScript(dir, "exit 3\n", 0700);
    const Result<pid_t> child = platform::StartDetachedProgram(script);
    ASSERT_TRUE(child.status.ok) << child.status.message;
    // The test never waits on this pid itself, so the process only vanishes if the launcher side
    // reaps it.
    EXPECT_TRUE(GoneWithin(child.value, kChildDeadline))
        << "process " << child.value << " is still in the process table";
}

TEST(StartDetachedProgram, FailsLikeStartProgram)
{
    TempDir dir;
    const Result<pid_t> child = platform::StartDetachedProgram(dir / "nothing");
    ASSERT_FALSE(child.status.ok);
    EXPECT_NE(child.status.message.find("No such file or directory"), std::string::npos)
        << child.status.message;
}

struct RefusalCase {
    const char* name;
    const char* expected; // part of the message
};

class StartProgramRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(StartProgramRefusal, FailsWithTheReason)
{
    TempDir dir;
    std::filesystem::path program;
    const std::string name = GetParam().name;
    // The case name selects the setup. Each branch matches one row of the table below.
    if (name == "missing")
        program = dir / "nothing";
    else if (name == "not executable")
        program = WriteScript(dir, "exit 0\n", 0600);
    else if (name == "relative")
        program = "bin/sh";
    const Result<pid_t> child = platform::StartProgram(program);
    ASSERT_FALSE(child.status.ok);
    EXPECT_NE(child.status.message.find(GetParam().expected), std::string::npos)
        << child.status.message;
    // The message must contain the offending path as well as the reason.
    EXPECT_NE(child.status.message.find(program.string()), std::string::npos)
        << child.status.message;
}

// The fourth argument gives each instance a readable test name, taken from the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, StartProgramRefusal,
                         ::testing::Values(RefusalCase{"missing", "No such file or directory"},
                                           RefusalCase{"not executable", "Permission denied"},
                                           RefusalCase{"relative", "not absolute"}),
                         CaseNameFrom<&RefusalCase::name>());

} // namespace
