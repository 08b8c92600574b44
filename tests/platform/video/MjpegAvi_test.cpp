/*
 * Tests turning a numbered image series into an MJPEG AVI clip. WriteMjpegAvi reads frames 0, 1, 2
 * and so on from SeriesFramePath, stops at the first missing number, scales later frames to the
 * first frame's size and encodes them at settings.quality. Because the clip is renamed from a
 * temporary file, a failure leaves the old clip and no temporaries behind. ReadAviInfo and
 * ReadMjpegFrames read clips back to check the frame count, size, rate, codec and the JPEG bytes
 * of each frame. Input bitmaps are assembled byte by byte by SolidBitmap.
 */
#include "platform/video/MjpegAvi.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/TempDir.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

// Writes the low byte first; for example, 54 as four bytes becomes 0x36 0x00 0x00 0x00.
void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit bottom-up Windows bitmap of one colour, as the view's capture writes them.
std::string SolidBitmap(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    // Each row is padded up to a multiple of four bytes: width 5 needs 15 bytes and is stored in
    // 16. The widths used here are multiples of four, so they need no padding.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
    std::string out = "BM";
    // The total file size is the 14-byte file header plus the 40-byte info header plus the pixels;
    // the next field, 54, is the offset at which the pixels start.
    PutLe(out, 54 + pixelBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(width), 4);
    // A positive height makes the rows bottom-up.
    PutLe(out, static_cast<uint32_t>(height), 4);
    PutLe(out, 1, 2);
    // One plane and 24 bits per pixel; the following 0 means uncompressed.
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, pixelBytes, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    // Colours used and colours important are both 0, since a 24-bit image has no palette.
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bitmap pixels are stored as blue, green, red.
            out.push_back(static_cast<char>(blue));
            out.push_back(static_cast<char>(green));
            out.push_back(static_cast<char>(red));
        }
        out.append(static_cast<std::size_t>(rowBytes - width * 3), '\0');
    }
    return out;
}

void WriteBitmapSeries(const fs::path& folder, const std::vector<int>& numbers, int width,
                       int height)
{
    for (int n : numbers)
        WriteFileBytes(platform::SeriesFramePath(folder, n, ".bmp"),
                       SolidBitmap(width, height, static_cast<uint8_t>(40 * n), 128, 200));
}

struct SeriesCase {
    std::vector<int> numbers; // frame files present
    int frameRate;
    // The clip ends at the first missing number, so any frames after a gap are never counted.
    int expectedFrames; // the clip ends at the first missing number
};

class WriteMjpegAviSeries : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(WriteMjpegAviSeries, WritesFramesUpToTheFirstGapAtTheRateAndSizeOfTheSeries)
{
    const SeriesCase c = GetParam();
    TempDir temp;
    WriteBitmapSeries(temp.Path(), c.numbers, 64, 48);
    const fs::path clip = temp / "clip.avi";
    platform::MjpegAviSettings settings;
    settings.frameRate = c.frameRate;
    const Result<int> written = platform::WriteMjpegAvi(temp.Path(), ".bmp", clip, settings);
    ASSERT_TRUE(written.status.ok) << written.status.message;
    EXPECT_EQ(written.value, c.expectedFrames);

    const Result<platform::AviInfo> info = platform::ReadAviInfo(clip);
    ASSERT_TRUE(info.status.ok) << info.status.message;
    EXPECT_EQ(info.value.frameCount, c.expectedFrames);
    EXPECT_EQ(info.value.width, 64);
    EXPECT_EQ(info.value.height, 48);
    EXPECT_DOUBLE_EQ(info.value.frameRate, c.frameRate);
    EXPECT_EQ(info.value.codecName, "mjpeg");
    // No temporary file may be left in the folder after a successful write.
    EXPECT_EQ(CountTemporaryFiles(temp.Path()), 0);
}

// {0, 1, 3, 4} stops at the missing 2 and writes two frames. {0} gives a one-frame clip at 1 frame
// per second.
INSTANTIATE_TEST_SUITE_P(Table, WriteMjpegAviSeries,
                         ::testing::Values(SeriesCase{{0, 1, 2}, 5, 3}, SeriesCase{{0}, 1, 1},
                                           SeriesCase{{0, 1, 3, 4}, 60, 2},
                                           SeriesCase{{0, 1, 2, 3, 4}, 25, 5}));

