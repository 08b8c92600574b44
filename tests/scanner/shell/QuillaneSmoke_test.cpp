// Quillane itself, started as a user starts it without hardware: it comes up, tells the update
// checker that it runs, ends cleanly when the system asks it to and leaves nothing behind.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/system/PresenceLock.h"
#include "tests/support/TempDir.h"

namespace {

// Everything under `folder`, as paths relative to it.
std::set<std::string> Listing(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

bool Present(const std::filesystem::path& locks)
{
    const common::Result<bool> present = platform::IsPresent(locks, "TmsrMainForm");
    return present.status.ok && present.value;
}

// Waits for `done` up to a minute, a bound only a broken start-up reaches.
template <class Done> bool WaitFor(Done&& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Mesa's driver keeps caches until the program ends and is unloaded before the leak check runs,
// which then cannot name it to match the suppressions; loaded first, it stays. The sanitizer
// runtime would refuse to come after a preloaded library.
void KeepMesaLoaded()
{
    std::string preload;
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (std::filesystem::exists(driver))
            preload += (preload.empty() ? "" : ":") + std::string(driver);
    if (preload.empty())
        return;
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan != nullptr && *asan != '\0'
                                    ? std::string(asan) + ":verify_asan_link_order=0"
                                    : std::string("verify_asan_link_order=0");
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
}

// True once `pid` catches SIGTERM instead of dying of it (its SigCgt mask in /proc).
bool CatchesTermination(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (SIGTERM - 1) & 1) != 0;
        }
    }
    return false;
}

// When during its life the scanner is asked to end.
enum class Moment {
    CatchingSignals, // as soon as it catches the signal, before anything else is made
    LockTaken,       // the moment its presence lock appears, in the middle of start-up
    LockTakenLater,  // a little later, while the windows are still being made
    PastSplash,      // once it runs
};

struct Ending {
    bool started = false; // the presence lock appeared
    bool ended = false;   // the program ended within the bound
    int status = 0;
};

class QuillaneRun {
public:
    QuillaneRun()
    {
        // The suite set up under the documents folder of a home of its own, so the data root is
        // the test's; the presence locks lie in a runtime folder of its own.
        std::filesystem::create_directories(root);
        std::filesystem::copy(std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner", root,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        std::filesystem::create_directories(temp / "config");
    }

    // Starts Quillane with the simulated rig, sends SIGTERM at `moment` and waits for the end.
    Ending AskToEndAt(Moment moment)
    {
        const std::string program = std::string(PROGRAM_DIR) + "/Quillane";
        Ending ending;
        const pid_t child = ::fork();
        if (child < 0)
            return ending;
        if (child == 0) {
            ::setenv("HOME", (temp / "home").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::unsetenv("QT_QPA_PLATFORM");
            KeepMesaLoaded();
            ::execl(program.c_str(), program.c_str(), "--simulated-rig",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (moment == Moment::CatchingSignals) {
            (void)WaitFor([&] { return CatchesTermination(child); });
            ::kill(child, SIGTERM);
        }
        ending.started = WaitFor([&] { return Present(runtime); });
        if (moment == Moment::LockTaken)
            ::kill(child, SIGTERM);
        if (moment == Moment::LockTakenLater) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(child, SIGTERM);
        }
        if (moment == Moment::PastSplash) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            ::kill(child, SIGTERM);
        }
        ending.ended = WaitFor([&] { return ::waitpid(child, &ending.status, WNOHANG) == child; });
        if (!ending.ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &ending.status, 0);
        }
        return ending;
    }

    TempDir temp;
    const std::filesystem::path root = temp / "home/Documents/Pelmora3DScanner";
    const std::filesystem::path runtime = temp / "run";
};

// The orderly end: the scanner took its lock, ended by itself with status 0 (which only its
// shutdown, the rig stop first, gives), let go of its lock and left the data root as it was.
void ExpectOrderlyEnd(const Ending& ending, const std::filesystem::path& runtime)
{
    EXPECT_TRUE(ending.started) << "the scanner never took its presence lock";
    ASSERT_TRUE(ending.ended) << "the scanner did not end when asked to";
    ASSERT_TRUE(WIFEXITED(ending.status)) << "ended by signal " << WTERMSIG(ending.status);
    EXPECT_EQ(WEXITSTATUS(ending.status), 0);
    EXPECT_FALSE(Present(runtime));
}

TEST(QuillaneSmoke, StartsWithTheSimulatedRigAndEndsCleanlyWhenAskedTo)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    QuillaneRun run;
    const std::set<std::string> before = Listing(run.root);
    ExpectOrderlyEnd(run.AskToEndAt(Moment::PastSplash), run.runtime);
    EXPECT_EQ(Listing(run.root), before);
}

// A request during start-up waits for the start-up to finish and then takes the same road.
class QuillaneEndDuringStartUp : public ::testing::TestWithParam<Moment> {};

TEST_P(QuillaneEndDuringStartUp, EndsThroughItsShutdown)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    QuillaneRun run;
    ExpectOrderlyEnd(run.AskToEndAt(GetParam()), run.runtime);
}

std::string MomentName(const ::testing::TestParamInfo<Moment>& info)
{
    switch (info.param) {
    case Moment::CatchingSignals:
        return "CatchingSignals";
    case Moment::LockTaken:
        return "LockTaken";
    case Moment::LockTakenLater:
        return "LockTakenLater";
    case Moment::PastSplash:
        break;
    }
    return "PastSplash";
}

INSTANTIATE_TEST_SUITE_P(Moments, QuillaneEndDuringStartUp,
                         ::testing::Values(Moment::CatchingSignals, Moment::LockTaken,
                                           Moment::LockTakenLater),
                         MomentName);

} // namespace
