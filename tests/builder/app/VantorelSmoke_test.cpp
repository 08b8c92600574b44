// Vantorel itself under an X display: asked by the system to end, at any point of its life, it
// ends the orderly way (status 0, its presence released) instead of dying of the signal.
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

class VantorelEnd : public ::testing::TestWithParam<Moment> {};

TEST_P(VantorelEnd, EndsThroughItsCloseWhenTheSystemAsks)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    TempDir temp;
    const ProgramHome folders(temp.Path());
    std::filesystem::copy(std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner",
                          folders.home / "Documents/Pelmora3DScanner",
                          std::filesystem::copy_options::recursive);
    const pid_t child = folders.Start(std::string(PROGRAM_DIR) + "/Vantorel", {});
    ASSERT_GT(child, 0);
    if (GetParam() == Moment::CatchingSignals) {
        (void)WaitAMinuteFor([&] { return CatchesSignal(child, SIGTERM); });
        ::kill(child, SIGTERM);
    }
    const bool started = WaitAMinuteFor([&] { return Present(folders.runtime); });
    if (GetParam() == Moment::LockTaken)
        ::kill(child, SIGTERM);
    if (GetParam() == Moment::Running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(child, SIGTERM);
    }
    int status = 0;
    const bool ended = WaitAMinuteFor([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }

    EXPECT_TRUE(started) << "the builder never took its presence lock";
    ASSERT_TRUE(ended) << "the builder did not end when asked to";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(Present(folders.runtime));
}

INSTANTIATE_TEST_SUITE_P(Moments, VantorelEnd,
                         ::testing::Values(Moment::CatchingSignals, Moment::LockTaken,
                                           Moment::Running),
                         MomentName);

} // namespace
