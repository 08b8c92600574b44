#include "viewer/kstJpegCodec.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/viewer/ViewerTestPictures.h"

using namespace common;

namespace {

// Mean absolute difference per channel that a quality-95 JPEG of a smooth picture stays under;
// measured about 1.5 here, so 4 leaves room for another libjpeg build.
constexpr double kJpegTolerance = 4.0;

double MeanDifference(const viewer::Bitmap24& a, const viewer::Bitmap24& b)
{
    double total = 0.0;
    for (int y = 0; y < a.height; ++y)
        for (int i = 0; i < a.width * 3; ++i)
            total += std::abs(a.pixels[y * a.stride + i] - b.pixels[y * b.stride + i]);
    return total / (static_cast<double>(a.width) * a.height * 3);
}

TEST(DecodeJpeg, GivesBackThePictureThatWasEncoded)
{
    // Smooth in every channel, so the encoder's losses stay small.
    viewer::Bitmap24 picture = viewer::MakeBitmap24(65, 33);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 65; ++x) {
            uint8_t* p = picture.pixels.data() + y * picture.stride + x * 3;
            p[0] = static_cast<uint8_t>(x * 3);
            p[1] = static_cast<uint8_t>(y * 7);
            p[2] = static_cast<uint8_t>(100 + x + y);
        }
    Result<viewer::FrameBytes> jpeg = viewer::EncodeJpeg(viewer::RowsOf(picture), 95);
    ASSERT_TRUE(jpeg.status.ok);
    viewer::Bitmap24 decoded;
    const Status status = viewer::DecodeJpeg(jpeg.value, "2.jpg", decoded);
    ASSERT_TRUE(status.ok) << status.message;
    ASSERT_EQ(decoded.width, 65);
    ASSERT_EQ(decoded.height, 33);
    EXPECT_EQ(decoded.stride, 196); // 195 bytes padded to whole words
    EXPECT_LT(MeanDifference(decoded, picture), kJpegTolerance);
}

struct BadCase {
    const char* label;
    viewer::FrameBytes bytes;
    const char* reason; // part of the message
};
class DecodeJpegFailure : public ::testing::TestWithParam<BadCase> {};

TEST_P(DecodeJpegFailure, NamesTheFileAndKeepsTheOldPicture)
{
    viewer::Bitmap24 out = viewer::MakeBitmap24(2, 2);
    out.pixels[0] = 77;
    const Status status = viewer::DecodeJpeg(GetParam().bytes, "/frames/7.jpg", out);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("/frames/7.jpg"), std::string::npos) << status.message;
    EXPECT_NE(status.message.find(GetParam().reason), std::string::npos) << status.message;
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.pixels[0], 77);
}

viewer::FrameBytes Truncated()
{
    viewer::FrameBytes bytes = MakeTestJpeg(64, 48, 1);
    bytes.resize(bytes.size() * 2 / 3); // inside the picture data, after every table
    return bytes;
}

// A valid stream whose frame header claims `width` x `height` pixels.
viewer::FrameBytes ClaimedSize(unsigned width, unsigned height)
{
    viewer::FrameBytes bytes = MakeTestJpeg(16, 16, 1);
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeJpegFailure,
    ::testing::Values(BadCase{"empty", {}, "empty"},
                      BadCase{"text", {'h', 'e', 'l', 'l', 'o', '!', '!', '!'}, "Not a JPEG"},
                      BadCase{"huge", ClaimedSize(60000, 60000), "larger than a frame"},
                      // Few pixels in all, but a side no frame reader takes.
                      BadCase{"wide", ClaimedSize(8193, 16), "8193 x 16 pixels is larger"},
                      BadCase{"tall", ClaimedSize(16, 8193), "16 x 8193 pixels is larger"}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.label); });

// The viewer's own wording of each failure, in full.
TEST(DecodeJpeg, EachFailureGivesTheViewersMessage)
{
    const struct {
        const char* label;
        viewer::FrameBytes bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, "Cannot decode /frames/7.jpg: the file is empty."},
        {"text",
         {'h', 'e', 'l', 'l', 'o', '!', '!', '!'},
         "Cannot decode /frames/7.jpg: Not a JPEG file: starts with 0x68 0x65."},
        {"wide", ClaimedSize(8193, 16),
         "Cannot decode /frames/7.jpg: the picture of 8193 x 16 pixels is larger than a frame can "
         "be (8192 pixels a side)."},
    };
    for (const auto& c : cases) {
        viewer::Bitmap24 out;
        EXPECT_EQ(viewer::DecodeJpeg(c.bytes, "/frames/7.jpg", out).message, c.message) << c.label;
    }
    const viewer::FrameBytes jpeg = MakeTestJpeg(16, 16, 1);
    const Status small =
        viewer::DecodeJpeg(jpeg, "/frames/7.jpg", [](int, int) { return viewer::PixelRows{}; });
    EXPECT_EQ(small.message, "Cannot decode /frames/7.jpg: no room for the picture.");
}

TEST(DecodeJpeg, ACutShortFileStillDecodesWhatIsThere)
{
    // libjpeg fills the missing part in grey and warns; the viewer shows what there is rather
    // than nothing.
    viewer::Bitmap24 out;
    const Status status = viewer::DecodeJpeg(Truncated(), "3.jpg", out);
    EXPECT_TRUE(status.ok) << status.message;
    EXPECT_EQ(out.width, 64);
}

} // namespace
