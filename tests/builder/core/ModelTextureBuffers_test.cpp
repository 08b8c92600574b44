/*
 * Tests the helpers that move texture pictures in and out of square RGB buffers. They give the
 * buffer side for each slot, copy a picture into a buffer with grey round it (upside down for the
 * model texture slot), flip and radially shift pictures, turn a ColorMap into a picture and turn a
 * buffer back into an upright picture. PositionPicture writes each pixel's coordinates into its
 * colour, so every check can tell which source pixel landed where.
 */
#include "builder/core/ModelTextureBuffers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using namespace builder;

namespace {

using Rgb = std::array<uint8_t, 3>;

// A picture whose pixel (x, y) tells where it came from: red x mod 256, green y mod 256, blue
// (x / 256) * 16 + y / 256.
RgbPicture PositionPicture(int32_t width, int32_t height)
{
    // Starts from a picture filled with 0, and then overwrites every pixel.
    RgbPicture picture = RgbPicture::Filled(width, height, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = picture.Pixel(x, y);
            // Pixel (300, 279) becomes red 44, green 23 and blue 1 x 16 + 1 = 17; the coordinates
            // can be recovered while both are below 4096.
            p[0] = static_cast<uint8_t>(x % 256);
            p[1] = static_cast<uint8_t>(y % 256);
            p[2] = static_cast<uint8_t>((x / 256) * 16 + y / 256);
        }
    }
    return picture;
}

Rgb At(const RgbPicture& picture, int32_t x, int32_t y)
{
    const uint8_t* p = picture.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

Rgb BufferAt(const std::vector<uint8_t>& buffer, int32_t side, int32_t x, int32_t y)
{
    // The buffer is row-major with side texels a row and 3 bytes a texel, so texel (640, 0) of a
    // 2048 buffer starts at byte 1920.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                            static_cast<std::size_t>(x)) *
                           3;
    return {buffer[at], buffer[at + 1], buffer[at + 2]};
}

// The value that buffer texels not covered by the picture hold.
constexpr Rgb kGrey = {128, 128, 128};

// The column of the source picture a pixel of a shifted picture came from (red and the high
// nibble of blue hold it).
int32_t SourceColumn(const RgbPicture& picture, int32_t x, int32_t y)
{
    const Rgb p = At(picture, x, y);
    // Blue 48 and red 10 give column 3 x 256 + 10 = 778; the row is ignored, so only column moves
    // can be read this way.
    return (p[2] / 16) * 256 + p[0];
}

} // namespace

TEST(TextureSlots, HaveTheirBufferSizes)
{
    // Slots 1 to 3 give a side of 1024 and slots 4 and 5 a side of 2048; any other slot gives 0.
    EXPECT_EQ(TextureSlotSize(1), 1024);
    EXPECT_EQ(TextureSlotSize(3), 1024);
    EXPECT_EQ(TextureSlotSize(4), 2048);
    EXPECT_EQ(TextureSlotSize(5), 2048);
    EXPECT_EQ(TextureSlotSize(0), 0);
    EXPECT_EQ(TextureSlotSize(6), 0);
}

TEST(CopyPictureIntoBuffer, PutsTheModelTextureUpsideDownAndLeavesTheRestGrey)
{
    const RgbPicture picture = PositionPicture(640, 480);
    std::vector<uint8_t> buffer;

    // The 640 x 480 picture is copied into the 2048 side of the model texture slot.
    ASSERT_TRUE(CopyPictureIntoBuffer(PictureForSlot(picture, kModelTextureSlot), 2048, buffer));

    ASSERT_EQ(buffer.size(), 2048u * 2048u * 3u);
    // Buffer row 0 holds the picture's bottom row.
    EXPECT_EQ(BufferAt(buffer, 2048, 0, 0), At(picture, 0, 479));
    EXPECT_EQ(BufferAt(buffer, 2048, 639, 0), At(picture, 639, 479));
    EXPECT_EQ(BufferAt(buffer, 2048, 17, 479), At(picture, 17, 0));
    // Buffer row y holds picture row 479 - y, so row 200 holds row 279.
    EXPECT_EQ(BufferAt(buffer, 2048, 300, 200), At(picture, 300, 279));
    // Texels right of column 639 or above row 479 stay grey.
    EXPECT_EQ(BufferAt(buffer, 2048, 640, 0), kGrey);
    EXPECT_EQ(BufferAt(buffer, 2048, 0, 480), kGrey);
    EXPECT_EQ(BufferAt(buffer, 2048, 2047, 2047), kGrey);
    // 640 / 2 pi pixels a radian, as the texture header keeps it.
    EXPECT_DOUBLE_EQ(picture.width / 6.283185307179586, 101.85916357881302);
}

