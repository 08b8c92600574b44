// Copying a file so that its target is replaced whole or not at all.
#include "common/FileCopy.h"

#include <gtest/gtest.h>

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

// A batch: every target replaced by its whole copy with a new file's permissions, each item
// reported once in order, and no temporary copy left.
TEST(CopyFilesReplacing, CopiesEveryFileOfTheBatch)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "out");
    std::vector<FileCopyItem> items;
    for (int k = 0; k < 5; ++k) {
        const std::string name = std::to_string(k);
        WriteFileBytes(dir / name, std::string(70000 + k, static_cast<char>('a' + k)));
        items.push_back({dir / name, dir / "out" / (name + ".jpg")});
    }
    WriteFileBytes(dir / "out" / "2.jpg", "old");
    chmod((dir / "3").c_str(), 0700);
    std::vector<std::size_t> reported;
    ASSERT_TRUE(CopyFilesReplacing(items, [&](std::size_t k) { reported.push_back(k); }).ok);
    for (const FileCopyItem& item : items)
        EXPECT_EQ(ReadFileBytes(item.target), ReadFileBytes(item.source)) << item.target;
    EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ModeOf(dir / "out" / "3.jpg") & 0111, 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"),
                            std::filesystem::directory_iterator()),
              5);
}

// A source that cannot be read in the middle of the batch: no target changes, none is made, and
// the failure names the source.
TEST(CopyFilesReplacing, AFailureInTheMiddleChangesNoTarget)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "out");
    WriteFileBytes(dir / "a", "new a");
    WriteFileBytes(dir / "c", "new c");
    WriteFileBytes(dir / "out" / "a", "old a");
    const Status status = CopyFilesReplacing({{dir / "a", dir / "out" / "a"},
                                              {dir / "missing", dir / "out" / "b"},
                                              {dir / "c", dir / "out" / "c"}});
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find((dir / "missing").string()), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir / "out" / "a"), "old a");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
