/*
 * Checks ApplyPictureSettings against pixel values worked out by hand, and checks the order in
 * which it applies its steps. FrameOf builds each test frame from a list of BGR triples and
 * PixelsOf reads it back, so a case can state its input and output pixel by pixel. Patterned fills
 * a frame whose neighbouring bytes always differ, for tests that compare whole buffers. The value
 * cases run as one parameterised suite. Flips, deinterlacing, neutrality and short buffers each
 * have tests of their own.
 */
#include "platform/video/PictureAdjust.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/CaseNames.h"

using namespace platform;

namespace {

using Bgr = std::array<int, 3>; // blue, green, red

// A frame of `width` x `height` pixels given row by row.
VideoFrame FrameOf(int32_t width, int32_t height, const std::vector<Bgr>& pixels)
{
    // Writes the triples as packed bytes from the start of the buffer, so `pixels` may hold at
    // most width x height entries. Pixels not given keep what MakeVideoFrame put there.
    VideoFrame frame = MakeVideoFrame(width, height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c)
            frame.pixels[3 * i + c] = static_cast<uint8_t>(pixels[i][c]);
    return frame;
}

std::vector<Bgr> PixelsOf(const VideoFrame& frame)
{
    std::vector<Bgr> pixels;
    // The `i + 2 <` bound drops a trailing partial triple, so a 10-byte buffer reads as three
    // pixels.
    for (std::size_t i = 0; i + 2 < frame.pixels.size(); i += 3)
        pixels.push_back({frame.pixels[i], frame.pixels[i + 1], frame.pixels[i + 2]});
    return pixels;
}

// Every byte different from its neighbours, so a misplaced byte shows.
VideoFrame Patterned(int32_t width, int32_t height)
{
    VideoFrame frame = MakeVideoFrame(width, height);
    // 37 is not a multiple of the prime 251, so neighbouring bytes differ by 37 modulo 251 and are
    // never equal. Bytes 0, 1 and 2 are 11, 48 and 85.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        frame.pixels[i] = static_cast<uint8_t>((i * 37 + 11) % 251);
    return frame;
}

Bgr Grey(int v)
{
    return {v, v, v};
}

// The settings applied to the row `in` must give exactly `expected`, and `name` becomes the test's
// name.
struct ValueCase {
    std::string name;
    PictureSettings settings;
    std::vector<Bgr> in;
    std::vector<Bgr> expected;
};

PictureSettings Brightness(int b)
{
    PictureSettings s;
    s.brightness = b;
    return s;
}

PictureSettings Contrast(int c, int b = 0)
{
    PictureSettings s;
    s.contrast = c;
    s.brightness = b;
    return s;
}

PictureSettings Colour(int saturation, int hue)
{
    PictureSettings s;
    s.saturation = saturation;
    s.hue = hue;
    return s;
}

PictureSettings Flags(bool gray, bool invert)
{
    PictureSettings s;
    s.grayScale = gray;
    s.invertColors = invert;
    return s;
}

// (B, G, R) = (100, 50, 200) has luma 0.114 * 100 + 0.587 * 50 + 0.299 * 200 = 100.55; the
// saturation and hue cases below take each value v to luma + k (v - luma).
const std::vector<ValueCase> kValueCases{
    {"BrightnessFullUpIsWhite", Brightness(256), {Grey(0), {0, 100, 255}}, {Grey(255), Grey(255)}},
    {"BrightnessFullDownIsBlack", Brightness(-256), {Grey(255), {0, 100, 255}}, {Grey(0), Grey(0)}},
    {"BrightnessHalfAdds128", Brightness(128), {{0, 100, 200}}, {{128, 228, 255}}},
    {"BrightnessMinusOneTakesOne", Brightness(-1), {{0, 100, 255}}, {{0, 99, 254}}},
    {"BrightnessBeyondRangeIsTheEnd", Brightness(1000), {Grey(0)}, {Grey(255)}},
    {"ContrastLowestIsFlatGrey", Contrast(-128), {{0, 100, 255}}, {Grey(128)}},
    {"ContrastHalvesDistanceToMidGrey", Contrast(-64), {{0, 100, 255}}, {{64, 114, 192}}},
    {"ContrastHighestStretchesFourTimes", Contrast(128), {{0, 100, 140}}, {{0, 16, 176}}},
    {"ContrastStretchesBeforeBrightnessAdds", Contrast(-128, 64), {{0, 100, 255}}, {Grey(192)}},
    {"SaturationLowestIsLuma",
     Colour(-256, 0),
     {{0, 0, 255}, {100, 50, 200}},
     {Grey(76), Grey(101)}},
    {"SaturationHalvesChroma", Colour(-128, 0), {{100, 50, 200}}, {{100, 75, 150}}},
    {"SaturationHighestDoublesChroma", Colour(256, 0), {{100, 50, 200}}, {{99, 0, 255}}},
    {"SaturationLeavesGreyAlone", Colour(256, 0), {Grey(77), Grey(255)}, {Grey(77), Grey(255)}},
    {"HueHalfTurnMirrorsChroma", Colour(0, 256), {{100, 50, 200}}, {{101, 151, 1}}},
    {"HueHalfTurnEitherWay", Colour(0, -256), {{100, 50, 200}}, {{101, 151, 1}}},
    {"GrayScaleIsLuma",
     Flags(true, false),
     {{100, 50, 200}, {255, 0, 0}, Grey(255)},
     {Grey(101), Grey(29), Grey(255)}},
    {"InvertTakesEachValueFrom255", Flags(false, true), {{0, 100, 255}}, {{255, 155, 0}}},
    {"GrayBeforeInvert", Flags(true, true), {{100, 50, 200}}, {Grey(154)}},
};

// Brightness works in value steps and clips at 0 and 255, so -1 turns (0, 100, 255) into (0, 99,
// 254). Contrast scales each value's distance from 128. At -64 it halves it: 255 goes to 128 + 127
// / 2 = 191.5, rounded 192. At -128 every value becomes 128. At 128 the distance is multiplied by
// four: 100 goes to 128 - 4 x 28 = 16.
class PictureValues : public ::testing::TestWithParam<ValueCase> {};

// With luma 100.55, saturation -128 keeps half the chroma, so 200 goes to 100.55 + 0.5 x 99.45 =
// 150.3, rounded 150. Saturation 256 doubles the chroma, so 50 goes to -0.55, clipped to 0. A hue
// half turn either way negates the chroma, so 200 goes to 1.1, rounded 1.
TEST_P(PictureValues, GiveTheHandComputedValues)
{
    const ValueCase& c = GetParam();
    // One row as wide as the case has pixels, so the comparison covers every pixel of the frame.
    VideoFrame frame = FrameOf(static_cast<int32_t>(c.in.size()), 1, c.in);
    ApplyPictureSettings(c.settings, frame);
    EXPECT_EQ(PixelsOf(frame), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PictureAdjust, PictureValues, ::testing::ValuesIn(kValueCases),
                         CaseNameFrom<&ValueCase::name>());

TEST(PictureAdjust, NeutralSettingsLeaveTheFrameAsItWas)
{
    const PictureSettings neutral;
    EXPECT_TRUE(neutral.Neutral());
    VideoFrame frame = Patterned(7, 5);
    const VideoFrame before = frame;
    // The patterned frame makes any moved or altered byte show.
    ApplyPictureSettings(neutral, frame);
    EXPECT_EQ(frame.pixels, before.pixels);
}

TEST(PictureAdjust, EverySettingMakesTheSettingsNonNeutral)
{
    // Each of the nine settings is moved off its default by the smallest step, so each setting on
    // its own must make Neutral() false. The printed index names the failing setting.
    std::vector<PictureSettings> changed(9);
    changed[0].brightness = -1;
    changed[1].contrast = 1;
    changed[2].saturation = 1;
    changed[3].hue = -1;
    changed[4].grayScale = true;
    changed[5].invertColors = true;
    changed[6].flipHorizontal = true;
    changed[7].flipVertical = true;
    changed[8].deinterlace = true;
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_FALSE(changed[i].Neutral()) << i;
}

TEST(PictureAdjust, HueQuarterTurnKeepsTheLuma)
{
    // Colours that stay inside 0..255 when turned, so no clipping changes the luma.
    VideoFrame frame = FrameOf(3, 1, {{120, 100, 150}, {60, 120, 90}, {128, 128, 140}});
    const std::vector<Bgr> before = PixelsOf(frame);
    // A hue of 128 is half of the 256 that mirrors the chroma, so it is a quarter turn. Every
    // pixel must change while its luma stays within 1.
    ApplyPictureSettings(Colour(0, 128), frame);
    const std::vector<Bgr> after = PixelsOf(frame);
    const auto luma = [](const Bgr& p) { return 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]; };
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NE(after[i], before[i]) << i;
        EXPECT_NEAR(luma(after[i]), luma(before[i]), 1.0) << i;
    }
}

