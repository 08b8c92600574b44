// A start whose journal folder cannot be used says that its writes go unrecorded, and why.
#include "platform/system/StaleTemporaries.h"

#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/TemporaryJournal.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Every notice about an unusable journal folder has to start with this text.
constexpr const char* kNoticeStart = "Unfinished Saves Are Not Recorded: ";

// A journal folder the programs cannot use.
struct UnusableFolderCase {
    const char* name;
    // Makes the folder under `dir`, on `disc` where it needs a file system of its own; an empty
    // path when this machine cannot (no right to mount, or to give a folder away).
    std::function<fs::path(const TempDir& dir, std::optional<SmallFileSystem>& disc)> make;
    const char* reasonEnd; // how the notice ends
};

// Lets googletest print a case by its name instead of its raw bytes.
void PrintTo(const UnusableFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

// A private folder on a small file system of its own, mounted at dir/disc.
fs::path FolderOnOwnDisc(const TempDir& dir, std::optional<SmallFileSystem>& disc)
{
    // disc lives in the caller's optional, so the file system stays in place after this function
    // returns.
    disc.emplace(dir / "disc", 64 * 1024);
    if (!disc->Mounted())
        return {};
    const fs::path folder = dir / "disc" / "unfinished";
    // An empty path makes the test skip.
    return mkdir(folder.c_str(), 0700) == 0 ? folder : fs::path();
}

fs::path PrivateFolder(const TempDir& dir)
{
    const fs::path folder = dir / "unfinished";
    return mkdir(folder.c_str(), 0700) == 0 ? folder : fs::path();
}

const UnusableFolderCase kUnusableFolders[] = {
    {"ReadOnly",
     [](const TempDir& dir, std::optional<SmallFileSystem>& disc) {
         const fs::path folder = FolderOnOwnDisc(dir, disc);
         // The folder is made first, and then the whole file system is turned read-only.
         return !folder.empty() && disc->MakeReadOnly() ? folder : fs::path();
     },
     ": Read-only file system."},
    {"Full",
     [](const TempDir& dir, std::optional<SmallFileSystem>& disc) {
         const fs::path folder = FolderOnOwnDisc(dir, disc);
         if (!folder.empty())
             disc->FillUp();
         return folder;
     },
     ": No space left on device."},
    {"OpenToOthers",
     [](const TempDir& dir, std::optional<SmallFileSystem>&) {
         const fs::path folder = PrivateFolder(dir);
         // Mode 0777 lets any user write in the folder.
         return !folder.empty() && chmod(folder.c_str(), 0777) == 0 ? folder : fs::path();
     },
     " is open to other users."},
    {"AnotherUsers",
     [](const TempDir& dir, std::optional<SmallFileSystem>&) {
         const fs::path folder = PrivateFolder(dir);
         constexpr uid_t kNobody = 65534;
         // Giving the folder to kNobody needs rights the test may not have; without them, or when
         // the test already runs as that id, the empty path skips the case.
         return getuid() != kNobody && !folder.empty() &&
                        chown(folder.c_str(), kNobody, kNobody) == 0
                    ? folder
                    : fs::path();
     },
     " belongs to another user."},
    {"NotAFolder",
     [](const TempDir& dir, std::optional<SmallFileSystem>&) {
         // A plain file stands where the folder should be.
         WriteFileBytes(dir / "unfinished", "");
         return dir / "unfinished";
     },
     " is not a folder."},
};

class UnusableJournalFolder : public ::testing::TestWithParam<UnusableFolderCase> {};

TEST_P(UnusableJournalFolder, TheStartSaysWritesGoUnrecordedAndWhy)
{
    TempDir dir;
    std::optional<SmallFileSystem> disc;
    const fs::path folder = GetParam().make(dir, disc);
    if (folder.empty())
        GTEST_SKIP() << "this machine cannot make such a folder here";

    // TakeOverUnfinishedWrites starts recording for the whole process, and its result keeps the
    // recording status that the notice is built from.
    const platform::TakenOverWrites taken = platform::TakeOverUnfinishedWrites(folder);
    const std::string notice = platform::UnrecordedWritesNotice(taken);
    // Recording is reset at once, so later tests do not inherit this folder.
    common::RecordTemporariesIn({});

    EXPECT_FALSE(taken.recording.ok);
    EXPECT_EQ(notice.rfind(kNoticeStart, 0), 0u) << notice;
    EXPECT_NE(notice.find(folder.string()), std::string::npos) << notice;
    const std::string end = GetParam().reasonEnd;
    // The notice must name the folder and end with the reason that fits the case.
    EXPECT_TRUE(notice.size() >= end.size() && notice.ends_with(end)) << notice;
}

// Each case's name becomes the suffix of its test name, for example ReadOnly.
INSTANTIATE_TEST_SUITE_P(Folders, UnusableJournalFolder, ::testing::ValuesIn(kUnusableFolders),
                         [](const ::testing::TestParamInfo<UnusableFolderCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(UsableJournalFolder, TheStartSaysNothing)
{
    TempDir dir;
    // The unfinished folder does not exist yet, and recording still starts.
    const platform::TakenOverWrites taken = platform::TakeOverUnfinishedWrites(dir / "unfinished");
    EXPECT_TRUE(common::RecordingOfTemporaries().ok);
    common::RecordTemporariesIn({});

    EXPECT_TRUE(taken.recording.ok) << taken.recording.message;
    // A usable folder gives an empty notice, so the start says nothing.
    EXPECT_EQ(platform::UnrecordedWritesNotice(taken), "");
    // After the reset with an empty path, recording reports a failure.
    EXPECT_FALSE(common::RecordingOfTemporaries().ok) << "no folder, no journal";
}

} // namespace
