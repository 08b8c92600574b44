/*
 * Tests the picture encoders. EncodeBmp is checked against its exact byte layout and must refuse
 * an empty picture. ReduceColours is checked on a few colours, which must come back exactly, and
 * on many, which must fill a 256-entry palette. EncodeGif's output is read back from memory
 * through giflib's decoder, and the encoder is checked for repeat results and for the size limits
 * of GIF. Closeness is measured as the mean absolute difference per channel against a tolerance.
 */
#include "viewer/kstImageEncode.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "tests/viewer/ViewerTestPictures.h"

using namespace common;

namespace {

TEST(EncodeBmp, WritesABottomUpBlueGreenRedFileWithPaddedRows)
{
    viewer::Bitmap24 picture = viewer::MakeBitmap24(1, 2);
    const uint8_t top[3] = {1, 2, 3}; // red, green, blue
    const uint8_t bottom[3] = {4, 5, 6};
    std::memcpy(picture.pixels.data(), top, 3);
    // The second row starts one stride in, not three bytes in, because rows of the bitmap may be
    // padded.
    std::memcpy(picture.pixels.data() + picture.stride, bottom, 3);
    Result<viewer::FrameBytes> bmp = viewer::EncodeBmp(viewer::RowsOf(picture));
    ASSERT_TRUE(bmp.status.ok);
    // 14 bytes of file header and 40 of info header put the data at 54; each 3-byte row is padded
    // to 4, so two rows add 8, for 62 in all. The 16 zero bytes after the image size are the
    // resolution and colour-count fields.
    const viewer::FrameBytes expected = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header: size 54 + 8, data at 54
        40,  0,   0,  0, 1, 0, 0, 0, 2, 0, 0,  0,       // info header: 1 × 2
        1,   0,   24, 0, 0, 0, 0, 0, 8, 0, 0,  0,       // 1 plane, 24 bits, raw, 8 data bytes
        0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0,
        0,   0,   6,  5, 4, 0, // bottom row first, blue green red, padded to 4 bytes
        3,   2,   1,  0};
    EXPECT_EQ(bmp.value, expected);
}

TEST(EncodeBmp, RefusesAnEmptyPicture)
{
    viewer::Bitmap24 empty;
    EXPECT_FALSE(viewer::EncodeBmp(viewer::RowsOf(empty)).status.ok);
}

TEST(ReduceColours, KeepsAFewColoursExactly)
{
    // Four distinct colours laid on diagonals by (x + y) % 4, so each appears 16 times in the 8 ×
    // 8 picture.
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 128, 0}, {10, 20, 30}, {250, 250, 250}};
    viewer::Bitmap24 picture = viewer::MakeBitmap24(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::memcpy(picture.pixels.data() + y * picture.stride + x * 3, colours[(x + y) % 4],
                        3);
    const viewer::IndexedPicture indexed = viewer::ReduceColours(viewer::RowsOf(picture));
    // With only four colours present, the palette must hold exactly those four and no more.
    ASSERT_EQ(indexed.palette.size(), 4u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Indices are stored row by row, width 8 entries to a row.
            const auto& entry = indexed.palette[indexed.indices[y * 8 + x]];
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(entry[k], colours[(x + y) % 4][k]);
        }
}

TEST(ReduceColours, FitsAColourfulPictureIntoAFullPaletteCloseToTheOriginal)
{
    // The gradients and pattern give far more than 256 colours, so the palette has to be full.
    viewer::Bitmap24 picture = MakeTestPicture(160, 120, 3);
    const viewer::IndexedPicture indexed = viewer::ReduceColours(viewer::RowsOf(picture));
    EXPECT_EQ(indexed.palette.size(), 256u);
    double total = 0.0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const auto& entry = indexed.palette[indexed.indices[y * 160 + x]];
            for (int k = 0; k < 3; ++k)
                total += std::abs(entry[k] - picture.pixels[y * picture.stride + x * 3 + k]);
        }
    // A 32-level histogram cell spans 8 values per channel; a decent palette keeps the mean error
    // within half of that.
    constexpr double kMeanTolerance = 4.0;
    EXPECT_LT(total / (160.0 * 120 * 3), kMeanTolerance);
}