TEST(PictureAdjust, FlipsMirrorThePixelsNotTheirBytes)
{
    // 3 x 2: a b c / d e f
    const Bgr a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{10, 11, 12}, e{13, 14, 15}, f{16, 17, 18};
    PictureSettings horizontal;
    horizontal.flipHorizontal = true;
    VideoFrame frame = FrameOf(3, 2, {a, b, c, d, e, f});
    // A horizontal flip reverses the order of the pixels in each row but keeps each pixel's blue,
    // green and red in order, which reversing the row's bytes would not do.
    ApplyPictureSettings(horizontal, frame);
    EXPECT_EQ(PixelsOf(frame), (std::vector<Bgr>{c, b, a, f, e, d}));

    PictureSettings vertical;
    vertical.flipVertical = true;
    // The frame is rebuilt so the vertical flip starts from the same two rows, which it swaps
    // whole.
    frame = FrameOf(3, 2, {a, b, c, d, e, f});
    ApplyPictureSettings(vertical, frame);
    EXPECT_EQ(PixelsOf(frame), (std::vector<Bgr>{d, e, f, a, b, c}));
}

struct FlipSize {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
};

class FlipSizes : public ::testing::TestWithParam<FlipSize> {};

TEST_P(FlipSizes, FlipsUndoThemselvesAndBothTurnHalfRound)
{
    const int32_t width = GetParam().width;
    const int32_t height = GetParam().height;
    const VideoFrame original = Patterned(width, height);
    const std::array<std::array<bool, 2>, 3> flips{{{true, false}, {false, true}, {true, true}}};
    for (const auto& [h, v] : flips) {
        PictureSettings s;
        s.flipHorizontal = h;
        s.flipVertical = v;
        VideoFrame frame = original;
        ApplyPictureSettings(s, frame);
        // Applied twice, each flip alone and both together must give back the original bytes.
        ApplyPictureSettings(s, frame);
        EXPECT_EQ(frame.pixels, original.pixels) << h << v;
    }
    PictureSettings both;
    both.flipHorizontal = both.flipVertical = true;
    VideoFrame turned = original;
    // Both flips at once must equal a half turn: pixel (x, y) comes from (width - 1 - x, height -
    // 1 - y). ASSERT stops at the first wrong byte.
    ApplyPictureSettings(both, turned);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t ch = 0; ch < 3; ++ch)
                ASSERT_EQ(turned.Row(y)[3 * x + ch],
                          original.Row(height - 1 - y)[3 * (width - 1 - x) + ch])
                    << x << "," << y;
}

