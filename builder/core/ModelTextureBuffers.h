#pragma once

#include <cstdint>
#include <vector>

#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// The pictures the builder's view shows as textures, and the pixel work on them: placing a
// picture in its slot's buffer, the flips and the radial shift of the model texture, the model
// file's texture as a picture and the buffer as the picture written beside an export.
//
// The view has five texture slots. Slots 1 to 3 hold the logo pictures in 1024 x 1024 buffers,
// slot 4 the model texture and slot 5 the environment map in 2048 x 2048 buffers. A buffer holds
// three bytes a pixel (red, green, blue), rows of buffer-side pixels without gaps, row 0 first.

// Red, green and blue bytes of `width` x `height` pixels, rows without gaps, top row first.
struct RgbPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;

    // A picture of the given size, every byte `fill`.
    static RgbPicture Filled(int32_t width, int32_t height, uint8_t fill);

    uint8_t* Pixel(int32_t x, int32_t y) { return rgb.data() + Offset(x, y); }
    const uint8_t* Pixel(int32_t x, int32_t y) const { return rgb.data() + Offset(x, y); }

private:
    std::size_t Offset(int32_t x, int32_t y) const
    {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)) *
               3;
    }
};

inline constexpr int kModelTextureSlot = 4;
inline constexpr int kEnvironmentMapSlot = 5;

// The value every byte of a buffer has before a picture is copied in: mid grey.
inline constexpr uint8_t kTextureBufferFill = 128;

// The side of slot `slot`'s square buffer in pixels: 1024 for slots 1 to 3, 2048 for slots 4 and
// 5, 0 for any other number.
int32_t TextureSlotSize(int slot);

// A buffer of `side` x `side` pixels, all grey.
std::vector<uint8_t> GreyTextureBuffer(int32_t side);

// The picture as slot `slot` takes it: the model texture (slot 4) upside down, so its bottom row
// goes to buffer row 0; the other slots as it is.
RgbPicture PictureForSlot(const RgbPicture& picture, int slot);

// True when the picture has pixels and fits a square buffer of `side` pixels.
bool PictureFits(const RgbPicture& picture, int32_t side);

// Makes `buffer` a grey buffer of `side` x `side` pixels with picture pixel (x, y) at buffer
// pixel (x, y). A picture without pixels or larger than the buffer either way is refused:
// false, and nothing of it is copied (the buffer is grey). The copy never reaches past the
// buffer, whatever the picture's size.
bool CopyPictureIntoBuffer(const RgbPicture& picture, int32_t side, std::vector<uint8_t>& buffer);

// The "Horizontal" flip of the Adjust Texture window: row r takes row height - 1 - r.
void FlipRows(RgbPicture& picture);

// The "Vertical" flip: pixel x of every row takes pixel width - 1 - x.
void FlipColumns(RgbPicture& picture);

// The radial shift in pixels for an angle of `degrees` (0 to 360) round a texture `width`
// pixels wide: RoundHalfUp(width x degrees / 360).
int32_t RadialShift(int32_t width, int32_t degrees);

// Turns the texture round the model by `shift` pixels. The shift cycles over width - 1 columns:
// pixel x takes column x + shift while that is below width - 1, else column
// x + shift - (width - 1). The last source column is thus left out and the last pixel repeats
// the first. A shift that would still reach past the row (a full turn of 360 degrees gives
// shift = width) is taken round the cycle once more, so no pixel is read from outside its row.
// Pictures of one column, and a shift of 0, stay as they are.
void ShiftColumns(RgbPicture& picture, int32_t shift);

// The texture a model file carried: pixel (x, y) := red, green and blue of ColorMap[x][y], each
// the low byte of its value, for a `width` x `height` picture. False (picture untouched) when the
// size lies outside 1 to 2048 or beyond the colour map.
bool PictureFromColorMap(const ColorMap& map, int32_t width, int32_t height, RgbPicture& picture);

// The whole `side` x `side` buffer as the picture written beside an export: upright, with buffer
// row 0 at the bottom (picture row side - 1 - c is buffer row c). An empty picture when the
// buffer is smaller than that.
RgbPicture UprightTexturePicture(const std::vector<uint8_t>& buffer, int32_t side);

} // namespace builder
