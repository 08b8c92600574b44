// Copying a file so that its target is replaced whole or not at all.
#include "common/FileCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/TempDir.h"

using namespace common;

namespace {

unsigned ModeOf(const std::filesystem::path& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(CopyFileReplacing, CopiesEveryByteAndReplacesTheTarget)
{
    TempDir dir;
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 % 251);
    WriteFileBytes(dir / "source", bytes);
    WriteFileBytes(dir / "target", "old");
    ASSERT_TRUE(CopyFileReplacing(dir / "source", dir / "target").ok);
    EXPECT_EQ(ReadFileBytes(dir / "target"), bytes);
}

TEST(CopyFileReplacing, KeepsTheSourcesRunBitOnlyWhenAsked)
{
    TempDir dir;
    WriteFileBytes(dir / "program", "#!/bin/sh\n");
    chmod((dir / "program").c_str(), 0750);
    ASSERT_TRUE(CopyFileReplacing(dir / "program", dir / "kept", true).ok);
    EXPECT_EQ(ModeOf(dir / "kept"), 0750u);
    ASSERT_TRUE(CopyFileReplacing(dir / "program", dir / "plain").ok);
    EXPECT_EQ(ModeOf(dir / "plain") & 0111, 0u);
}

TEST(CopyFileReplacing, AFailureNamesTheFileAndLeavesTheTargetAsItWas)
{
    TempDir dir;
    WriteFileBytes(dir / "target", "old");
    const Status missing = CopyFileReplacing(dir / "missing", dir / "target");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find((dir / "missing").string()), std::string::npos);
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(CopyFileReplacing(dir / "folder", dir / "target").ok);
    WriteFileBytes(dir / "source", "new");
    EXPECT_FALSE(CopyFileReplacing(dir / "source", dir / "no" / "target").ok);
    EXPECT_EQ(ReadFileBytes(dir / "target"), "old");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              3);
}

std::ptrdiff_t CountEntries(const std::filesystem::path& folder)
{
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator());
}

// A batch, with every new file held open and with most of them closed under a recorded
// temporary name for want of descriptors: every target replaced by its whole file with a new
// file's permissions, nothing changed before Commit(), and no other name left after it.
class FileBatchTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FileBatchTest, ReplacesEveryTargetOnlyAtCommit)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "out");
    WriteFileBytes(dir / "out" / "2.jpg", "old");
    FileBatch batch(GetParam());
    std::vector<std::string> expected;
    for (int k = 0; k < 5; ++k) {
        const std::string name = std::to_string(k);
        expected.push_back(std::string(70000 + k, static_cast<char>('a' + k)));
        WriteFileBytes(dir / name, expected.back());
        chmod((dir / name).c_str(), 0700);
        const std::filesystem::path target = dir / "out" / (name + ".jpg");
        ASSERT_TRUE((k % 2 == 0 ? batch.AddCopy(dir / name, target)
                                : batch.AddBytes(target, expected.back()))
                        .ok);
    }
    EXPECT_EQ(ReadFileBytes(dir / "out" / "2.jpg"), "old");
    EXPECT_EQ(CountEntries(dir / "out") - 1,
              static_cast<std::ptrdiff_t>(5 - std::min<std::size_t>(GetParam(), 5)))
        << "only the files beyond the open ones have names before the commit";
    ASSERT_TRUE(batch.Commit().ok);
    for (int k = 0; k < 5; ++k) {
        const std::filesystem::path target = dir / "out" / (std::to_string(k) + ".jpg");
        EXPECT_EQ(ReadFileBytes(target), expected[static_cast<std::size_t>(k)]) << target;
        EXPECT_EQ(ModeOf(target) & 0111, 0u) << target;
    }
    EXPECT_EQ(CountEntries(dir / "out"), 5);
}

INSTANTIATE_TEST_SUITE_P(HeldOpen, FileBatchTest,
                         ::testing::Values(std::size_t{64}, std::size_t{1}));

// A source that cannot be read in the middle of the batch: no target changes, none is made, the
// failure names the source, and the batch reports it again rather than go on.
TEST(FileBatch, AFailureInTheMiddleChangesNoTarget)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "out");
    WriteFileBytes(dir / "a", "new a");
    WriteFileBytes(dir / "c", "new c");
    WriteFileBytes(dir / "out" / "a", "old a");
    FileBatch batch(1);
    ASSERT_TRUE(batch.AddCopy(dir / "a", dir / "out" / "a").ok);
    ASSERT_TRUE(batch.AddBytes(dir / "out" / "b", "new b").ok);
    const Status status = batch.AddCopy(dir / "missing", dir / "out" / "m");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find((dir / "missing").string()), std::string::npos);
    EXPECT_FALSE(batch.AddCopy(dir / "c", dir / "out" / "c").ok);
    EXPECT_EQ(batch.Commit().message, status.message);
    EXPECT_EQ(ReadFileBytes(dir / "out" / "a"), "old a");
    EXPECT_EQ(CountEntries(dir / "out"), 1);
}

} // namespace
