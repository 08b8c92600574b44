// Quillane itself, started as a user starts it without hardware: it comes up, tells the update
// checker that it runs, ends cleanly when the system asks it to and leaves nothing behind; run
// twice at once, the checker sees it until the last one ends.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/system/PresenceLock.h"
#include "tests/support/ProgramRun.h"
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

// Waits up to a minute for `child` to end and records how; one that does not end is killed.
void AwaitEnd(pid_t child, Ending& ending)
{
    ending.ended =
        WaitAMinuteFor([&] { return ::waitpid(child, &ending.status, WNOHANG) == child; });
    if (!ending.ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &ending.status, 0);
    }
}

class QuillaneRun {
public:
    QuillaneRun()
    {
        // The suite set up under the documents folder of a home of its own, so the data root is
        // the test's; the presence locks lie in a runtime folder of its own.
        std::filesystem::copy(std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner", root,
                              std::filesystem::copy_options::recursive);
    }

    // Starts Quillane with the simulated rig, sends SIGTERM at `moment` and waits for the end.
    Ending AskToEndAt(Moment moment)
    {
        Ending ending;
        const pid_t child =
            folders.Start(std::string(PROGRAM_DIR) + "/Quillane", {"--simulated-rig"});
        if (child < 0)
            return ending;
        if (moment == Moment::CatchingSignals) {
            (void)WaitAMinuteFor([&] { return CatchesSignal(child, SIGTERM); });
            ::kill(child, SIGTERM);
        }
        ending.started = WaitAMinuteFor([&] { return Present(runtime); });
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
        AwaitEnd(child, ending);
        return ending;
    }

    TempDir temp;
    ProgramHome folders{temp.Path()};
    const std::filesystem::path root = folders.home / "Documents/Pelmora3DScanner";
    const std::filesystem::path runtime = folders.runtime;
};

// True when process `pid` holds a lock on the scanner's presence file, as the kernel lists.
bool HoldsPresence(const std::filesystem::path& runtime, pid_t pid)
{
    struct stat info {};
    if (::stat((runtime / "TmsrMainForm.lock").c_str(), &info) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(info.st_ino);
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, owner, device;
        fields >> number >> kind >> advisory >> mode >> owner >> device;
        if (kind == "FLOCK" && owner == std::to_string(pid) && device.size() > inode.size() &&
            device.compare(device.size() - inode.size(), inode.size(), inode) == 0)
            return true;
    }
    return false;
}

// Asks `child` to end as the system does and waits for it; killed if it does not end.
Ending EndNow(pid_t child)
{
    Ending ending;
    ending.started = true;
    ::kill(child, SIGTERM);
    AwaitEnd(child, ending);
    return ending;
}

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

// A user may start the scanner a second time; the update checker must not take the first one's
// end for the end of both.
TEST(QuillaneSmoke, ASecondScannerKeepsThePresenceAfterTheFirstEnds)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    QuillaneRun run;
    const std::string program = std::string(PROGRAM_DIR) + "/Quillane";

    const pid_t first = run.folders.Start(program, {"--simulated-rig"});
    ASSERT_GE(first, 0);
    const bool firstStarted = WaitAMinuteFor([&] { return HoldsPresence(run.runtime, first); });
    const pid_t second = run.folders.Start(program, {"--simulated-rig"});
    ASSERT_GE(second, 0);
    const bool secondStarted = WaitAMinuteFor([&] { return HoldsPresence(run.runtime, second); });
    if (secondStarted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // past the splash

    const Ending firstEnding = EndNow(first);
    const bool presentWithTheSecond = Present(run.runtime);
    const Ending secondEnding = EndNow(second);

    EXPECT_TRUE(firstStarted) << "the first scanner never took its presence lock";
    EXPECT_TRUE(secondStarted) << "the second scanner never took its presence lock";
    ASSERT_TRUE(firstEnding.ended && WIFEXITED(firstEnding.status) &&
                WEXITSTATUS(firstEnding.status) == 0);
    EXPECT_TRUE(presentWithTheSecond) << "the checker saw nobody while the second scanner ran";
    ExpectOrderlyEnd(secondEnding, run.runtime);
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
