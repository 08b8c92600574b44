// What replacing a file keeps of it, for every writer of the suite: a file the user may not
// write stays as it was, a symbolic link stays and its file gets the new bytes, the group stays,
// and set-user-ID and set-group-ID bits are not carried onto the new file.
#include "common/PendingFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AtomicFile.h"
#include "common/FileCopy.h"
#include "tests/support/OutsideFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnfinishedWriter.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

// The user "nobody", whom a test running as root becomes to write as an ordinary user.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// One way the suite replaces a file.
struct WriterRoad {
    const char* name;
    Status (*write)(const fs::path& target, const std::string& bytes);
};

void PrintTo(const WriterRoad& road, std::ostream* os)
{
    *os << road.name;
}

Status WriteAtomic(const fs::path& target, const std::string& bytes)
{
    AtomicFile file;
    if (Status opened = file.Open(target); !opened.ok)
        return opened;
    file.Write(bytes.data(), bytes.size());
    return file.Commit();
}

// As a writer that opens its file by name does (the video encoder).
Status WriteNamed(const fs::path& target, const std::string& bytes)
{
    PendingFile file;
    if (Status made = file.CreateNamed(target); !made.ok)
        return made;
    if (::write(file.Descriptor(), bytes.data(), bytes.size()) !=
        static_cast<ssize_t>(bytes.size()))
        return Status::Fail("short write");
    return file.Publish();
}

Status WriteBatch(const fs::path& target, const std::string& bytes)
{
    FileBatch batch;
    if (Status added = batch.AddBytes(target, bytes); !added.ok)
        return added;
    return batch.Commit();
}

Status WriteUnsynced(const fs::path& target, const std::string& bytes)
{
    return ReplaceFileUnsynced(target, bytes);
}

Status WriteCopy(const fs::path& target, const std::string& bytes)
{
    TempDir source;
    WriteFileBytes(source / "source", bytes);
    return CopyFileReplacing(source / "source", target);
}

const WriterRoad kRoads[] = {
    {"atomic", WriteAtomic}, {"named", WriteNamed}, {"unsynced", WriteUnsynced},
    {"batch", WriteBatch},   {"copy", WriteCopy},
};

struct Owner {
    uid_t user;
    gid_t group;
};

// Who writes in the tests that need an ordinary user: root may write any file whatever its
// permission bits, so a test running as root writes as "nobody".
Owner OrdinaryWriter()
{
    return ::getuid() == 0 ? Owner{kNobody, kNogroup} : Owner{::getuid(), ::getgid()};
}

// Runs `write` in a child process as OrdinaryWriter() and returns its status; nothing when the
// child could not become that user.
std::optional<Status> WriteAsOrdinaryUser(const std::function<Status()>& write)
{
    constexpr char kNotThatUser = '!';
    const ChildReading reply = RunReaderInChild([&] {
        const Owner writer = OrdinaryWriter();
        if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(writer.group) != 0 ||
                                ::setuid(writer.user) != 0))
            return std::string(1, kNotThatUser);
        const Status status = write();
        return (status.ok ? "1" : "0") + status.message;
    });
    if (!reply.finished || reply.text.empty() || reply.text[0] == kNotThatUser)
        return std::nullopt;
    if (reply.text[0] == '1')
        return Status::Ok();
    return Status::Fail(reply.text[0] == '0' ? reply.text.substr(1) : reply.text);
}

struct stat StatOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

class ReplacingAFile : public ::testing::TestWithParam<WriterRoad> {};

// A file the writer may not write, as a user protects it (chmod 444) or as another user's file
// is, is refused with the reason and left as it was, although the folder is the writer's.
struct ProtectedCase {
    const char* what;
    mode_t mode;
    bool writersOwn;   // else root's
    bool writersGroup; // else root's group, which the writer is not in
    bool refused;
};

const ProtectedCase kProtected[] = {
    {"write-protected", 0444, true, true, true},
    {"another user's", 0644, false, true, true},
    {"writable", 0644, true, true, false},
    // The group cannot be kept: the file is written all the same, in the writer's group.
    {"in a group the writer is not in", 0664, true, false, false},
};