TEST(CopyPictureIntoBuffer, KeepsOtherSlotsTheRightWayUp)
{
    const RgbPicture picture = PositionPicture(30, 20);
    // None of these slots turns the picture over, whatever its buffer side.
    for (int slot : {1, 2, 3, 5}) {
        std::vector<uint8_t> buffer;
        ASSERT_TRUE(
            CopyPictureIntoBuffer(PictureForSlot(picture, slot), TextureSlotSize(slot), buffer))
            << slot;
        EXPECT_EQ(BufferAt(buffer, TextureSlotSize(slot), 3, 0), At(picture, 3, 0)) << slot;
        EXPECT_EQ(BufferAt(buffer, TextureSlotSize(slot), 29, 19), At(picture, 29, 19)) << slot;
        // Column 30 lies just past the 30-wide picture, so it stays grey.
        EXPECT_EQ(BufferAt(buffer, TextureSlotSize(slot), 30, 19), kGrey) << slot;
    }
}

struct SizeCase {
    int32_t width, height, side;
    bool fits;
};

class PictureSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSizeTest, RefusesPicturesBeyondTheBufferWithoutWritingPastIt)
{
    const SizeCase c = GetParam();
    const RgbPicture picture = RgbPicture::Filled(c.width, c.height, 7);
    // The buffer starts with three bytes, so its resizing can be observed.
    std::vector<uint8_t> buffer = {1, 2, 3};

    EXPECT_EQ(CopyPictureIntoBuffer(picture, c.side, buffer), c.fits);

    // Whatever the answer, the buffer is exactly the slot's size (ASan would see a write past it).
    ASSERT_EQ(buffer.size(),
              static_cast<std::size_t>(c.side) * static_cast<std::size_t>(c.side) * 3);
    const Rgb corner = BufferAt(buffer, c.side, 0, 0);
    const Rgb copied = {7, 7, 7};
    // A refused copy still leaves the buffer at the slot's size and grey throughout.
    EXPECT_EQ(corner, c.fits ? copied : kGrey);
    // The far corner is copied only when the picture covers the whole square.
    const bool filled = c.fits && c.width == c.side && c.height == c.side;
    EXPECT_EQ(BufferAt(buffer, c.side, c.side - 1, c.side - 1), filled ? copied : kGrey);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureSizeTest,
    ::testing::Values(SizeCase{1024, 1024, 1024, true}, SizeCase{1025, 1, 1024, false},
                      SizeCase{1, 1025, 1024, false}, SizeCase{2048, 2048, 2048, true},
                      SizeCase{2049, 16, 2048, false}, SizeCase{16, 2049, 2048, false},
                      SizeCase{0, 0, 2048, false}));

TEST(AdjustTexture, HorizontalReversesTheRowsAndBothFlipsTurnHalfRound)
{
    const RgbPicture original = PositionPicture(5, 3);

    RgbPicture rows = original;
    // FlipRows reverses the order of the rows and FlipColumns mirrors each row; both together turn
    // the picture half round.
    FlipRows(rows);
    RgbPicture both = rows;
    FlipColumns(both);
    RgbPicture columns = original;
    FlipColumns(columns);

    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(At(rows, x, y), At(original, x, 2 - y));
            EXPECT_EQ(At(columns, x, y), At(original, 4 - x, y));
            EXPECT_EQ(At(both, x, y), At(original, 4 - x, 2 - y));
        }
    }
}

struct ShiftCase {
    int32_t width;
    int32_t degrees;
    int32_t shift;                             // RoundHalfUp(width x degrees / 360)
    // Each pair gives the pixel and the source column it must hold after the shift.
    std::vector<std::array<int32_t, 2>> takes; // {pixel, source column}
    // False where the last pixel is not a copy of the first.
    bool lastRepeatsFirst = true;
};

class RadialShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(RadialShiftTest, CyclesOverAllButTheLastColumnAndStaysInTheRow)
{
    const ShiftCase& c = GetParam();
    RgbPicture picture = PositionPicture(c.width, 2);
    // RadialShift rounds width x degrees / 360 half up: 1000 x 30 / 360 = 83.33 gives 83, and 5 x
    // 180 / 360 = 2.5 gives 3.
    const int32_t shift = RadialShift(c.width, c.degrees);
    EXPECT_EQ(shift, c.shift);

    // Both rows move alike; the cases show pixel x taking column (x + shift) mod (width - 1), with
    // the last pixel repeating the first.
    ShiftColumns(picture, shift);

