#include "builder/app/PictureFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QImage>

#include "common/TemporaryJournal.h"
#include "tests/support/ChildTest.h"
#include "tests/support/NamelessFilesRefused.h"
#include "tests/support/OutsideFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnfinishedWriter.h"

using namespace builder;

using namespace common;

namespace {

QString InDir(const TempDir& temp, const char* name)
{
    return QString::fromStdString((temp.Path() / name).string());
}

RgbPicture TwoByOne()
{
    RgbPicture picture = RgbPicture::Filled(2, 1, 0);
    picture.Pixel(0, 0)[0] = 200; // red on the left
    picture.Pixel(1, 0)[2] = 100; // blue on the right
    return picture;
}

} // namespace

TEST(PictureFiles, BitmapRoundTripKeepsEveryPixel)
{
    TempDir temp;
    const QString file = InDir(temp, "two.bmp");
    ASSERT_TRUE(WritePicture(TwoByOne(), file, true, 0, FileSync::OnDisc).ok);
    const Result<RgbPicture> read = ReadPicture(file, true);
    ASSERT_TRUE(read.status.ok) << read.status.message;
    ASSERT_EQ(read.value.width, 2);
    ASSERT_EQ(read.value.height, 1);
    EXPECT_EQ(read.value.Pixel(0, 0)[0], 200);
    EXPECT_EQ(read.value.Pixel(1, 0)[2], 100);
    EXPECT_EQ(read.value.Pixel(1, 0)[0], 0);
}

TEST(PictureFiles, MissingPictureFailsWithItsName)
{
    TempDir temp;
    const QString file = InDir(temp, "absent.jpg");
    const Result<RgbPicture> read = ReadPicture(file, false);
    EXPECT_FALSE(read.status.ok);
    EXPECT_NE(read.status.message.find(file.toStdString()), std::string::npos);
}

// A texture picture is an outside file: a named pipe under its name made the load wait for ever.
// Read in a child process, so a reader that waits fails instead of hanging the tests.
TEST(PictureFiles, WhatIsNotARegularFileIsRefusedWithWhatItIs)
{
    for (const NotARegularFileCase& c : kNotARegularFileCases) {
        TempDir temp;
        const QString file = InDir(temp, "texture.bmp");
        MakeOutsideFile(c.kind, file.toStdString());
        const ChildReading read =
            RunReaderInChild([&] { return ReadPicture(file, true).status.message; });
        ASSERT_TRUE(read.finished) << read.stopped;
        EXPECT_EQ(read.text, "Cannot read " + file.toStdString() + ": " + c.reason + ".");
    }
}

TEST(PictureFiles, UnwritableTargetFailsAndLeavesNoFile)
{
    TempDir temp;
    // A directory stands where the file would go: writing fails whoever runs the test.
    const std::filesystem::path folder = temp.Path() / "taken.bmp";
    std::filesystem::create_directory(folder);
    const QString file = QString::fromStdString((folder / "inner" / "x.bmp").string());
    const Status saved =
        SaveImage(QImage(2, 2, QImage::Format_RGB888), file, true, 0, FileSync::OnDisc);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message.rfind("Cannot write " + file.toStdString(), 0), 0u) << saved.message;
    EXPECT_FALSE(std::filesystem::exists(folder / "inner"));
}

// The child of the test below: names the folders it is given in this variable.
constexpr const char* kKilledPictureFolder = "PICTURE_KILLED_FOLDER";
// The largest file the child may write: a little of the picture, far from all of it.
constexpr rlim_t kKilledPictureFileLimit = 64 * 1024;

// Writes a picture far larger than the child may write into a folder where no file can be made
// without a name, recording its temporary names as a program does after its start; the kernel
// ends it with SIGXFSZ in the middle of the write.
TEST(PictureFiles, DISABLED_KilledPictureWriteChild)
{
    const char* folder = std::getenv(kKilledPictureFolder);
    ASSERT_NE(folder, nullptr);
    const std::filesystem::path at(folder);
    common::RecordTemporariesIn(at / "journal");
    ASSERT_TRUE(RefuseNamelessFiles());
    const rlimit noCore{0, 0};
    const rlimit fileLimit{kKilledPictureFileLimit, kKilledPictureFileLimit};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fileLimit), 0);
    QImage picture(512, 512, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    const Status saved =
        SaveImage(picture, QString::fromStdString((at / "pictures" / "shot.bmp").string()), true, 0,
                  FileSync::OnDisc);
    ADD_FAILURE() << "the write was not cut short: " << saved.message;
}

// On a file system that cannot make files without a name, the picture is written under a
// temporary name: a kill in the middle of the write leaves the old picture, and a temporary file
// that the next start removes, because the writer recorded it in the journal first.
TEST(PictureFiles, AWriteKilledHalfWayLeavesTheOldPictureAndNothingTheNextStartKeeps)
{
    TempDir temp;
    const std::filesystem::path pictures = temp.Path() / "pictures";
    const std::filesystem::path journal = temp.Path() / "journal";
    std::filesystem::create_directory(pictures);
    std::filesystem::create_directory(journal);
    ::chmod(journal.c_str(), 0700);
    WriteFileBytes(pictures / "shot.bmp", "the old picture");

    const int status =
        RunTestInChild("PictureFiles.DISABLED_KilledPictureWriteChild",
                       {{kKilledPictureFolder, temp.Path().string()}}, temp.Path() / "child.log");
    ASSERT_TRUE(EndedBySignal(status, SIGXFSZ)) << ReadFileBytes(temp.Path() / "child.log");
    EXPECT_EQ(ReadFileBytes(pictures / "shot.bmp"), "the old picture");
    ASSERT_EQ(NamesIn(pictures).size(), 2u) << "the killed write left its temporary file";

    // The next program to start removes it.
    EXPECT_EQ(common::RemoveTemporariesOfEndedWriters(journal), 1u);
    EXPECT_EQ(NamesIn(pictures), std::set<std::string>{"shot.bmp"});
    EXPECT_EQ(ReadFileBytes(pictures / "shot.bmp"), "the old picture");
}