// Reads a GIF held in memory.
struct GifReader {
    // The GIF in memory, read from position `at` onward.
    const viewer::FrameBytes* bytes;
    std::size_t at = 0;
};

// giflib's read callback: copies up to `length` bytes from the current position, advances it, and
// returns how many it copied, which is fewer near the end and 0 once the data is used up.
int ReadFromVector(GifFileType* gif, GifByteType* out, int length)
{
    auto* reader = static_cast<GifReader*>(gif->UserData);
    // `at` never passes the size, since each step advances it by at most `left`, so this
    // subtraction cannot wrap.
    const std::size_t left = reader->bytes->size() - reader->at;
    const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(length));
    std::memcpy(out, reader->bytes->data() + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

TEST(EncodeGif, WritesOneDecodablePictureCloseToTheFrame)
{
    viewer::Bitmap24 picture = MakeTestPicture(97, 61, 4);
    Result<viewer::FrameBytes> gif = viewer::EncodeGif(viewer::RowsOf(picture));
    ASSERT_TRUE(gif.status.ok) << gif.status.message;

    GifReader reader{&gif.value};
    int error = 0;
    // The reader goes in as the decoder's user data, and ReadFromVector takes it back from
    // gif->UserData.
    GifFileType* file = DGifOpen(&reader, ReadFromVector, &error);
    ASSERT_NE(file, nullptr) << GifErrorString(error);
    // DGifSlurp reads every image into SavedImages, so ImageCount tells whether exactly one
    // picture was written.
    ASSERT_EQ(DGifSlurp(file), GIF_OK) << GifErrorString(file->Error);
    EXPECT_EQ(file->SWidth, 97);
    EXPECT_EQ(file->SHeight, 61);
    ASSERT_EQ(file->ImageCount, 1);
    ASSERT_NE(file->SColorMap, nullptr);
    EXPECT_EQ(file->SColorMap->ColorCount, 256);
    const SavedImage& image = file->SavedImages[0];
    double total = 0.0;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x) {
            // RasterBits holds one palette index per pixel, row by row, 97 to a row, looked up in
            // the global colour map.
            const GifColorType c = file->SColorMap->Colors[image.RasterBits[y * 97 + x]];
            const uint8_t* p = picture.pixels.data() + y * picture.stride + x * 3;
            total += std::abs(c.Red - p[0]) + std::abs(c.Green - p[1]) + std::abs(c.Blue - p[2]);
        }
    // The decoder is closed before the tolerance check, which uses only the sum already taken.
    DGifCloseFile(file, &error);
    constexpr double kMeanTolerance = 4.0; // as for the palette itself
    EXPECT_LT(total / (97.0 * 61 * 3), kMeanTolerance);
}

TEST(EncodeGif, IsTheSameForTheSamePicture)
{
    viewer::Bitmap24 picture = MakeTestPicture(40, 30, 1);
    // Two separate encodings of one picture must match byte for byte.
    EXPECT_EQ(viewer::EncodeGif(viewer::RowsOf(picture)).value,
              viewer::EncodeGif(viewer::RowsOf(picture)).value);
}

TEST(EncodeGif, RefusesPicturesGifCannotHold)
{
    viewer::Bitmap24 empty;
    EXPECT_FALSE(viewer::EncodeGif(viewer::RowsOf(empty)).status.ok);
    // A view of a picture too wide for GIF's 16-bit sizes; the data is never touched.
    uint8_t pixel[3] = {};
    // 70000 exceeds 65535, the largest value a GIF size field holds, so the encoder must refuse it
    // and name that limit.
    const viewer::PixelRows wide{pixel, 70000, 1, 70000 * 3};
    const Result<viewer::FrameBytes> refused = viewer::EncodeGif(wide);
    EXPECT_FALSE(refused.status.ok);
    EXPECT_NE(refused.status.message.find("65535"), std::string::npos);
}

} // namespace
