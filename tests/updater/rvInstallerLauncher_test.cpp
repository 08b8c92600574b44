/*
 * Runs the spawning launcher against a small shell script standing in for a downloaded installer.
 * It checks that the file is made executable and started without arguments, and that a file which
 * cannot run is reported by name.
 */
#include "updater/rvInstallerLauncher.h"

#include <chrono>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace common;

using namespace updater;

namespace {

// How long the started script may take to leave its mark; generous for a loaded machine.
constexpr auto kDeadline = std::chrono::seconds(10);

TEST(SpawnInstallerLauncher, MakesTheDownloadExecutableAndStartsIt)
{
    TempDir dir;
    const std::filesystem::path installer = dir / "PelmoraV2Setup.exe";
    const std::filesystem::path mark = dir / "ran";
    // The script writes its argument count to a side file and then renames it into place, so the
    // wait below never reads a half-written mark.
    WriteFileBytes(installer, "#!/bin/sh\necho \"$#\" > \"" + mark.string() + ".tmp\" && mv \"" +
                                  mark.string() + ".tmp\" \"" + mark.string() + "\"\n");
    chmod(installer.c_str(), 0600); // as a download arrives

    SpawnInstallerLauncher launcher;
    const Status started = launcher.Start(installer);
    ASSERT_TRUE(started.ok) << started.message;
    struct stat info {};
    ASSERT_EQ(stat(installer.c_str(), &info), 0);
    // Start adds the owner's execute bit, so a download's 0600 becomes 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(mark));
    EXPECT_EQ(ReadFileBytes(mark), "0\n"); // started without arguments
}

TEST(SpawnInstallerLauncher, ReportsAFileThatCannotRun)
{
    TempDir dir;
    const Status missing = SpawnInstallerLauncher().Start(dir / "PelmoraV2Setup.exe");
    EXPECT_FALSE(missing.ok);
    // The failure message names the file, so the user learns which installer could not run.
    EXPECT_NE(missing.message.find("PelmoraV2Setup.exe"), std::string::npos);
}

} // namespace
