// Quillane itself, started as a user starts it without hardware: it comes up, tells the update
// checker that it runs, ends cleanly when the system asks it to and leaves nothing behind.
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

TEST(QuillaneSmoke, StartsWithTheSimulatedRigAndEndsCleanlyWhenAskedTo)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    TempDir temp;
    // The suite set up under the documents folder of a home of its own, so the data root is the
    // test's; the presence locks lie in a runtime folder of its own.
    const std::filesystem::path root = temp / "home/Documents/Pelmora3DScanner";
    std::filesystem::create_directories(root);
    std::filesystem::copy(std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner", root,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path runtime = temp / "run";
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    std::filesystem::create_directories(temp / "config");
    const std::set<std::string> before = Listing(root);

    const std::string program = std::string(PROGRAM_DIR) + "/Quillane";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("HOME", (temp / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        KeepMesaLoaded();
        ::execl(program.c_str(), program.c_str(), "--simulated-rig", static_cast<char*>(nullptr));
        ::_exit(127);
    }

    int status = 0;
    const bool started = WaitFor([&] { return Present(runtime); });
    if (started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // past the splash
    ::kill(child, SIGTERM);
    const bool ended = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }

    EXPECT_TRUE(started) << "the scanner never took its presence lock";
    ASSERT_TRUE(ended) << "the scanner did not end when asked to";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(Present(runtime));
    EXPECT_EQ(Listing(root), before);
}

} // namespace
