// Vantorel itself under an X display: asked by the system to end, at any point of its life, it
// ends the orderly way (status 0, its presence released) instead of dying of the signal; also on
// a display without OpenGL.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <csignal>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "platform/system/PresenceLock.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

bool Present(const std::filesystem::path& locks)
{
    const common::Result<bool> present = platform::IsPresent(locks, "TgtMainForm");
    return present.status.ok && present.value;
}

enum class Moment {
    CatchingSignals, // as soon as it catches the signal, before its windows exist
    LockTaken,       // the moment its presence lock appears, in the middle of start-up
    Running,         // once it runs
};

std::string MomentName(const ::testing::TestParamInfo<Moment>& info)
{
    switch (info.param) {
    case Moment::CatchingSignals:
        return "CatchingSignals";
    case Moment::LockTaken:
        return "LockTaken";
    case Moment::Running:
        break;
    }
    return "Running";
}

// Waits up to a minute for `child` to end, and kills one that does not; false then.
bool AwaitEnd(pid_t child, int& status)
{
    const bool ended = WaitAMinuteFor([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    return ended;
}

// The orderly end: the builder took its presence, ended by itself with status 0 (which only its
// close gives) and let go of its presence.
void ExpectOrderlyEnd(bool started, bool ended, int status, const std::filesystem::path& runtime)
{
    EXPECT_TRUE(started) << "the builder never took its presence lock";
    ASSERT_TRUE(ended) << "the builder did not end when asked to";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(Present(runtime));
}

// A home with the suite set up under its documents folder.
struct BuilderHome {
    BuilderHome()
    {
        std::filesystem::copy(std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner", root,
                              std::filesystem::copy_options::recursive);
    }
    TempDir temp;
    const ProgramHome folders{temp.Path()};
    const std::filesystem::path root = folders.home / "Documents/Pelmora3DScanner";
};

class VantorelEnd : public ::testing::TestWithParam<Moment> {};

TEST_P(VantorelEnd, EndsThroughItsCloseWhenTheSystemAsks)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    const BuilderHome home;
    const pid_t child = home.folders.Start(std::string(PROGRAM_DIR) + "/Vantorel", {});
    ASSERT_GT(child, 0);
    if (GetParam() == Moment::CatchingSignals) {
        (void)WaitAMinuteFor([&] { return CatchesSignal(child, SIGTERM); });
        ::kill(child, SIGTERM);
    }
    const bool started = WaitAMinuteFor([&] { return Present(home.folders.runtime); });
    if (GetParam() == Moment::LockTaken)
        ::kill(child, SIGTERM);
    if (GetParam() == Moment::Running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(child, SIGTERM);
    }
    int status = 0;
    const bool ended = AwaitEnd(child, status);
    ExpectOrderlyEnd(started, ended, status, home.folders.runtime);
}

// On a display without OpenGL, given a scan on its command line, the builder shows its box about
// the view's context (the request to end closes it, as it closes any box then open), goes on
// without its view and ends the orderly way.
TEST(VantorelWithoutOpenGL, RunsWithoutItsViewAndEndsThroughItsClose)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    const BuilderHome home;
    const pid_t child = home.folders.Start(std::string(PROGRAM_DIR) + "/Vantorel",
                                           {(home.root / "scan" / "sample.rsd").string()},
                                           {{"QT_XCB_GL_INTEGRATION", "none"}});
    ASSERT_GT(child, 0);
    const bool started = WaitAMinuteFor([&] { return Present(home.folders.runtime); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(child, SIGTERM);
    int status = 0;
    const bool ended = AwaitEnd(child, status);
    ExpectOrderlyEnd(started, ended, status, home.folders.runtime);
}

INSTANTIATE_TEST_SUITE_P(Moments, VantorelEnd,
                         ::testing::Values(Moment::CatchingSignals, Moment::LockTaken,
                                           Moment::Running),
                         MomentName);

} // namespace
