/*
 * Checks VideoDeviceWatcher against a temporary folder. The tests create, rename and remove
 * entries, and compare the watcher's reports, which Changes gathers under a lock from the
 * watcher's thread, with an expected list. The first test shows that only plain files named video
 * followed by digits count. The other tests cover a missing folder and starting again on another
 * folder.
 */
#include "platform/video/VideoDeviceWatcher.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// The watcher's reports, as "+path" for an arrival and "-path" for a removal.
class Changes {
public:
    VideoDeviceWatcher::Changed Callback()
    {
        // Called from the watcher's thread, so the lock guards m_seen against WaitFor.
        return [this](bool arrival, const std::string& path) {
            std::lock_guard lock(m_mutex);
            m_seen.push_back((arrival ? "+" : "-") + path);
            m_changed.notify_all();
        };
    }

    // Bounded only to turn a hang into a failure.
    std::vector<std::string> WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // On timeout it returns what was seen so far, so a hang shows as a shorter list in the
        // failing comparison.
        m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_seen.size() >= count; });
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_seen;
};

TEST(VideoDeviceWatcher, ReportsVideoEntriesArrivingAndLeavingAndNothingElse)
{
    TempDir temp;
    Changes changes;
    VideoDeviceWatcher watcher;
    ASSERT_TRUE(watcher.Start(temp.Path(), changes.Callback()).ok);
    EXPECT_TRUE(watcher.Running());

    WriteFileBytes(temp / "vbi0", "");
    WriteFileBytes(temp / "videox", "");
    // The entries vbi0 and videox and the folder video7 must not be reported.
    fs::create_directory(temp / "video7");
    WriteFileBytes(temp / "video0", "");
    // A node laid down under another name and then renamed, as device managers do.
    WriteFileBytes(temp / "tmp-node", "");
    // A rename into a video name counts as an arrival under the new name.
    fs::rename(temp / "tmp-node", temp / "video12");
    fs::remove(temp / "video0");

    const std::string folder = temp.Path().string();
    const std::vector<std::string> expected = {"+" + folder + "/video0", "+" + folder + "/video12",
                                               "-" + folder + "/video0"};
    EXPECT_EQ(changes.WaitFor(3), expected);
    watcher.Stop();
    EXPECT_FALSE(watcher.Running());
    // A second Stop on a stopped watcher must be harmless.
    watcher.Stop();
}

TEST(VideoDeviceWatcher, RefusesAFolderThatIsNotThere)
{
    TempDir temp;
    Changes changes;
    VideoDeviceWatcher watcher;
    const common::Status status = watcher.Start(temp / "missing", changes.Callback());
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find((temp / "missing").string()), std::string::npos)
        << status.message;
    EXPECT_FALSE(watcher.Running());
}

TEST(VideoDeviceWatcher, StartingAgainWatchesTheNewFolderOnly)
{
    TempDir first;
    TempDir second;
    Changes changes;
    VideoDeviceWatcher watcher;
    ASSERT_TRUE(watcher.Start(first.Path(), changes.Callback()).ok);
    // The second Start replaces the first watch. A report for the first folder could arrive first
    // and would fail the comparison.
    ASSERT_TRUE(watcher.Start(second.Path(), changes.Callback()).ok);
    WriteFileBytes(first / "video0", "");
    WriteFileBytes(second / "video1", "");

    EXPECT_EQ(changes.WaitFor(1), (std::vector<std::string>{"+" + (second / "video1").string()}));
}

} // namespace