// One pixel, one column and one row are sizes where a flip leaves pixels in place, and odd sides
// have a middle row or column that maps onto itself.
INSTANTIATE_TEST_SUITE_P(PictureAdjust, FlipSizes,
                         ::testing::Values(FlipSize{"OnePixel", 1, 1}, FlipSize{"OneColumn", 1, 6},
                                           FlipSize{"OneRow", 5, 1}, FlipSize{"Odd", 3, 3},
                                           FlipSize{"Even", 4, 7}),
                         CaseNameFrom<&FlipSize::name>());

TEST(PictureAdjust, DeinterlaceBlendsEachRowWithTheNextAndKeepsTheSize)
{
    PictureSettings s;
    s.deinterlace = true;
    // Each row except the last becomes the average of itself and the row below. The rows (0, 10),
    // (200, 20), (0, 30), (200, 41) give (100, 15), (100, 25), (100, 36), where 35.5 rounds up to
    // 36, and the last row stays.
    VideoFrame frame = FrameOf(
        2, 4, {Grey(0), Grey(10), Grey(200), Grey(20), Grey(0), Grey(30), Grey(200), Grey(41)});
    ApplyPictureSettings(s, frame);
    EXPECT_EQ(frame.width, 2);
    EXPECT_EQ(frame.height, 4);
    EXPECT_EQ(PixelsOf(frame), (std::vector<Bgr>{Grey(100), Grey(15), Grey(100), Grey(25),
                                                 Grey(100), Grey(36), Grey(200), Grey(41)}));

    // A single row has no row below, so it passes through unchanged.
    VideoFrame oneRow = FrameOf(2, 1, {Grey(3), Grey(250)});
    ApplyPictureSettings(s, oneRow);
    EXPECT_EQ(PixelsOf(oneRow), (std::vector<Bgr>{Grey(3), Grey(250)}));
}

