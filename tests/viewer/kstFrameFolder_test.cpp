/*
 * Tests the frame-folder file helpers. Frames are counted from 0.jpg up to the first missing
 * number. Whole frame files are read, with messages naming the path and the cause. Files are
 * written without a temporary left beside them, and a folder is made only when its name is free.
 * Each test works in its own TempDir.
 */
#include "viewer/kstFrameFolder.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/OutsideFiles.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

// Counting looks only at names and kinds of entry, so the default one-byte content is enough.
void Touch(const TempDir& dir, const std::string& name, const std::string& bytes = "x")
{
    WriteFileBytes(dir / name, bytes);
}

TEST(CountFrameFiles, StopsAtTheFirstMissingNumber)
{
    TempDir dir;
    // 0..35 makes 36 frames; 37.jpg lies past the missing 36 and must not be counted.
    for (int i = 0; i <= 35; ++i)
        Touch(dir, std::to_string(i) + ".jpg");
    Touch(dir, "37.jpg");
    EXPECT_EQ(viewer::CountFrameFiles(dir.Path()), 36);
}

TEST(CountFrameFiles, FindsNothingWithoutFrameZero)
{
    TempDir dir;
    Touch(dir, "1.jpg");
    Touch(dir, "2.jpg");
    Touch(dir, "0.JPG"); // another name on a case-sensitive file system
    Touch(dir, "0.jpeg");
    // Only the exact name 0.jpg starts the run, so 1.jpg and 2.jpg without it count as nothing.
    EXPECT_EQ(viewer::CountFrameFiles(dir.Path()), 0);
}

TEST(CountFrameFiles, CountsOnlyFilesNotFolders)
{
    TempDir dir;
    Touch(dir, "0.jpg");
    // A folder named 1.jpg ends the run after frame 0, so 2.jpg is not counted either and the
    // count is 1.
    std::filesystem::create_directory(dir / "1.jpg");
    Touch(dir, "2.jpg");
    EXPECT_EQ(viewer::CountFrameFiles(dir.Path()), 1);
}

TEST(CountFrameFiles, FindsNothingInAMissingFolder)
{
    TempDir dir;
    EXPECT_EQ(viewer::CountFrameFiles(dir / "missing"), 0);
}

TEST(ReadFrameFile, ReadsTheWholeFileAndNamesAMissingOne)
{
    TempDir dir;
    // The bytes i * 7, cut to a char, cycle through every byte value including zero, so a read
    // that stops at a zero byte or comes up short fails the comparison.
    std::string bytes(100000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    Touch(dir, "0.jpg", bytes);
    Result<viewer::FrameBytes> read = viewer::ReadFrameFile(dir / "0.jpg");
    ASSERT_TRUE(read.status.ok) << read.status.message;
    EXPECT_EQ(std::string(read.value.begin(), read.value.end()), bytes);

    Result<viewer::FrameBytes> missing = viewer::ReadFrameFile(dir / "9.jpg");
    EXPECT_FALSE(missing.status.ok);
    // The message for a missing file names both the path and the system's error text.
    EXPECT_NE(missing.status.message.find((dir / "9.jpg").string()), std::string::npos);
    EXPECT_NE(missing.status.message.find("No such file"), std::string::npos);
}

// The folder's frames are counted as files, but any of them can be put in their place before
// they are read: a named pipe made the load wait for ever. Read in a child process, so a reader
// that waits fails instead of hanging the tests.
TEST(ReadFrameFile, RefusesWhatIsNotARegularFile)
{
    for (const NotARegularFileCase& c : kNotARegularFileCases) {
        // A fresh folder for each case, so one kind of file cannot affect the next.
        TempDir dir;
        const std::filesystem::path frame = dir / "0.jpg";
        MakeOutsideFile(c.kind, frame);
        const ChildReading read = RunReaderInChild([&] {
            const Result<viewer::FrameBytes> r = viewer::ReadFrameFile(frame);
            return r.status.message + " (" + std::to_string(r.value.size()) + " bytes)";
        });
        ASSERT_TRUE(read.finished) << read.stopped;
        // Each kind must be refused with its own reason and with no bytes returned.
        EXPECT_EQ(read.text, "Cannot read " + frame.string() + ": " + c.reason + ". (0 bytes)");
    }
}

TEST(WriteWholeFile, WritesTheBytesAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const viewer::FrameBytes bytes = {0xFF, 0xD8, 0x00, 0x11, 0xFF, 0xD9};
    ASSERT_TRUE(viewer::WriteWholeFile(dir / "0.jpg", bytes).ok);
    EXPECT_EQ(ReadFileBytes(dir / "0.jpg"), std::string("\xFF\xD8\x00\x11\xFF\xD9", 6));
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
    // A missing parent folder makes the write fail; it is not created.
    EXPECT_FALSE(viewer::WriteWholeFile(dir / "missing" / "0.jpg", bytes).ok);
}

TEST(CreateNewFolder, RefusesAnExistingName)
{
    TempDir dir;
    EXPECT_TRUE(viewer::CreateNewFolder(dir / "orbit").ok);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "orbit"));
    const Status again = viewer::CreateNewFolder(dir / "orbit");
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.message.find("File exists"), std::string::npos);
    // CreateNewFolder makes no missing parent folders, so a two-level path fails.
    EXPECT_FALSE(viewer::CreateNewFolder(dir / "no" / "parent").ok);
}

} // namespace
