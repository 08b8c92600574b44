// New files written beside their targets: what a writer killed half-way leaves, what the next
// start removes of it, and what a program started meanwhile inherits.
#include "common/PendingFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AtomicFile.h"
#include "common/FileCopy.h"
#include "common/TemporaryJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnfinishedWriter.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

// What a user's own file named like a temporary holds; no writer may touch it.
constexpr const char* kUsersLookAlike = "model.stl.tmp-a1B2c3";

// One way of writing a file, stopped half-way by a kill.
struct KilledWriteCase {
    const char* kind;      // the unfinished_writer's kind
    std::size_t namesLeft; // temporary names the kill leaves in the folder
};

void PrintTo(const KilledWriteCase& c, std::ostream* os)
{
    *os << c.kind;
}

const KilledWriteCase kKilledWrites[] = {
    {"atomic", 0},
    {"batch", 0},
    // More files than descriptors to hold them: those beyond are closed under a name.
    {"batch-closed", 2},
    // A writer that opens its file by name (the video encoder), or a file system without
    // nameless files.
    {"named", 1},
};

class KilledWrite : public ::testing::TestWithParam<KilledWriteCase> {};

TEST_P(KilledWrite, LeavesTheOldFileAndNothingTheNextStartDoesNotRemove)
{
    TempDir dir;
    const fs::path folder = dir / "user";
    const fs::path journal = dir / "journal";
    fs::create_directories(folder);
    fs::create_directory(journal);
    fs::permissions(journal, fs::perms::owner_all);
    WriteFileBytes(folder / "model.stl", "old model");
    WriteFileBytes(folder / kUsersLookAlike, "the user's");
    const std::set<std::string> before = NamesIn(folder);

    ASSERT_TRUE(KillWriterHalfWay(GetParam().kind, journal, folder, [&] {
        EXPECT_EQ(RemoveTemporariesOfEndedWriters(journal), 0u) << "a running writer's files stay";
    }));

    std::set<std::string> left = NamesIn(folder);
    for (const std::string& name : before)
        left.erase(name);
    EXPECT_EQ(left.size(), GetParam().namesLeft);
    for (const std::string& name : left)
        EXPECT_TRUE(IsTemporaryFileName(name)) << name;

    // The next start.
    EXPECT_EQ(RemoveTemporariesOfEndedWriters(journal), GetParam().namesLeft);
    EXPECT_EQ(NamesIn(folder), before);
    EXPECT_EQ(ReadFileBytes(folder / "model.stl"), "old model");
    EXPECT_EQ(ReadFileBytes(folder / kUsersLookAlike), "the user's");
    EXPECT_TRUE(NamesIn(journal).empty()) << "the ended writer's journal goes too";
}

INSTANTIATE_TEST_SUITE_P(Writers, KilledWrite, ::testing::ValuesIn(kKilledWrites),
                         [](const ::testing::TestParamInfo<KilledWriteCase>& param) {
                             std::string name = param.param.kind;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A file the user put at a recorded name after the kill is not the recorded file: it stays.
TEST(RemoveTemporariesOfEndedWriters, LeavesAFileThatTookARecordedNameSince)
{
    TempDir dir;
    const fs::path journal = dir / "journal";
    fs::create_directory(journal);
    ASSERT_TRUE(KillWriterHalfWay("named", journal, dir.Path()));
    std::vector<fs::path> named;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (IsTemporaryFileName(entry.path().filename().string()))
            named.push_back(entry.path());
    ASSERT_EQ(named.size(), 1u);
    fs::remove(named[0]);
    WriteFileBytes(named[0], "the user's");

    EXPECT_EQ(RemoveTemporariesOfEndedWriters(journal), 0u);
    EXPECT_EQ(ReadFileBytes(named[0]), "the user's");
}

// A new file takes the target's name whole, replacing the old one or appearing anew, with no
// other name left, and a discarded one leaves the target as it was.
TEST(PendingFile, TakesTheTargetsNameOnlyWhenPublished)
{
    TempDir dir;
    for (const bool targetExists : {false, true}) {
        if (targetExists)
            WriteFileBytes(dir / "cs", "old");
        PendingFile file;
        ASSERT_TRUE(file.Create(dir / "cs").ok);
        ASSERT_EQ(::write(file.Descriptor(), "new", 3), 3);
        EXPECT_EQ(NamesIn(dir.Path()).size(), targetExists ? 1u : 0u);
        ASSERT_TRUE(file.Publish().ok);
        EXPECT_EQ(ReadFileBytes(dir / "cs"), "new");
        EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"cs"});
        fs::remove(dir / "cs");
    }
    WriteFileBytes(dir / "cs", "old");
    {
        PendingFile discarded;
        ASSERT_TRUE(discarded.CreateNamed(dir / "cs").ok);
        ASSERT_TRUE(discarded.Close().ok);
    }
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"cs"});
    EXPECT_EQ(ReadFileBytes(dir / "cs"), "old");
}

// The descriptors that refer to a folder's entries, by the file they show.
std::vector<int> DescriptorsInto(const fs::path& folder)
{
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (!ec && target.string().rfind(folder.string() + "/", 0) == 0)
            found.push_back(std::stoi(entry.path().filename().string()));
    }
    return found;
}

// A program started while a file is written (the update checker, a document viewer) must not
// hold it: every descriptor of a writer, its journal's included, is closed on exec.
TEST(PendingFile, NoWriterLeavesItsFileToAStartedProgram)
{
    TempDir dir;
    fs::create_directory(dir / "journal");
    RecordTemporariesIn(dir / "journal");
    AtomicFile atomic;
    ASSERT_TRUE(atomic.Open(dir / "model.stl").ok);
    FileBatch batch(1);
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(batch.AddBytes(dir / (std::to_string(k) + ".jpg"), "frame").ok);
    PendingFile named;
    ASSERT_TRUE(named.CreateNamed(dir / "clip.avi").ok);
    PendingFile nameless;
    ASSERT_TRUE(nameless.Create(dir / "clip.wmv").ok);

    const std::vector<int> open = DescriptorsInto(dir.Path());
    EXPECT_GE(open.size(), 4u) << "the writers' files and the journal";
    for (const int fd : open)
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0)
            << fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
    RecordTemporariesIn({});
}

} // namespace
