#include "platform/video/CameraPixels.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestJpeg.h"

using namespace platform;

namespace {

struct Bgr {
    int blue, green, red;
    bool operator==(const Bgr&) const = default;
};

void PrintTo(const Bgr& c, std::ostream* out)
{
    *out << "(" << c.blue << ", " << c.green << ", " << c.red << ")";
}

Bgr PixelAt(const VideoFrame& frame, int x, int y)
{
    const uint8_t* p = frame.Row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

// The colours worked out by hand from the BT.601 limited-range formulas
// R = 1.1644 (Y - 16) + 1.5960 (V - 128), B = 1.1644 (Y - 16) + 2.0172 (U - 128),
// G = 1.1644 (Y - 16) - 0.3918 (U - 128) - 0.8130 (V - 128), rounded and clamped to 0 .. 255.
TEST(ConvertYuyvToBgr, GivesTheBt601ColoursOfEachPixelPair)
{
    // Row 0: black and white sharing neutral chroma; then red twice.
    // Row 1: mid gray twice; then blue and a slightly different blue.
    // Row 2: green twice; then Y 16 and 235 under red chroma.
    const std::vector<uint8_t> yuyv = {
        16,  128, 235, 128, 81, 90,  81,  240, //
        126, 128, 126, 128, 41, 240, 50,  110, //
        145, 54,  145, 34,  16, 90,  235, 240, //
    };
    VideoFrame frame;
    ConvertYuyvToBgr(yuyv.data(), 4, 3, 8, frame);

    ASSERT_EQ(frame.width, 4);
    ASSERT_EQ(frame.height, 3);
    ASSERT_EQ(frame.pixels.size(), 36u);
    EXPECT_EQ(PixelAt(frame, 0, 0), (Bgr{0, 0, 0}));
    EXPECT_EQ(PixelAt(frame, 1, 0), (Bgr{255, 255, 255}));
    EXPECT_EQ(PixelAt(frame, 2, 0), (Bgr{0, 0, 254})); // 75.7 + 178.8
    EXPECT_EQ(PixelAt(frame, 3, 0), (Bgr{0, 0, 254}));
    EXPECT_EQ(PixelAt(frame, 0, 1), (Bgr{128, 128, 128}));
    EXPECT_EQ(PixelAt(frame, 1, 1), (Bgr{128, 128, 128}));
    EXPECT_EQ(PixelAt(frame, 2, 1), (Bgr{255, 0, 0}));
    // Y 50: G = 39.6 - 43.9 + 14.6, R = 39.6 - 28.7.
    EXPECT_EQ(PixelAt(frame, 3, 1), (Bgr{255, 10, 11}));
    EXPECT_EQ(PixelAt(frame, 0, 2), (Bgr{1, 255, 0}));
    EXPECT_EQ(PixelAt(frame, 1, 2), (Bgr{1, 255, 0}));
    EXPECT_EQ(PixelAt(frame, 2, 2), (Bgr{0, 0, 179}));
    EXPECT_EQ(PixelAt(frame, 3, 2), (Bgr{178, 179, 255}));
}

// The 16-bit fixed-point formula, one pixel at a time.
Bgr Reference(int y, int u, int v)
{
    const int c = 76309 * (y - 16) + 32768;
    const int d = u - 128, e = v - 128;
    const auto clamp = [](int value) { return std::clamp(value >> 16, 0, 255); };
    return {clamp(c + 132201 * d), clamp(c - 25675 * d - 53279 * e), clamp(c + 104597 * e)};
}

// Every Y, U and V: the same bytes as the formula everywhere.
TEST(ConvertYuyvToBgr, EveryLumaAndChromaGivesTheFormulasBytes)
{
    std::vector<uint8_t> yuyv(256 * 2);
    VideoFrame frame;
    for (int u = 0; u < 256; ++u)
        for (int v = 0; v < 256; ++v) {
            for (int x = 0; x < 256; x += 2) {
                uint8_t* pair = yuyv.data() + 2 * x;
                pair[0] = static_cast<uint8_t>(x);
                pair[1] = static_cast<uint8_t>(u);
                pair[2] = static_cast<uint8_t>(x + 1);
                pair[3] = static_cast<uint8_t>(v);
            }
            ConvertYuyvToBgr(yuyv.data(), 256, 1, yuyv.size(), frame);
            for (int x = 0; x < 256; ++x)
                if (PixelAt(frame, x, 0) != Reference(x, u, v))
                    FAIL() << "Y " << x << " U " << u << " V " << v << ": "
                           << testing::PrintToString(PixelAt(frame, x, 0)) << " instead of "
                           << testing::PrintToString(Reference(x, u, v));
        }
}

// Rows of varied bytes, of every width around the eight pixels converted together: each pixel
// gets its own luma and its own pair's chroma, also in the pixels left over at the row's end.
TEST(ConvertYuyvToBgr, EachPixelKeepsItsOwnPairsChromaAtEveryWidth)
{
    std::vector<uint8_t> yuyv(2 * 80);
    uint32_t seed = 12345;
    for (uint8_t& byte : yuyv) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    VideoFrame frame;
    for (int width : {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 30, 80}) {
        ConvertYuyvToBgr(yuyv.data(), width, 1, yuyv.size(), frame);
        for (int x = 0; x < width; ++x) {
            const uint8_t* pair = yuyv.data() + 4 * (x / 2);
            EXPECT_EQ(PixelAt(frame, x, 0), Reference(pair[x % 2 == 0 ? 0 : 2], pair[1], pair[3]))
                << "width " << width << " pixel " << x;
        }
    }
}

TEST(ConvertYuyvToBgr, SkipsThePaddingAfterEachRow)
{
    // Rows of two pixels stored six bytes apart; the padding would read as a bright pixel.
    const std::vector<uint8_t> yuyv = {16, 128, 16, 128, 235, 235, 235, 128, 235, 128, 235, 235};
    VideoFrame frame;
    ConvertYuyvToBgr(yuyv.data(), 2, 2, 6, frame);

    EXPECT_EQ(PixelAt(frame, 0, 0), (Bgr{0, 0, 0}));
    EXPECT_EQ(PixelAt(frame, 1, 0), (Bgr{0, 0, 0}));
    EXPECT_EQ(PixelAt(frame, 0, 1), (Bgr{255, 255, 255}));
    EXPECT_EQ(PixelAt(frame, 1, 1), (Bgr{255, 255, 255}));
}

TEST(ConvertYuyvToBgr, GivesTheLastPixelOfAnOddRowItsPairsChroma)
{
    // Three pixels: a pair, then a pair of which only the first pixel is in the frame.
    const std::vector<uint8_t> yuyv = {126, 128, 126, 128, 81, 90, 16, 240};
    VideoFrame frame;
    ConvertYuyvToBgr(yuyv.data(), 3, 1, 8, frame);

    ASSERT_EQ(frame.pixels.size(), 9u);
    EXPECT_EQ(PixelAt(frame, 2, 0), (Bgr{0, 0, 254}));
}

TEST(ConvertRgb24ToBgr, SwapsRedAndBlueUnlessTheyAreAlreadyInOrder)
{
    const std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 0, 0, 0};
    VideoFrame swapped;
    ConvertRgb24ToBgr(rgb.data(), 1, 2, 3, false, swapped);
    EXPECT_EQ(swapped.pixels, (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));

    VideoFrame kept;
    ConvertRgb24ToBgr(rgb.data(), 1, 2, 3, true, kept);
    EXPECT_EQ(kept.pixels, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
}

TEST(DecodeMjpegFrame, RefusesAnEmptyOrDamagedFrame)
{
    VideoFrame frame;
    const std::vector<uint8_t> none;
    const common::Status empty = DecodeMjpegFrame(none.data(), 0, 8, 8, frame);
    EXPECT_FALSE(empty.ok);
    EXPECT_NE(empty.message.find("empty"), std::string::npos) << empty.message;

    const std::vector<uint8_t> damaged = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    const common::Status status = DecodeMjpegFrame(damaged.data(), damaged.size(), 8, 8, frame);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("JPEG"), std::string::npos) << status.message;
}

// The camera's own wording: the library's reason, or the two sizes that differ.
TEST(DecodeMjpegFrame, NamesWhatIsWrongWithTheFrame)
{
    VideoFrame frame;
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(DecodeMjpegFrame(text.data(), text.size(), 8, 8, frame).message,
              "Cannot decode the camera's JPEG frame: Not a JPEG file: starts with 0x68 0x65");

    const VideoFrame picture = MakeVideoFrame(16, 8);
    const std::vector<uint8_t> jpeg = EncodeTestJpeg(picture);
    EXPECT_EQ(DecodeMjpegFrame(jpeg.data(), jpeg.size(), 8, 8, frame).message,
              "Cannot decode the camera's JPEG frame: the image is 16x8, the stream 8x8");
    const common::Status fits = DecodeMjpegFrame(jpeg.data(), jpeg.size(), 16, 8, frame);
    EXPECT_TRUE(fits.ok) << fits.message;
    EXPECT_EQ(frame.width, 16);
    EXPECT_EQ(frame.height, 8);
}

} // namespace
