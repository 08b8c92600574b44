// Copying a file so that its target is replaced whole or not at all.
#include "common/FileCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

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

} // namespace