    for (const auto& [pixel, column] : c.takes) {
        EXPECT_EQ(SourceColumn(picture, pixel, 0), column) << "pixel " << pixel;
        EXPECT_EQ(SourceColumn(picture, pixel, 1), column) << "pixel " << pixel << ", second row";
    }
    // Every source column lies inside the row, and green 1 in row 1 shows that no pixel came from
    // another row.
    for (int32_t x = 0; x < c.width; ++x) {
        EXPECT_LT(SourceColumn(picture, x, 0), c.width) << "pixel " << x;
        EXPECT_EQ(At(picture, x, 1)[1], 1) << "pixel " << x << " left its row";
    }
    if (c.lastRepeatsFirst) {
        EXPECT_EQ(At(picture, c.width - 1, 0), At(picture, 0, 0))
            << "the last pixel repeats the first";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RadialShiftTest,
    ::testing::Values(
        // The camera angle of a typical scan: pixel 0 takes column 83, pixel 916 wraps to column 0.
        ShiftCase{1000, 30, 83, {{0, 83}, {915, 998}, {916, 0}, {999, 83}}},
        ShiftCase{1000, 1, 3, {{0, 3}, {995, 998}, {996, 0}}},
        // Half a turn rounds half pixels up.
        ShiftCase{5, 180, 3, {{0, 3}, {1, 0}, {2, 1}, {3, 2}, {4, 3}}},
        ShiftCase{1000, 359, 997, {{0, 997}, {1, 998}, {2, 0}}},
        // A full turn shifts by the width; the last pixel would read one past the row.
        ShiftCase{1000, 360, 1000, {{0, 1}, {997, 998}, {998, 999}, {999, 1}}},
        ShiftCase{2, 360, 2, {{0, 1}, {1, 0}}, false}, ShiftCase{1, 360, 1, {{0, 0}}},
        ShiftCase{1000, 0, 0, {{0, 0}, {999, 999}}, false}));

TEST(PictureFromColorMap, TakesTheLowByteOfEachChannel)
{
    ColorMap map;
    map.width = 3; // a 2 x 1 texture with the reader's extra column and row
    map.height = 2;
    // Every texel starts at (255, 0, 0), so a pixel taken from the wrong texel shows as pure red.
    map.texels.assign(6, ColorTexel{255, 0, 0});
    map.texels[0] = {1, 2, 3};           // (0, 0)
    // Index 2 is pixel (1, 0), so the map is laid out one column of height texels after another.
    // Each channel keeps its low byte: 266 gives 10, -1 gives 255 and 513 gives 1.
    map.texels[2] = {256 + 10, -1, 513}; // (1, 0)
    RgbPicture picture;

    // Only the requested 2 x 1 is taken, leaving out the map's extra column and row.
    ASSERT_TRUE(PictureFromColorMap(map, 2, 1, picture));

    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 1);
    EXPECT_EQ(At(picture, 0, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(At(picture, 1, 0), (Rgb{10, 255, 1}));
}

TEST(PictureFromColorMap, RefusesSizesBeyondTheMapOrTheBuffer)
{
    ColorMap map;
    map.width = 3;
    map.height = 2;
    map.texels.assign(6, ColorTexel{});
    RgbPicture picture = RgbPicture::Filled(1, 1, 9);
    for (const auto& [w, h] :
         std::vector<std::array<int32_t, 2>>{{4, 1}, {2, 3}, {0, 1}, {2, -1}, {2049, 1}}) {
        EXPECT_FALSE(PictureFromColorMap(map, w, h, picture)) << w << " x " << h;
        // A refusal leaves the picture that was given unchanged.
        EXPECT_EQ(picture.width, 1);
    }
}

TEST(UprightTexturePicture, PutsBufferRowZeroAtTheBottom)
{
    const RgbPicture picture = PositionPicture(640, 480);
    std::vector<uint8_t> buffer;
    ASSERT_TRUE(CopyPictureIntoBuffer(PictureForSlot(picture, kModelTextureSlot), 2048, buffer));

    // The buffer is turned back into a 2048 x 2048 picture whose row 0 is the buffer's last row.
    const RgbPicture upright = UprightTexturePicture(buffer, 2048);

    ASSERT_EQ(upright.width, 2048);
    ASSERT_EQ(upright.height, 2048);
    // The loaded picture comes out the right way up in the bottom-left corner, grey round it.
    EXPECT_EQ(At(upright, 0, 2047 - 479), At(picture, 0, 0));
    EXPECT_EQ(At(upright, 639, 2047), At(picture, 639, 479));
    EXPECT_EQ(At(upright, 0, 0), kGrey);
    EXPECT_EQ(At(upright, 640, 2047), kGrey);
    // A buffer of 12 bytes is not a 2048-side square of texels, and gives an empty picture.
    EXPECT_EQ(UprightTexturePicture(std::vector<uint8_t>(12), 2048).width, 0);
}
