/*
 * Builds repeatable test pictures and JPEG frames for the viewer's tests. MakeTestPicture fills a
 * Bitmap24 with red rising across the width, green rising down the height, and blue from an
 * 8-pixel checker pattern shifted by the seed. MakeTestJpeg encodes that picture, and
 * WriteTestFrames stores one JPEG per frame number, seeded with that number.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "viewer/kstBitmap24.h"
#include "viewer/kstJpegCodec.h"

// Pictures made in code for the viewer's tests: smooth gradients with a frame-dependent pattern,
// so that every frame decodes to different pixels.
inline viewer::Bitmap24 MakeTestPicture(int width, int height, int seed)
{
    viewer::Bitmap24 picture = viewer::MakeBitmap24(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.pixels.data() + y * picture.stride;
        for (int x = 0; x < width; ++x) {
            // std::max(1, width - 1) keeps a one-pixel-wide picture from dividing by zero; with
            // width 64, x = 63 gives 63 * 255 / 63 = 255.
            row[x * 3] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            row[x * 3 + 1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            // Worked value: with seed 3 at x = 0, y = 0 this is ((0 + 0 + 3) % 4) * 60 + 15 = 195.
            row[x * 3 + 2] = static_cast<uint8_t>(((x / 8 + y / 8 + seed) % 4) * 60 + seed * 5);
        }
    }
    return picture;
}

inline viewer::FrameBytes MakeTestJpeg(int width, int height, int seed, int quality = 90)
{
    viewer::Bitmap24 picture = MakeTestPicture(width, height, seed);
    common::Result<viewer::FrameBytes> jpeg = viewer::EncodeJpeg(viewer::RowsOf(picture), quality);
    // On failure the test is marked failed but goes on with whatever bytes jpeg.value holds.
    EXPECT_TRUE(jpeg.status.ok) << jpeg.status.message;
    return jpeg.value;
}

// Writes frames first..last as "<n>.jpg" into `folder`.
inline void WriteTestFrames(const std::filesystem::path& folder, int first, int last,
                            int width = 64, int height = 48)
{
    // The range is inclusive, and each frame's seed is its number, so frames 0..3 give four
    // different pictures.
    for (int i = first; i <= last; ++i) {
        const viewer::FrameBytes bytes = MakeTestJpeg(width, height, i);
        WriteFileBytes(folder / (std::to_string(i) + ".jpg"),
                       std::string(bytes.begin(), bytes.end()));
    }
}
