// The journal of temporary names at a program's start: what it removes, on what proof, and what
// it keeps for a later start when a recorded file's folder is away (a stick unplugged).
#include "common/TemporaryJournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/OutsideFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnfinishedWriter.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

// The journal folder of one test: private, as the programs' is.
fs::path MakeJournalFolder(const TempDir& dir)
{
    const fs::path journal = dir / "unfinished";
    fs::create_directory(journal);
    fs::permissions(journal, fs::perms::owner_all);
    return journal;
}

// One line of a journal, as a writer records a name: '+' with the file's identity, '?' before
// the file is made.
std::string Entry(char op, const std::string& path, const FileIdentity& file = {})
{
    return std::string(1, op) + " " + std::to_string(file.device) + " " +
           std::to_string(file.inode) + " " + (file.bornKnown ? "1 " : "0 ") +
           std::to_string(file.bornSeconds) + " " + std::to_string(file.bornNanoseconds) + " " +
           std::to_string(path.size()) + " " + path + "\n";
}

FileIdentity IdentityOfFile(const fs::path& path)
{
    FileIdentity identity;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    EXPECT_TRUE(fd >= 0 && IdentityOf(fd, identity)) << path;
    if (fd >= 0)
        close(fd);
    return identity;
}

// The journal a process that ended (no one holds its lock) left with `text`.
fs::path WriteEndedJournal(const fs::path& journal, const std::string& text,
                           const std::string& name = "4242-aBcDeF.journal")
{
    WriteFileBytes(journal / name, text);
    return journal / name;
}

// The text of every journal in the folder.
std::string JournalsText(const fs::path& journal)
{
    std::string text;
    for (const std::string& name : NamesIn(journal))
        text += ReadFileBytes(journal / name);
    return text;
}

struct UnpluggedCase {
    const char* kind;      // the unfinished_writer's kind
    std::size_t namesLeft; // temporary names the kill leaves on the stick
};

void PrintTo(const UnpluggedCase& c, std::ostream* os)
{
    *os << c.kind;
}

const UnpluggedCase kUnpluggedCases[] = {{"named", 1}, {"batch-closed", 2}};

class UnpluggedFolder : public ::testing::TestWithParam<UnpluggedCase> {};

// A writer on a stick is killed; the stick is away at the next two starts and back at the third,
// which removes what the kill left there.
TEST_P(UnpluggedFolder, ItsTemporariesGoAtTheFirstStartItIsBackFor)
{
    TempDir dir;
    const fs::path journal = MakeJournalFolder(dir);
    const fs::path stick = dir / "stick";
    const fs::path away = dir / "stick-unplugged";
    fs::create_directory(stick);
    WriteFileBytes(stick / "model.stl", "old model");
    const std::set<std::string> before = NamesIn(stick);
    ASSERT_TRUE(KillWriterHalfWay(GetParam().kind, journal, stick));
    ASSERT_EQ(NamesIn(stick).size(), before.size() + GetParam().namesLeft);

    fs::rename(stick, away);
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(RemoveTemporariesOfEndedWriters(journal), 0u) << "start " << start;
        EXPECT_EQ(NamesIn(journal).size(), 1u) << "the journal stays, start " << start;
    }
    fs::rename(away, stick);

    EXPECT_EQ(RemoveTemporariesOfEndedWriters(journal), GetParam().namesLeft);
    EXPECT_EQ(NamesIn(stick), before);
    EXPECT_EQ(ReadFileBytes(stick / "model.stl"), "old model");
    EXPECT_TRUE(NamesIn(journal).empty()) << "settled at last, the journal goes";
}