TEST(PictureAdjust, DeinterlaceComesBeforeTheFlips)
{
    PictureSettings s;
    s.deinterlace = true;
    s.flipVertical = true;
    VideoFrame frame = FrameOf(1, 3, {Grey(0), Grey(200), Grey(50)});
    ApplyPictureSettings(s, frame);
    // Blended 100, 125, 50, then upside down; flipping first would give 125, 100, 0.
    EXPECT_EQ(PixelsOf(frame), (std::vector<Bgr>{Grey(50), Grey(125), Grey(100)}));
}

TEST(PictureAdjust, InvertComesAfterBrightness)
{
    PictureSettings s;
    s.brightness = 64; // adds 64
    s.invertColors = true;
    VideoFrame frame = FrameOf(1, 1, {Grey(100)});
    ApplyPictureSettings(s, frame);
    // 100 + 64, then 255 - 164; inverting first would give 155 + 64.
    EXPECT_EQ(PixelsOf(frame), (std::vector<Bgr>{Grey(91)}));
}

TEST(PictureAdjust, EmptyOrShortFramesAreLeftAlone)
{
    // Every setting is on, so any step that touched these buffers would show.
    PictureSettings all;
    all.brightness = 10;
    all.contrast = 10;
    all.saturation = 10;
    all.hue = 10;
    all.grayScale = all.invertColors = all.flipHorizontal = all.flipVertical = all.deinterlace =
        true;
    VideoFrame empty;
    ApplyPictureSettings(all, empty);
    EXPECT_TRUE(empty.pixels.empty());

    // Four pixels wide with no rows, so the buffer is empty though the width is not.
    VideoFrame noRows = MakeVideoFrame(4, 0);
    ApplyPictureSettings(all, noRows);
    EXPECT_TRUE(noRows.pixels.empty());

    VideoFrame shortFrame = Patterned(4, 4);
    // 10 bytes where 4 x 4 x 3 = 48 are needed. The frame must come back exactly as given.
    shortFrame.pixels.resize(10);
    const std::vector<uint8_t> before = shortFrame.pixels;
    ApplyPictureSettings(all, shortFrame);
    EXPECT_EQ(shortFrame.pixels, before);
}

} // namespace
