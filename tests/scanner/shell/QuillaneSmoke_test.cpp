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

// The suite set up under the documents folder of a home of its own, so the data root is the
// test's; the presence locks lie in a runtime folder of its own.
class QuillaneSetup {
public:
    QuillaneSetup()
    {
        std::filesystem::create_directories(Root());
        std::filesystem::copy(std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner", Root(),
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(Runtime());
        ::chmod(Runtime().c_str(), 0700);
        std::filesystem::create_directories(temp / "config");
    }

    std::filesystem::path Root() const { return temp / "home/Documents/Pelmora3DScanner"; }
    std::filesystem::path Runtime() const { return temp / "run"; }

    // Starts Quillane with the simulated rig in this setup; -1 when it could not be started.
    pid_t Start() const
    {
        const std::string program = std::string(PROGRAM_DIR) + "/Quillane";
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("HOME", (temp / "home").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
            ::unsetenv("QT_QPA_PLATFORM");
            KeepMesaLoaded();
            ::execl(program.c_str(), program.c_str(), "--simulated-rig",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    }

    // True when process `pid` holds a lock on the scanner's presence file, as the kernel lists.
    bool HoldsPresence(pid_t pid) const
    {
        struct stat info {};
        if (::stat((Runtime() / "TmsrMainForm.lock").c_str(), &info) != 0)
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

    TempDir temp;
};

struct Ending {
    bool ended = false;
    int status = 0;
};

// Asks `child` to end as the system does and waits for it; killed if it does not end.
Ending End(pid_t child)
{
    Ending ending;
    ::kill(child, SIGTERM);
    ending.ended = WaitFor([&] { return ::waitpid(child, &ending.status, WNOHANG) == child; });
    if (!ending.ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &ending.status, 0);
    }
    return ending;
}

void ExpectCleanEnd(const Ending& ending)
{
    ASSERT_TRUE(ending.ended) << "the scanner did not end when asked to";
    ASSERT_TRUE(WIFEXITED(ending.status)) << "ended by signal " << WTERMSIG(ending.status);
    EXPECT_EQ(WEXITSTATUS(ending.status), 0);
}

TEST(QuillaneSmoke, StartsWithTheSimulatedRigAndEndsCleanlyWhenAskedTo)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    QuillaneSetup setup;
    const std::set<std::string> before = Listing(setup.Root());

    const pid_t child = setup.Start();
    ASSERT_GE(child, 0);
    const bool started = WaitFor([&] { return Present(setup.Runtime()); });
    if (started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // past the splash
    const Ending ending = End(child);

    EXPECT_TRUE(started) << "the scanner never took its presence lock";
    ExpectCleanEnd(ending);
    EXPECT_FALSE(Present(setup.Runtime()));
    EXPECT_EQ(Listing(setup.Root()), before);
}

// A user may start the scanner a second time; the update checker must not take the first one's
// end for the end of both.
TEST(QuillaneSmoke, ASecondScannerKeepsThePresenceAfterTheFirstEnds)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    QuillaneSetup setup;

    const pid_t first = setup.Start();
    ASSERT_GE(first, 0);
    const bool firstStarted = WaitFor([&] { return setup.HoldsPresence(first); });
    const pid_t second = setup.Start();
    ASSERT_GE(second, 0);
    const bool secondStarted = WaitFor([&] { return setup.HoldsPresence(second); });
    if (secondStarted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // past the splash

    const Ending firstEnding = End(first);
    const bool presentWithTheSecond = Present(setup.Runtime());
    const Ending secondEnding = End(second);

    EXPECT_TRUE(firstStarted) << "the first scanner never took its presence lock";
    EXPECT_TRUE(secondStarted) << "the second scanner never took its presence lock";
    ExpectCleanEnd(firstEnding);
    EXPECT_TRUE(presentWithTheSecond) << "the checker saw nobody while the second scanner ran";
    ExpectCleanEnd(secondEnding);
    EXPECT_FALSE(Present(setup.Runtime()));
}

} // namespace
