/*
 * Tests TextWriter's output format and the file-replacing rules, named under AtomicFile and mostly
 * driven through TextWriter. Text goes out with CRLF line ends and no byte order mark. The target
 * keeps its old bytes until Commit succeeds. Destroying, discarding or failing a write leaves the
 * old file and no temporary names. Failures report the path and the system's error text.
 */
#include "common/TextWriter.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "common/AtomicFile.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

TEST(TextWriter, WritesCrLfLinesWithoutByteOrderMark)
{
    TempDir dir;
    TextWriter out;
    ASSERT_TRUE(out.Open(dir / "ar").ok);
    // Scientific23 gives 0.5 a leading blank, 15 significant digits and a four-digit exponent, 23
    // characters in all. General8 and General15 drop trailing zeros.
    out.Int(25).EndLine().Int(2).EndLine().Scientific23(0.5).EndLine();
    out.General8(12.5).Put(' ').General15(0.5).Put(" end").EndLine();
    ASSERT_TRUE(out.Commit().ok);
    EXPECT_EQ(ReadFileBytes(dir / "ar"), "25\r\n2\r\n 5.00000000000000E-0001\r\n12.5 0.5 end\r\n");
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

TEST(TextWriter, LargeTextsArriveWhole)
{
    TempDir dir;
    TextWriter out;
    ASSERT_TRUE(out.Open(dir / "big.xyz").ok);
    std::string expected;
    // 200000 short lines add up to well over a megabyte, so the writer has to pass its text on
    // many times before Commit.
    for (int i = 0; i < 200000; ++i) {
        out.Int(i).EndLine();
        expected += std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(out.Commit().ok);
    EXPECT_EQ(ReadFileBytes(dir / "big.xyz"), expected);
}

// The exports hand over megabytes of text at once between short lines; every piece, small or
// larger than the writer's buffer, arrives once and in order.
TEST(TextWriter, SmallAndLargePiecesArriveInOrder)
{
    TempDir dir;
    TextWriter out;
    ASSERT_TRUE(out.Open(dir / "mixed.stl").ok);
    std::string expected;
    // Pieces of a few bytes sit between pieces just under, at and well above 262144 bytes, so
    // small and large writes take turns.
    for (const std::size_t size : {7u, 300000u, 3u, 262140u, 1u, 1u << 20, 5u, 262144u}) {
        // Each piece takes a letter from the running length, so a dropped, repeated or reordered
        // piece changes the bytes.
        std::string piece(size, static_cast<char>('a' + expected.size() % 26));
        // Put passes a bare LF through unchanged; only EndLine writes CRLF.
        piece.back() = '\n';
        out.Put(piece);
        expected += piece;
    }
    out.Put("end").EndLine();
    expected += "end\r\n";
    ASSERT_TRUE(out.Commit().ok);
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print megabytes of both texts.
    EXPECT_TRUE(ReadFileBytes(dir / "mixed.stl") == expected);
}

// Large files are handed to the disk in stretches while they are written; every byte must still
// arrive once and in order.
TEST(AtomicFile, FilesLargerThanAWriteBackStretchArriveWhole)
{
    TempDir dir;
    std::string expected;
    // Builds a little over 21 MiB of text.
    for (int64_t i = 0; expected.size() < (21u << 20); ++i)
        expected += std::to_string(i * 7919) + (i % 3 == 0 ? "\r\n" : " ");
    AtomicFile file;
    ASSERT_TRUE(file.Open(dir / "big.stl").ok);
    // Uneven pieces, so the stretches end anywhere inside a write.
    for (std::size_t at = 0, piece = 1; at < expected.size();
         at += piece, piece = piece * 3 % 1000003 + 1)
        file.Write(expected.data() + at, std::min(piece, expected.size() - at));
    ASSERT_TRUE(file.Commit().ok);
    EXPECT_TRUE(ReadFileBytes(dir / "big.stl") == expected);
}

TEST(AtomicFile, TheOldFileStaysUntilCommit)
{
    TempDir dir;
    WriteFileBytes(dir / "model.stl", "old model");
    {
        TextWriter out;
        ASSERT_TRUE(out.Open(dir / "model.stl").ok);
        out.Put("new model").EndLine();
        EXPECT_EQ(ReadFileBytes(dir / "model.stl"), "old model");
        // The new file has no name until it takes the target's, so a kill leaves nothing.
        EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
        // Destroyed without Commit: a cancelled export.
    }
    EXPECT_EQ(ReadFileBytes(dir / "model.stl"), "old model");
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);

    TextWriter out;
    ASSERT_TRUE(out.Open(dir / "model.stl").ok);
    out.Put("new model");
    // Discard leaves the old file just as destruction without Commit does.
    out.Discard();
    EXPECT_EQ(ReadFileBytes(dir / "model.stl"), "old model");
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileIntact)
{
    TempDir dir;
    const std::string old(1000, 'o');
    WriteFileBytes(dir / "cs", old);

    // A file-size limit makes write() fail part-way, as a full disk would; this works for root
    // too, where permission bits would not.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // A 64 KiB limit, while the loop below writes about 2.6 MB.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    TextWriter out;
    Status opened = out.Open(dir / "cs");
    for (int i = 0; i < 100000; ++i)
        out.Put("a line that does not fit").EndLine();
    const Status committed = out.Commit();
    // The limit is restored before any ASSERT, so a failure cannot leave it on for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);

    ASSERT_TRUE(opened.ok);
    EXPECT_FALSE(committed.ok);
    EXPECT_NE(committed.message.find((dir / "cs").string()), std::string::npos)
        << committed.message;
    EXPECT_NE(committed.message.find("File too large"), std::string::npos) << committed.message;
    EXPECT_EQ(ReadFileBytes(dir / "cs"), old);
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

TEST(AtomicFile, RefusesMissingFoldersAndFolderTargets)
{
    TempDir dir;
    TextWriter intoMissing;
    const Status missing = intoMissing.Open(dir / "settings" / "dp");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("No such file or directory"), std::string::npos)
        << missing.message;
    intoMissing.Put("2").EndLine();
    EXPECT_FALSE(intoMissing.Commit().ok) << "writes after a failed open are a failed save";
    // A failed open creates no missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "settings"));

    std::filesystem::create_directory(dir / "frames");
    TextWriter ontoFolder;
    // A folder as target is refused and stays a folder.
    EXPECT_FALSE(ontoFolder.Open(dir / "frames").ok);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "frames"));
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

TEST(AtomicFile, KeepsThePermissionsOfTheReplacedFile)
{
    TempDir dir;
    WriteFileBytes(dir / "mc", "old");
    ASSERT_EQ(chmod((dir / "mc").c_str(), 0640), 0);
    TextWriter out;
    ASSERT_TRUE(out.Open(dir / "mc").ok);
    out.Put("new");
    ASSERT_TRUE(out.Commit().ok);
    struct stat st {};
    ASSERT_EQ(stat((dir / "mc").c_str(), &st), 0);
    // The replaced file keeps its 0640 mode rather than taking a new file's.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    TextWriter fresh;
    ASSERT_TRUE(fresh.Open(dir / "new").ok);
    ASSERT_TRUE(fresh.Commit().ok);
    ASSERT_EQ(stat((dir / "new").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0044, 0u) << "a new file is not left at mkstemp's private 0600";
}

} // namespace