TEST(WriteMjpegAvi, FramesOfAnotherSizeAreScaledToTheFirst)
{
    TempDir temp;
    WriteFileBytes(platform::SeriesFramePath(temp.Path(), 0, ".bmp"),
                   SolidBitmap(32, 24, 10, 20, 30));
    WriteFileBytes(platform::SeriesFramePath(temp.Path(), 1, ".bmp"),
                   SolidBitmap(64, 64, 10, 20, 30));
    // Setting the umask to 022 makes the expected 0644 permissions deterministic; the old mask is
    // restored straight after.
    const mode_t mask = umask(022);
    const Result<int> written = platform::WriteMjpegAvi(temp.Path(), ".bmp", temp / "c.avi", {});
    umask(mask);
    ASSERT_TRUE(written.status.ok) << written.status.message;
    // Renamed from a private temporary, the clip has the usual permissions.
    EXPECT_EQ(std::filesystem::status(temp / "c.avi").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    const Result<platform::AviInfo> info = platform::ReadAviInfo(temp / "c.avi");
    ASSERT_TRUE(info.status.ok);
    EXPECT_EQ(info.value.frameCount, 2);
    // The first frame is 32x24, so the 64x64 second frame is scaled down to that size.
    EXPECT_EQ(info.value.width, 32);
    EXPECT_EQ(info.value.height, 24);
}

TEST(WriteMjpegAvi, JpegSeriesReadsBackAndEveryFrameIsAJpegImage)
{
    TempDir temp;
    fs::create_directories(temp / "bmp");
    fs::create_directories(temp / "jpg");
    WriteBitmapSeries(temp / "bmp", {0, 1, 2, 3}, 48, 32);
    // This is a round trip: frames are taken out of the first clip, saved as a .jpg series, and
    // encoded again at quality 25. That exercises JPEG input as well as bitmap input.
    ASSERT_TRUE(platform::WriteMjpegAvi(temp / "bmp", ".bmp", temp / "a.avi", {}).status.ok);
    const auto frames = platform::ReadMjpegFrames(temp / "a.avi");
    ASSERT_TRUE(frames.status.ok) << frames.status.message;
    ASSERT_EQ(frames.value.size(), 4u);
    for (std::size_t i = 0; i < frames.value.size(); ++i) {
        const std::vector<uint8_t>& jpeg = frames.value[i];
        ASSERT_GE(jpeg.size(), 4u);
        EXPECT_EQ(jpeg[0], 0xFF); // JPEG start-of-image marker
        EXPECT_EQ(jpeg[1], 0xD8);
        WriteFileBytes(platform::SeriesFramePath(temp / "jpg", static_cast<int>(i), ".jpg"),
                       std::string(jpeg.begin(), jpeg.end()));
    }
    platform::MjpegAviSettings settings;
    settings.quality = 25;
    ASSERT_TRUE(platform::WriteMjpegAvi(temp / "jpg", ".jpg", temp / "b.avi", settings).status.ok);
    const Result<platform::AviInfo> info = platform::ReadAviInfo(temp / "b.avi");
    ASSERT_TRUE(info.status.ok);
    EXPECT_EQ(info.value.frameCount, 4);
    EXPECT_EQ(info.value.width, 48);
    EXPECT_EQ(info.value.height, 32);
}

TEST(WriteMjpegAvi, LowerQualityGivesASmallerClip)
{
    TempDir temp;
    // Detail that JPEG cannot keep for free: a different colour in every column.
    std::string bitmap = SolidBitmap(64, 64, 0, 0, 0);
    // From byte 54 onward the pixels become (i*37)&0xFF, so neighbouring bytes differ. Low quality
    // discards this detail and yields a smaller file.
    for (std::size_t i = 54; i < bitmap.size(); ++i)
        bitmap[i] = static_cast<char>((i * 37) & 0xFF);
    WriteFileBytes(platform::SeriesFramePath(temp.Path(), 0, ".bmp"), bitmap);
    platform::MjpegAviSettings best, worst;
    best.quality = 100;
    worst.quality = 25;
    ASSERT_TRUE(platform::WriteMjpegAvi(temp.Path(), ".bmp", temp / "best.avi", best).status.ok);
    ASSERT_TRUE(platform::WriteMjpegAvi(temp.Path(), ".bmp", temp / "worst.avi", worst).status.ok);
    EXPECT_LT(fs::file_size(temp / "worst.avi"), fs::file_size(temp / "best.avi"));
}

TEST(WriteMjpegAvi, StopsWhenTheCallerSaysSo)
{
    TempDir temp;
    WriteBitmapSeries(temp.Path(), {0, 1, 2, 3}, 16, 16);
    std::vector<int> seen;
    const Result<int> written =
        platform::WriteMjpegAvi(temp.Path(), ".bmp", temp / "c.avi", {}, [&](int frame) {
            seen.push_back(frame);
            // Returning true for frame 0 and false for frame 1 stops the write after frame 1.
            // Frame 1 is still kept, giving two frames, and frames 2 and 3 are never offered.
            return frame < 1;
        });
    ASSERT_TRUE(written.status.ok);
    EXPECT_EQ(written.value, 2);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    EXPECT_EQ(platform::ReadAviInfo(temp / "c.avi").value.frameCount, 2);
}

struct FailureCase {
    const char* name;
    std::vector<int> bitmaps; // good frames
    int brokenFrame;          // a frame file holding no image; -1: none
    const char* extension;
    const char* messagePart; // the failure names this file
};

class WriteMjpegAviFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteMjpegAviFailure, FailsNamingTheFileAndKeepsTheOldClip)
{
    const FailureCase c = GetParam();
    TempDir temp;
    WriteBitmapSeries(temp.Path(), c.bitmaps, 16, 16);
    // The broken frame has the right name but holds text, not an image.
    if (c.brokenFrame >= 0)
        WriteFileBytes(platform::SeriesFramePath(temp.Path(), c.brokenFrame, c.extension),
                       "not an image");
    const fs::path clip = temp / "old.avi";
    // This content must survive any failure untouched.
    WriteFileBytes(clip, "previous clip");
    const Result<int> written = platform::WriteMjpegAvi(temp.Path(), c.extension, clip, {});
    EXPECT_FALSE(written.status.ok);
    EXPECT_NE(written.status.message.find(c.messagePart), std::string::npos)
        << written.status.message;
    EXPECT_EQ(ReadFileBytes(clip), "previous clip");
    EXPECT_EQ(CountTemporaryFiles(temp.Path()), 0);
}