INSTANTIATE_TEST_SUITE_P(Writers, UnpluggedFolder, ::testing::ValuesIn(kUnpluggedCases),
                         [](const ::testing::TestParamInfo<UnpluggedCase>& param) {
                             std::string name = param.param.kind;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Temporaries recorded in one journal, two on a disc that stays and two on a stick that is away
// at the first start.
struct MixedJournal {
    fs::path journal;
    fs::path stick;
    fs::path away;
    fs::path kept;     // recorded with its identity, on the disc that stays: removed
    fs::path vanished; // recorded, and gone before the start: settled
    fs::path onStick;  // recorded with its identity, on the stick
    fs::path intended; // recorded before it was made (empty), on the stick

    explicit MixedJournal(const TempDir& dir)
        : journal(MakeJournalFolder(dir)), stick(dir / "stick"), away(dir / "away"),
          kept(dir / "disc.stl.tmp-Qw3rTy"), vanished(dir / "gone.stl.tmp-As4dFg"),
          onStick(stick / "cup.stl.tmp-Zx5cVb"), intended(stick / "cup.obj.tmp-Hj6kLm")
    {
        fs::create_directory(stick);
        for (const fs::path& file : {kept, vanished, onStick})
            WriteFileBytes(file, "half a model");
        WriteFileBytes(intended, "");
        std::string text = Entry('+', kept.string(), IdentityOfFile(kept)) +
                           Entry('+', vanished.string(), IdentityOfFile(vanished)) +
                           Entry('+', onStick.string(), IdentityOfFile(onStick)) +
                           Entry('?', intended.string());
        fs::remove(vanished);
        WriteEndedJournal(journal, text);
    }

    void Unplug() const { fs::rename(stick, away); }
    void PlugBackIn() const { fs::rename(away, stick); }
};

// A start settles what it can and keeps the rest in the ended process's journal, rewritten
// under its own name with only what is left, so that any later start still takes it up.
TEST(RemoveTemporariesOfEndedWriters, KeepsWhatItCannotSettleInTheEndedJournal)
{
    TempDir dir;
    const MixedJournal mixed(dir);
    mixed.Unplug();

    EXPECT_EQ(RemoveTemporariesOfEndedWriters(mixed.journal), 1u);
    EXPECT_FALSE(fs::exists(mixed.kept));
    EXPECT_EQ(NamesIn(mixed.journal), std::set<std::string>{"4242-aBcDeF.journal"})
        << "one journal, no rewrite left beside it";
    const std::string left = JournalsText(mixed.journal);
    EXPECT_EQ(left.find(mixed.kept.string()), std::string::npos);
    EXPECT_EQ(left.find(mixed.vanished.string()), std::string::npos);
    EXPECT_NE(left.find(mixed.onStick.string()), std::string::npos);
    EXPECT_NE(left.find(mixed.intended.string()), std::string::npos);

    mixed.PlugBackIn();
    EXPECT_EQ(RemoveTemporariesOfEndedWriters(mixed.journal), 2u);
    EXPECT_TRUE(NamesIn(mixed.stick).empty());
    EXPECT_TRUE(NamesIn(mixed.journal).empty());
}

// Programs that start together sweep the same journals at once: whichever takes a journal
// settles it, and what is left stays recorded for the start the stick is back for.
TEST(RemoveTemporariesOfEndedWriters, StartsAtOnceKeepWhatIsLeftRecorded)
{
    constexpr int kRounds = 12;
    constexpr int kStarts = 4;
    TempDir dir;
    const fs::path journal = MakeJournalFolder(dir);
    const fs::path stick = dir / "stick";
    const fs::path away = dir / "away";
    fs::create_directory(stick);
    std::vector<fs::path> onStick;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path disc = dir / ("disc" + std::to_string(round) + ".tmp-Qw3rTy");
        onStick.push_back(stick / ("cup" + std::to_string(round) + ".tmp-Zx5cVb"));
        WriteFileBytes(disc, "half");
        WriteFileBytes(onStick.back(), "half");
        WriteEndedJournal(journal,
                          Entry('+', disc.string(), IdentityOfFile(disc)) +
                              Entry('+', onStick.back().string(), IdentityOfFile(onStick.back())),
                          "42" + std::to_string(round) + "-aBcDeF.journal");
        fs::rename(stick, away);
        std::latch ready(kStarts);
        std::vector<std::thread> starts;
        for (int start = 0; start < kStarts; ++start)
            starts.emplace_back([&] {
                ready.arrive_and_wait();
                (void)RemoveTemporariesOfEndedWriters(journal);
            });
        for (std::thread& start : starts)
            start.join();
        EXPECT_FALSE(fs::exists(disc)) << "round " << round;
        fs::rename(away, stick);
    }
    for (const std::string& name : NamesIn(journal))
        EXPECT_EQ(fs::path(name).extension(), ".journal") << name;

    EXPECT_EQ(RemoveTemporariesOfEndedWriters(journal), static_cast<std::size_t>(kRounds));
    EXPECT_TRUE(NamesIn(stick).empty());
    EXPECT_TRUE(NamesIn(journal).empty());
}

// A FIFO named like a journal would hold the start in open() until someone writes to it; the
// start passes it by and sweeps the others. The sweep runs in a child that is stopped if it does
// not return, so a start that hangs fails the test instead of holding it.
TEST(RemoveTemporariesOfEndedWriters, PassesAFifoNamedLikeAJournal)
{
    TempDir dir;
    const fs::path journal = MakeJournalFolder(dir);
    ASSERT_EQ(mkfifo((journal / "4242-fIfOoO.journal").c_str(), 0600), 0);
    const fs::path left = dir / "model.stl.tmp-Qw3rTy";
    WriteFileBytes(left, "half a model");
    WriteEndedJournal(journal, Entry('+', left.string(), IdentityOfFile(left)));

    const ChildReading swept =
        RunReaderInChild([&] { return std::to_string(RemoveTemporariesOfEndedWriters(journal)); });
    ASSERT_TRUE(swept.finished) << "the start hung: " << swept.stopped;
    EXPECT_EQ(swept.text, "1") << "the journal beside it is swept";
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(journal / "4242-fIfOoO.journal")) << "what is no journal stays";
}

