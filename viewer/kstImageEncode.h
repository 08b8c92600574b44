#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/Status.h"
#include "viewer/kstBitmap24.h"
#include "viewer/kstFrameFolder.h"

// Still-picture files of a decoded frame (rows of red, green, blue): a 24-bit Windows bitmap and
// a one-picture GIF with a palette of 256 colours fitted to the picture.
namespace viewer {

// The bytes of an uncompressed 24-bit bottom-up bitmap file of `rows`. Fails for an empty picture.
common::Result<FrameBytes> EncodeBmp(const PixelRows& rows);

// A palette of up to 256 colours and, for every pixel, its palette index (row by row, no padding).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> indices;
};

// Reduces `rows` to at most 256 colours by median cut over a 32 × 32 × 32 colour histogram; each
// palette entry is the mean of the pixels of its box, and every pixel takes the palette entry
// nearest to the mean colour of its histogram cell. Deterministic: the same picture always gives
// the same palette and indices. A picture of 256 or fewer distinct cells keeps one entry per cell.
IndexedPicture ReduceColours(const PixelRows& rows);

// The bytes of a GIF file holding `rows` as one picture after ReduceColours. Fails for an empty
// picture or one wider or taller than GIF's 65535 pixels.
common::Result<FrameBytes> EncodeGif(const PixelRows& rows);

} // namespace viewer