// OtherFormatOnly has bitmaps present, but asks for .jpg, so 0.jpg is missing. BrokenLaterFrame
// shows that an unreadable frame fails the whole clip, unlike a missing one, which just ends it.
INSTANTIATE_TEST_SUITE_P(
    Table, WriteMjpegAviFailure,
    ::testing::Values(FailureCase{"NoFirstFrame", {}, -1, ".bmp", "0.bmp"},
                      FailureCase{"OtherFormatOnly", {0, 1}, -1, ".jpg", "0.jpg"},
                      FailureCase{"BrokenLaterFrame", {0, 1}, 2, ".bmp", "2.bmp"},
                      FailureCase{"BrokenJpeg", {}, 0, ".jpg", "0.jpg"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
        return std::string(param.param.name);
    });

TEST(WriteMjpegAvi, MissingTargetFolderFailsNamingTheTarget)
{
    TempDir temp;
    WriteBitmapSeries(temp.Path(), {0}, 16, 16);
    // The parent folder does not exist, so the clip cannot be created, and the message must name
    // the target path.
    const fs::path clip = temp / "missing" / "c.avi";
    const Result<int> written = platform::WriteMjpegAvi(temp.Path(), ".bmp", clip, {});
    EXPECT_FALSE(written.status.ok);
    EXPECT_NE(written.status.message.find(clip.string()), std::string::npos);
}

TEST(ReadAviInfo, FileThatIsNoClipFails)
{
    TempDir temp;
    // The file starts with the RIFF tag but holds no chunks; it must fail, just as a file that
    // does not exist must.
    WriteFileBytes(temp / "x.avi", "RIFF but nothing else");
    EXPECT_FALSE(platform::ReadAviInfo(temp / "x.avi").status.ok);
    EXPECT_FALSE(platform::ReadAviInfo(temp / "none.avi").status.ok);
}

TEST(VideoLayerAvailable, DebianFfmpegWritesMjpegAvi)
{
    // Requires a host whose video layer can write MJPEG AVI clips.
    EXPECT_TRUE(platform::VideoLayerAvailable());
}

} // namespace
