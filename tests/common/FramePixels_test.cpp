/*
 * Checks decoding JPEG data into rows the caller supplies, encoding such rows back into JPEG, and
 * writing 24-bit BMP images, with pixels in either channel order. Decoding is driven by
 * JpegDecodeRules. acceptSize may refuse the header's size before any rows are asked for. rowsFor
 * is called once with the picture's size and returns the PixelRows to fill. The result carries an
 * outcome, the size and, on failure, the library's reason. Test pictures come from Gradient
 * through EncodeTestJpeg. Because JPEG is lossy, decoded pixels are compared within a tolerance,
 * while channel order and determinism are compared byte for byte.
 */
#include "common/FramePixels.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestJpeg.h"

using namespace common;

namespace {

// A smooth picture (up to 64 x 48) with a different colour in each pixel, so a swapped channel
// or row shows.
FrameBitmap Gradient(int32_t width, int32_t height)
{
    FrameBitmap frame = MakeFrame(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Three bytes a pixel, with each row reached through Row so the frame's own row layout
            // is followed.
            uint8_t* p = frame.Row(y) + 3 * x;
            // At the largest size the channels stay in range: x = 63 gives 229, y = 47 gives 59,
            // and x + y = 110 gives 200, so nothing wraps.
            p[0] = static_cast<uint8_t>(40 + 3 * x);
            p[1] = static_cast<uint8_t>(200 - 3 * y);
            p[2] = static_cast<uint8_t>(90 + x + y);
        }
    return frame;
}

// Holds one decode's outcome, the frame rowsFor allocated, and how many times rowsFor was called.
struct Decoding {
    JpegDecodeResult result;
    FrameBitmap frame;
    int rowsAsked = 0;
};

Decoding Decode(const std::vector<uint8_t>& bytes, ChannelOrder order, JpegTransform transform)
{
    Decoding d;
    JpegDecodeRules rules;
    rules.order = order;
    rules.transform = transform;
    // The callback sizes the frame from the width and height the decoder passes in, so the rows it
    // returns always match the picture. It captures d by reference, which holds because it only
    // runs inside DecodeJpegRows.
    rules.rowsFor = [&d](int width, int height) {
        ++d.rowsAsked;
        d.frame = MakeFrame(width, height);
        return RowsOf(d.frame);
    };
    d.result = DecodeJpegRows(bytes.data(), bytes.size(), rules);
    return d;
}

// Gives the largest absolute difference of any byte pair, e.g. 229 against 223 gives 6. Only the
// common length is compared, so sizes must be checked separately.
int LargestDifference(const FrameBitmap& a, const FrameBitmap& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        largest = std::max(largest, std::abs(a.pixels[i] - b.pixels[i]));
    return largest;
}

TEST(DecodeJpegRows, WritesTheRowsInTheOrderAsked)
{
    const FrameBitmap picture = Gradient(21, 13); // sides that are no multiple of a block
    const std::vector<uint8_t> bytes = EncodeTestJpeg(picture);
    const Decoding bgr = Decode(bytes, ChannelOrder::BlueGreenRed, JpegTransform::Accurate);
    const Decoding rgb = Decode(bytes, ChannelOrder::RedGreenBlue, JpegTransform::Accurate);
    ASSERT_EQ(bgr.result.outcome, JpegOutcome::Decoded) << bgr.result.reason;
    ASSERT_EQ(rgb.result.outcome, JpegOutcome::Decoded) << rgb.result.reason;
    // rowsFor must be asked exactly once per decode.
    EXPECT_EQ(bgr.rowsAsked, 1);
    EXPECT_EQ(bgr.frame.width, 21);
    EXPECT_EQ(bgr.frame.height, 13);
    EXPECT_EQ(bgr.result.width, 21u);
    EXPECT_EQ(bgr.result.height, 13u);
    EXPECT_LE(LargestDifference(bgr.frame, picture), 6);
    // Both decodes use the same bytes and transform, so blue-first byte i must equal red-first
    // byte i + 2, and the green bytes must match.
    for (std::size_t i = 0; i < bgr.frame.pixels.size(); i += 3) {
        ASSERT_EQ(bgr.frame.pixels[i], rgb.frame.pixels[i + 2]) << i;
        ASSERT_EQ(bgr.frame.pixels[i + 1], rgb.frame.pixels[i + 1]) << i;
        ASSERT_EQ(bgr.frame.pixels[i + 2], rgb.frame.pixels[i]) << i;
    }
}

// Both transforms give the picture; the accurate one gives the same pixels every time.
TEST(DecodeJpegRows, EitherTransformGivesThePicture)
{
    const FrameBitmap picture = Gradient(64, 48);
    const std::vector<uint8_t> bytes = EncodeTestJpeg(picture);
    for (JpegTransform transform : {JpegTransform::Accurate, JpegTransform::Fast}) {
        const Decoding first = Decode(bytes, ChannelOrder::BlueGreenRed, transform);
        // Each transform decodes the same bytes twice; the two results must be identical, and both
        // must stay within 8 of the source.
        const Decoding again = Decode(bytes, ChannelOrder::BlueGreenRed, transform);
        ASSERT_EQ(first.result.outcome, JpegOutcome::Decoded) << first.result.reason;
        EXPECT_LE(LargestDifference(first.frame, picture), 8);
        EXPECT_EQ(first.frame.pixels, again.frame.pixels);
    }
}

TEST(DecodeJpegRows, ARefusedSizeAsksForNoRows)
{
    const std::vector<uint8_t> bytes = EncodeTestJpeg(Gradient(30, 20));
    unsigned askedWidth = 0, askedHeight = 0;
    int rowsAsked = 0;
    JpegDecodeRules rules;
    // Returning false stops the decode after the header. The size it saw is still reported in the
    // result.
    rules.acceptSize = [&](unsigned width, unsigned height) {
        askedWidth = width;
        askedHeight = height;
        return false;
    };
    rules.rowsFor = [&](int, int) {
        ++rowsAsked;
        // Returns empty rows; the test expects this never to be called.
        return PixelRows{};
    };
    const JpegDecodeResult result = DecodeJpegRows(bytes.data(), bytes.size(), rules);
    EXPECT_EQ(result.outcome, JpegOutcome::SizeRefused);
    EXPECT_EQ(askedWidth, 30u);
    EXPECT_EQ(askedHeight, 20u);
    EXPECT_EQ(result.width, 30u);
    EXPECT_EQ(result.height, 20u);
    EXPECT_EQ(rowsAsked, 0);
}

TEST(DecodeJpegRows, RowsOfAnotherSizeAreRefusedUntouched)
{
    const std::vector<uint8_t> bytes = EncodeTestJpeg(Gradient(30, 20));
    // Rows one line short of the 30 x 20 picture. Comparing them with a fresh frame afterwards
    // shows no byte was written.
    FrameBitmap wrong = MakeFrame(30, 19);
    JpegDecodeRules rules;
    rules.rowsFor = [&](int, int) { return RowsOf(wrong); };
    EXPECT_EQ(DecodeJpegRows(bytes.data(), bytes.size(), rules).outcome, JpegOutcome::RowsRefused);
    EXPECT_EQ(wrong.pixels, MakeFrame(30, 19).pixels);
}

TEST(DecodeJpegRows, DamagedDataGivesTheLibrarysReason)
{
    std::vector<uint8_t> cut = EncodeTestJpeg(Gradient(30, 20));
    cut.resize(40); // inside the tables
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {{"text", {'h', 'e', 'l', 'l', 'o'}, "Not a JPEG file: starts with 0x68 0x65"},
                 {"cut", cut, ""}};
    for (const auto& c : cases) {
        const Decoding d = Decode(c.bytes, ChannelOrder::BlueGreenRed, JpegTransform::Accurate);
        EXPECT_EQ(d.result.outcome, JpegOutcome::Damaged) << c.label;
        EXPECT_FALSE(d.result.reason.empty()) << c.label;
        EXPECT_NE(d.result.reason.find(c.reason), std::string::npos) << d.result.reason;
        // Damaged data must fail before any rows are requested.
        EXPECT_EQ(d.rowsAsked, 0) << c.label;
    }
}

// The same picture in either channel order gives the same file; no picture gives the reason.
TEST(EncodeJpegRows, ReadsTheRowsInTheOrderGiven)
{
    FrameBitmap bgr = Gradient(21, 13);
    FrameBitmap rgb = bgr;
    // Swapping bytes 0 and 2 of each pixel gives the same colours in red-first order.
    for (std::size_t i = 0; i < rgb.pixels.size(); i += 3)
        std::swap(rgb.pixels[i], rgb.pixels[i + 2]);
    std::vector<uint8_t> fromBgr, fromRgb;
    std::string reason;
    ASSERT_TRUE(EncodeJpegRows(
        RowsOf(bgr), ChannelOrder::BlueGreenRed, 90,
        [&](const uint8_t* data, std::size_t size) { fromBgr.assign(data, data + size); }, reason));
    ASSERT_TRUE(EncodeJpegRows(
        RowsOf(rgb), ChannelOrder::RedGreenBlue, 90,
        [&](const uint8_t* data, std::size_t size) { fromRgb.assign(data, data + size); }, reason));
    // The encoder must read each order into the same picture, so the files are identical byte for
    // byte.
    EXPECT_EQ(fromBgr, fromRgb);
    const Decoding back = Decode(fromBgr, ChannelOrder::BlueGreenRed, JpegTransform::Accurate);
    ASSERT_EQ(back.result.outcome, JpegOutcome::Decoded);
    // The tolerance is wider because the pixels went through an encode at quality 90 and a decode.
    EXPECT_LE(LargestDifference(back.frame, bgr), 12);

    // A default frame has no pixels; encoding must fail with a reason and never call the sink.
    FrameBitmap none;
    bool taken = false;
    EXPECT_FALSE(EncodeJpegRows(
        RowsOf(none), ChannelOrder::BlueGreenRed, 90,
        [&](const uint8_t*, std::size_t) { taken = true; }, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(taken);
}

// Three pixels a row pad each row with three zero bytes; rows go bottom-up, blue first.
TEST(WriteBmpFile, WritesTheSameFileFromEitherChannelOrder)
{
    FrameBitmap bgr = MakeFrame(3, 2);
    FrameBitmap rgb = MakeFrame(3, 2);
    // Both frames hold the values 1 to 18. bgr stores them in order, and rgb reverses each pixel's
    // three bytes, so both describe the same colours.
    for (std::size_t i = 0; i < 18; i += 3)
        for (std::size_t k = 0; k < 3; ++k) {
            bgr.pixels[i + k] = static_cast<uint8_t>(i + k + 1);
            rgb.pixels[i + 2 - k] = static_cast<uint8_t>(i + k + 1);
        }
    // Each row is 3 pixels x 3 bytes = 9, rounded up to 12. The two rows give 24 data bytes after
    // the 54 header bytes, 78 in all, with multi-byte fields low byte first.
    const std::vector<uint8_t> expected = {
        'B', 'M', 78, 0,  0,  0,  0,  0,  0,  0,  54, 0, 0, 0, // file header: 54 + 2 x 12 bytes
        40,  0,   0,  0,  3,  0,  0,  0,  2,  0,  0,  0,       // info header: 3 x 2
        1,   0,   24, 0,  0,  0,  0,  0,  24, 0,  0,  0, // 1 plane, 24 bits, raw, 24 data bytes
        0,   0,   0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0,
        0,   0,   10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0, // bottom row first
        1,   2,   3,  4,  5,  6,  7,  8,  9,  0,  0,  0};
    ASSERT_EQ(BmpFileSize(3, 2), expected.size());
    const struct {
        const char* label;
        FrameBitmap* frame;
        ChannelOrder order;
    } cases[] = {{"blue first", &bgr, ChannelOrder::BlueGreenRed},
                 {"red first", &rgb, ChannelOrder::RedGreenBlue}};
    for (const auto& c : cases) {
        // Stale bytes under the padding must not reach the file.
        std::vector<uint8_t> out(expected.size(), 0xEE);
        // WriteBmpFile fills a buffer the caller sized with BmpFileSize; it takes no length, so
        // the buffer must hold at least that many bytes.
        WriteBmpFile(RowsOf(*c.frame), c.order, out.data());
        EXPECT_EQ(out, expected) << c.label;
    }
}

TEST(WriteBmpFile, ReadsRowsThroughTheirStride)
{
    // Two rows of one pixel, 8 bytes apart, as in a padded picture.
    std::vector<uint8_t> padded = {1, 2, 3, 99, 99, 99, 99, 99, 4, 5, 6, 99, 99, 99, 99, 99};
    // Pixel pointer, 1 pixel wide, 2 rows high, rows 8 bytes apart.
    const PixelRows rows{padded.data(), 1, 2, 8};
    std::vector<uint8_t> out(BmpFileSize(1, 2));
    WriteBmpFile(rows, ChannelOrder::BlueGreenRed, out.data());
    const std::vector<uint8_t> pixels(out.begin() + 54, out.end());
    // Each 3-byte row is padded to 4 with a zero, the bottom row (4, 5, 6) comes first, and the 99
    // bytes between rows never appear.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

} // namespace