TEST_P(ReplacingAFile, RefusesAFileTheWriterMayNotWrite)
{
    const bool root = ::getuid() == 0;
    const Owner writer = OrdinaryWriter();
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const fs::path folder = dir / "user";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), writer.user, writer.group), 0);
    for (const ProtectedCase& c : kProtected) {
        SCOPED_TRACE(c.what);
        if (!root && (!c.writersOwn || !c.writersGroup))
            continue; // only root can give a file to another user or group
        const fs::path target = folder / "keep.stl";
        WriteFileBytes(target, "keep");
        ASSERT_EQ(::chown(target.c_str(), c.writersOwn ? writer.user : 0,
                          c.writersGroup ? writer.group : 0),
                  0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);

        const std::optional<Status> written =
            WriteAsOrdinaryUser([&] { return GetParam().write(target, "new"); });
        ASSERT_TRUE(written.has_value()) << "the writing child could not run as an ordinary user";

        EXPECT_EQ(NamesIn(folder), std::set<std::string>{"keep.stl"});
        const struct stat after = StatOf(target);
        if (c.refused) {
            EXPECT_FALSE(written->ok);
            EXPECT_EQ(written->message, "Cannot write " + target.string() + ": Permission denied.");
            EXPECT_EQ(ReadFileBytes(target), "keep");
            EXPECT_EQ(after.st_mode & 07777, c.mode);
        } else {
            EXPECT_TRUE(written->ok) << written->message;
            EXPECT_EQ(ReadFileBytes(target), "new");
            EXPECT_EQ(after.st_gid, writer.group);
        }
        fs::remove(target);
    }
}

// A symbolic link stays a link; the file it leads to gets the new bytes, written beside it, and
// no temporary stays in either folder.
struct LinkCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links; // name, what it holds
    bool absolute;                                          // the first link holds a whole path
    const char* destination;                                // the file the links lead to
    bool destinationExists;
};

const LinkCase kLinks[] = {
    {"to a file beside it", {{"model.stl", "real.stl"}}, false, "real.stl", true},
    {"into another folder", {{"model.stl", "parts/real.stl"}}, false, "parts/real.stl", true},
    {"by a whole path", {{"model.stl", "parts/real.stl"}}, true, "parts/real.stl", true},
    {"through a second link",
     {{"model.stl", "parts/step.stl"}, {"parts/step.stl", "real.stl"}},
     false,
     "parts/real.stl",
     true},
    {"to a file not yet made", {{"model.stl", "parts/new.stl"}}, false, "parts/new.stl", false},
};

TEST_P(ReplacingAFile, FollowsSymbolicLinksAndKeepsThem)
{
    for (const LinkCase& c : kLinks) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir / "parts");
        if (c.destinationExists)
            WriteFileBytes(dir / c.destination, "old");
        for (std::size_t k = 0; k < c.links.size(); ++k) {
            const fs::path holds =
                k == 0 && c.absolute ? (dir / c.links[k].second) : fs::path(c.links[k].second);
            fs::create_symlink(holds, dir / c.links[k].first);
        }
        // Afterwards: the same names, and the destination's.
        std::set<std::string> expected = NamesIn(dir.Path());
        std::set<std::string> partsExpected = NamesIn(dir / "parts");
        const fs::path destination(c.destination);
        (destination.has_parent_path() ? partsExpected : expected)
            .insert(destination.filename().string());

        const Status written = GetParam().write(dir / "model.stl", "new");

        ASSERT_TRUE(written.ok) << written.message;
        EXPECT_TRUE(fs::is_symlink(dir / "model.stl"));
        EXPECT_EQ(fs::read_symlink(dir / "model.stl"),
                  c.absolute ? dir / c.links[0].second : fs::path(c.links[0].second));
        EXPECT_EQ(ReadFileBytes(dir / c.destination), "new");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / c.destination)));
        EXPECT_EQ(NamesIn(dir.Path()), expected);
        EXPECT_EQ(NamesIn(dir / "parts"), partsExpected);
    }
}

// The group a file was shared through stays; the set-user-ID and set-group-ID bits, which would
// make a newly written program run with its owner's rights, do not.
TEST_P(ReplacingAFile, KeepsTheGroupAndDropsSetIdBits)
{
    // Root may give a file any group; another user only one of theirs.
    gid_t group = kNogroup;
    if (::getuid() != 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
        groups.resize(
            static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
        const auto other =
            std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
        if (other == groups.end())
            GTEST_SKIP() << "the user is in no second group to give a file";
        group = *other;
    }
    TempDir dir;
    const fs::path target = dir / "Kestrune";
    WriteFileBytes(target, "old");
    ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(target.c_str(), 06754), 0);

    const Status written = GetParam().write(target, "new");

    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_EQ(ReadFileBytes(target), "new");
    const struct stat after = StatOf(target);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_mode & 07777, 0754u);
}

INSTANTIATE_TEST_SUITE_P(Writers, ReplacingAFile, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<WriterRoad>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
