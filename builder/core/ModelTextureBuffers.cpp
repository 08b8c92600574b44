/*
 * Sizes, fills and rearranges the RGB pictures of the view's texture slots. TextureSlotSize gives
 * a slot's buffer side and GreyTextureBuffer makes the buffer. PictureForSlot turns slot 4's
 * picture upside down before CopyPictureIntoBuffer places it. FlipRows, FlipColumns and
 * ShiftColumns change a picture in place. PictureFromColorMap reads the model file's colour map,
 * and UprightTexturePicture turns a whole buffer back into a picture. Every byte count goes
 * through RowBytes: three bytes a pixel, computed in size_t.
 */
#include "builder/core/ModelTextureBuffers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "builder/core/clsNativeSaveModelPM.h"
#include "common/NumberFormat.h"

using namespace common;

namespace builder {

namespace {

constexpr int32_t kLogoTextureSide = 1024;

std::size_t RowBytes(int32_t width)
{
    return static_cast<std::size_t>(width) * 3;
}

std::size_t BufferBytes(int32_t side)
{
    return RowBytes(side) * static_cast<std::size_t>(side);
}

} // namespace

RgbPicture RgbPicture::Filled(int32_t width, int32_t height, uint8_t fill)
{
    RgbPicture picture;
    // A negative size becomes 0, so the byte count can never go negative: Filled(-5, 4, 0) has
    // width 0 and holds no bytes.
    picture.width = std::max(width, 0);
    picture.height = std::max(height, 0);
    picture.rgb.assign(RowBytes(picture.width) * static_cast<std::size_t>(picture.height), fill);
    return picture;
}

int32_t TextureSlotSize(int slot)
{
    if (slot >= 1 && slot <= 3)
        return kLogoTextureSide;
    if (slot == kModelTextureSlot || slot == kEnvironmentMapSlot)
        return kModelTextureBufferSize;
    return 0;
}

std::vector<uint8_t> GreyTextureBuffer(int32_t side)
{
    return std::vector<uint8_t>(BufferBytes(std::max(side, 0)), kTextureBufferFill);
}

RgbPicture PictureForSlot(const RgbPicture& picture, int slot)
{
    RgbPicture placed = picture;
    if (slot == kModelTextureSlot)
        FlipRows(placed);
    return placed;
}

bool PictureFits(const RgbPicture& picture, int32_t side)
{
    return picture.width >= 1 && picture.height >= 1 && picture.width <= side &&
           picture.height <= side &&
           picture.rgb.size() >= RowBytes(picture.width) * static_cast<std::size_t>(picture.height);
}

bool CopyPictureIntoBuffer(const RgbPicture& picture, int32_t side, std::vector<uint8_t>& buffer)
{
    // The buffer is made grey before the check, so a refused picture leaves a full grey buffer and
    // none of the buffer's earlier contents.
    buffer = GreyTextureBuffer(side);
    if (!PictureFits(picture, side))
        return false;
    const std::size_t rowBytes = RowBytes(picture.width);
    // Each picture row goes to the start of buffer row y, and buffer rows lie RowBytes(side)
    // apart. A 100-pixel-wide picture in a 1024 buffer copies 300 bytes a row and leaves the rest
    // of the row grey.
    for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(buffer.data() + static_cast<std::size_t>(y) * RowBytes(side),
                    picture.Pixel(0, y), rowBytes);
    return true;
}

void FlipRows(RgbPicture& picture)
{
    const std::size_t rowBytes = RowBytes(picture.width);
    // The two indices meet in the middle, so with an odd height the middle row stays where it is.
    // A height of 0 gives bottom = -1, and no rows are swapped.
    for (int32_t top = 0, bottom = picture.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture.Pixel(0, top), picture.Pixel(0, top) + rowBytes,
                         picture.Pixel(0, bottom));
}

void FlipColumns(RgbPicture& picture)
{
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t left = 0, right = picture.width - 1; left < right; ++left, --right)
            std::swap_ranges(picture.Pixel(left, y), picture.Pixel(left, y) + 3,
                             picture.Pixel(right, y));
    }
}

int32_t RadialShift(int32_t width, int32_t degrees)
{
    return RoundHalfUp(static_cast<double>(width) * degrees / 360.0);
}

void ShiftColumns(RgbPicture& picture, int32_t shift)
{
    const int32_t width = picture.width;
    if (width <= 1 || shift == 0)
        return;
    // Example with width 5 (cycle 4) and shift 2: pixels 0 to 4 read columns 2, 3, 0, 1 and 2.
    // Column 4 is never read, and pixel 4 repeats pixel 0.
    const int64_t cycle = width - 1;
    auto source = [cycle, shift](int32_t x) {
        int64_t from = int64_t{x} + shift;
        if (from >= cycle)
            from -= cycle;
        // Only a shift beyond the width-1 cycle gets here; one more turn round it keeps the
        // column inside the row.
        if (from >= cycle + 1 || from < 0)
            from = ((from % cycle) + cycle) % cycle;
        return static_cast<int32_t>(from);
    };
    std::vector<uint8_t> row(RowBytes(width));
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t* line = picture.Pixel(0, y);
        // The row is copied out first because a pixel's source column may already have been
        // overwritten in the same line.
        std::memcpy(row.data(), line, row.size());
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(line + RowBytes(x), row.data() + RowBytes(source(x)), 3);
    }
}

bool PictureFromColorMap(const ColorMap& map, int32_t width, int32_t height, RgbPicture& picture)
{
    if (width < 1 || height < 1 || width > kModelTextureBufferSize ||
        height > kModelTextureBufferSize || width > map.width || height > map.height ||
        map.texels.size() <
            static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height))
        return false;
    RgbPicture made = RgbPicture::Filled(width, height, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The colour map is stored column by column: texel (x, y) sits at x * map.height + y.
            // The size checks above keep every such index inside texels.
            const ColorTexel& texel =
                map.texels[static_cast<std::size_t>(x) * static_cast<std::size_t>(map.height) +
                           static_cast<std::size_t>(y)];
            uint8_t* pixel = made.Pixel(x, y);
            pixel[0] = static_cast<uint8_t>(texel.R & 0xFF);
            pixel[1] = static_cast<uint8_t>(texel.G & 0xFF);
            pixel[2] = static_cast<uint8_t>(texel.B & 0xFF);
        }
    }
    picture = std::move(made);
    return true;
}

RgbPicture UprightTexturePicture(const std::vector<uint8_t>& buffer, int32_t side)
{
    if (side < 1 || buffer.size() < BufferBytes(side))
        return {};
    RgbPicture picture = RgbPicture::Filled(side, side, 0);
    const std::size_t rowBytes = RowBytes(side);
    // Buffer row c goes to picture row side - 1 - c. With side 2048, buffer row 0 lands on picture
    // row 2047.
    for (int32_t c = 0; c < side; ++c)
        std::memcpy(picture.Pixel(0, side - 1 - c),
                    buffer.data() + static_cast<std::size_t>(c) * rowBytes, rowBytes);
    return picture;
}

} // namespace builder