// Sets the current folder for the life of the guard.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : m_old(fs::current_path())
    {
        fs::current_path(folder);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    ~CurrentFolder() { fs::current_path(m_old); }

private:
    fs::path m_old;
};

// One recorded entry for a file that is there at the start.
struct ProofCase {
    const char* name;
    bool wholePath;                          // the entry names the file by its whole path
    bool intent;                             // recorded before the file was made ('?')
    std::function<void(FileIdentity&)> bend; // how the recorded identity differs from the file's
    bool removed;                            // the file counts as the recorded one
    bool journalStays;                       // the entry waits for a later start
};

void PrintTo(const ProofCase& c, std::ostream* os)
{
    *os << c.name;
}

void AnotherDevice(FileIdentity& file)
{
    file.device += 1;
    file.inode += 7;
}

const ProofCase kProofCases[] = {
    {"SameFile", true, false, [](FileIdentity&) {}, true, false},
    {"SameInodeNoBirthTime", true, false, [](FileIdentity& f) { f.bornKnown = false; }, true,
     false},
    {"AnotherInode", true, false, [](FileIdentity& f) { f.inode += 1; }, false, false},
    {"BornAtAnotherMoment", true, false, [](FileIdentity& f) { f.bornNanoseconds ^= 1; }, false,
     false},
    // A file system mounted anew numbers its files afresh: the moment it was made is the proof.
    {"AnotherDeviceBornAlike", true, false, AnotherDevice, true, false},
    {"AnotherDeviceNoBirthTime", true, false,
     [](FileIdentity& f) {
         AnotherDevice(f);
         f.bornKnown = false;
     },
     false, true},
    {"RelativePath", false, false, [](FileIdentity&) {}, false, false},
    {"RelativeIntent", false, true, [](FileIdentity&) {}, false, false},
    {"EmptyFileOfAnIntent", true, true, [](FileIdentity&) {}, true, false},
};

class RecordedFileProof : public ::testing::TestWithParam<ProofCase> {};

// A file goes only on proof that it is the one recorded; a name not recorded whole is no proof
// at all, whatever folder the start runs in.
TEST_P(RecordedFileProof, RemovesTheFileOnlyOnProof)
{
    const ProofCase& c = GetParam();
    TempDir dir;
    const fs::path journal = MakeJournalFolder(dir);
    const fs::path file = dir / "model.stl.tmp-Qw3rTy";
    WriteFileBytes(file, "");
    FileIdentity recorded = IdentityOfFile(file);
    if (!recorded.bornKnown && std::string(c.name) == "AnotherDeviceBornAlike")
        GTEST_SKIP() << "this file system does not keep the moment a file was made";
    c.bend(recorded);
    const std::string path = c.wholePath ? file.string() : file.filename().string();
    WriteEndedJournal(journal, c.intent ? Entry('?', path) : Entry('+', path, recorded));

    const CurrentFolder inTheFilesFolder(dir.Path());
    EXPECT_EQ(RemoveTemporariesOfEndedWriters(journal), c.removed ? 1u : 0u);
    EXPECT_EQ(fs::exists(file), !c.removed);
    EXPECT_EQ(NamesIn(journal).size(), c.journalStays ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Entries, RecordedFileProof, ::testing::ValuesIn(kProofCases),
                         [](const ::testing::TestParamInfo<ProofCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
