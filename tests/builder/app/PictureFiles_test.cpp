#include "builder/app/PictureFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QImage>

#include "tests/support/OutsideFiles.h"
#include "tests/support/TempDir.h"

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
    ASSERT_TRUE(WritePicture(TwoByOne(), file, true, 0).ok);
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
    const struct {
        OutsideFile kind;
        const char* reason;
    } cases[] = {{OutsideFile::NamedPipe, "it is a named pipe (FIFO), not a regular file"},
                 {OutsideFile::DeviceLink, "it is a character device, not a regular file"}};
    for (const auto& c : cases) {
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
    const Status saved = SaveImage(QImage(2, 2, QImage::Format_RGB888), file, true, 0);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message.rfind("Cannot write " + file.toStdString(), 0), 0u) << saved.message;
    EXPECT_FALSE(std::filesystem::exists(folder / "inner"));
}
