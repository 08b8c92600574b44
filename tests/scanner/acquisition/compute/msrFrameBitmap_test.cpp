/*
 * Checks the frame image codecs: the exact bytes EncodeBmp writes, round trips through DecodeBmp
 * and DecodeJpeg, and refusals of damaged, unsupported or oversized files with the file named in
 * the message. Most inputs start as EncodeBmp or EncodeJpeg output whose header bytes are then
 * edited, so the decoders are tested against files the encoders wrote. LoadFrameFile is checked
 * picking the decoder from a file's content. The save functions are checked for failing cleanly
 * and leaving no temporary files behind.
 */
#include "scanner/acquisition/compute/msrFrameBitmap.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/scanner/acquisition/compute/FrameTestSupport.h"
#include "tests/support/TempDir.h"

using namespace common;

using namespace scanner;

namespace {

// Two columns of three bytes pad each row to 8 bytes.
FrameBitmap TwoByTwo()
{
    // All twelve channel values differ, so any swap of rows, columns or channels shows up in the
    // encoded bytes.
    FrameBitmap f = MakeFrame(2, 2);
    Put(f, 0, 0, {1, 2, 3});
    Put(f, 1, 0, {4, 5, 6});
    Put(f, 0, 1, {7, 8, 9});
    Put(f, 1, 1, {10, 11, 12});
    return f;
}

TEST(EncodeBmp, WritesFiftyFourByteHeaderAndPaddedBottomUpRows)
{
    // Comparing the whole string pins every header field, the row order and the two padding bytes
    // at each row's end at once.
    const std::string expected =
        std::string("BM") + std::string("\x46\0\0\0", 4) + std::string("\0\0\0\0", 4) +
        std::string("\x36\0\0\0", 4) + std::string("\x28\0\0\0", 4) + std::string("\x02\0\0\0", 4) +
        std::string("\x02\0\0\0", 4) + std::string("\x01\0\x18\0", 4) + std::string("\0\0\0\0", 4) +
        std::string("\x10\0\0\0", 4) + std::string(16, '\0') +
        std::string("\x09\x08\x07\x0c\x0b\x0a\0\0", 8) + // bottom row first, blue-green-red
        std::string("\x03\x02\x01\x06\x05\x04\0\0", 8);
    EXPECT_EQ(EncodeBmp(TwoByTwo()), expected);
}

TEST(DecodeBmp, RoundTripsAndReadsTopDownRows)
{
    const FrameBitmap f = TwoByTwo();
    // The name argument only appears in messages. A bottom-up file must decode back to the same
    // pixel rows the frame had.
    const Result<FrameBitmap> back = DecodeBmp(EncodeBmp(f), "x");
    ASSERT_TRUE(back.status.ok);
    EXPECT_EQ(back.value.pixels, f.pixels);
    std::string topDown = EncodeBmp(f);
    topDown[22] = '\xfe'; // height -2: rows stored from the top
    topDown[23] = topDown[24] = topDown[25] = '\xff';
    const Result<FrameBitmap> flipped = DecodeBmp(topDown, "x");
    ASSERT_TRUE(flipped.status.ok);
    // Read top down, the first stored row, which was the source's bottom row with pixel (7, 8, 9),
    // becomes row 0.
    EXPECT_EQ(Get(flipped.value, 0, 0), (Rgb{7, 8, 9}));
}

// One way to spoil a valid encoded BMP; name becomes the test's suffix through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct BadBmpCase {
    const char* name;
    std::size_t offset; // byte to change, or the length to cut to when value < 0
    int value;
};

class DecodeBmpRefusal : public ::testing::TestWithParam<BadBmpCase> {};

TEST_P(DecodeBmpRefusal, FailsNamingTheFile)
{
    const BadBmpCase c = GetParam();
    std::string bytes = EncodeBmp(TwoByTwo());
    if (c.value < 0)
        bytes.resize(c.offset);
    else
        bytes[c.offset] = static_cast<char>(c.value);
    const Result<FrameBitmap> r = DecodeBmp(bytes, "/frames/3");
    EXPECT_FALSE(r.status.ok);
    // Each refusal must carry the path handed to DecodeBmp.
    EXPECT_NE(r.status.message.find("/frames/3"), std::string::npos) << r.status.message;
}

// The cases are: a non-BM signature, 32 bits a pixel at byte 28, a nonzero compression field at
// byte 30, and the top byte of the width (bytes 18 to 21) set to 0x7f. The last two cut the file,
// at 60 bytes inside the pixel rows and at 20 bytes inside the header.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeBmpRefusal,
    ::testing::Values(BadBmpCase{"NotBm", 0, 'X'}, BadBmpCase{"ThirtyTwoBits", 28, 32},
                      BadBmpCase{"Compressed", 30, 1}, BadBmpCase{"HugeWidth", 21, 0x7f},
                      BadBmpCase{"Truncated", 60, -1}, BadBmpCase{"HeaderOnly", 20, -1}),
    [](const ::testing::TestParamInfo<BadBmpCase>& p) { return std::string(p.param.name); });

// Quality 100 still rounds colours a little; a frame of smooth areas comes back within a few steps.
constexpr int kJpegChannelTolerance = 6;

TEST(Jpeg, RoundTripAtFrameStoreQuality)
{
    // A smooth gradient, so every channel survives JPEG coding within the tolerance.
    FrameBitmap f = MakeFrame(40, 24);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 40; ++x)
            Put(f, x, y, {100 + x, 50 + y, 200 - x});
    const Result<FrameBitmap> back = DecodeJpeg(EncodeJpeg(f, kFrameStoreJpegQuality), "x");
    ASSERT_TRUE(back.status.ok) << back.status.message;
    ASSERT_EQ(back.value.width, 40);
    ASSERT_EQ(back.value.height, 24);
    // This walks the raw bytes, so every channel of every pixel is held to kJpegChannelTolerance.
    for (std::size_t k = 0; k < f.pixels.size(); ++k)
        ASSERT_LE(std::abs(int{back.value.pixels[k]} - int{f.pixels[k]}), kJpegChannelTolerance)
            << k;
    // A lower quality must give a smaller file, so the quality argument has to reach the encoder.
    EXPECT_LT(EncodeJpeg(f, 10).size(), EncodeJpeg(f, 100).size());
}

TEST(Jpeg, DamagedDataFails)
{
    EXPECT_FALSE(DecodeJpeg("not a jpeg", "/f/1").status.ok);
    // Keeping 20 bytes leaves a stream that starts like a JPEG but breaks off, unlike the plain
    // text above.
    std::string cut = EncodeJpeg(MakeFrame(16, 16), 90).substr(0, 20);
    const Result<FrameBitmap> r = DecodeJpeg(cut, "/f/2");
    EXPECT_FALSE(r.status.ok);
    EXPECT_NE(r.status.message.find("/f/2"), std::string::npos);
}

// A frame whose header claims `width` x `height` pixels; the pixel data stays that of a small
// frame, since a side beyond the limit must be refused before the pixels are looked at.
std::string BmpClaiming(int32_t width, int32_t height)
{
    // The width goes to bytes 18 to 21 and the height to bytes 22 to 25, each as the little-endian
    // bytes of its uint32_t form.
    std::string bytes = EncodeBmp(TwoByTwo());
    for (int k = 0; k < 4; ++k) {
        bytes[18 + k] = static_cast<char>((static_cast<uint32_t>(width) >> (8 * k)) & 0xff);
        bytes[22 + k] = static_cast<char>((static_cast<uint32_t>(height) >> (8 * k)) & 0xff);
    }
    return bytes;
}

std::string JpegClaiming(int width, int height)
{
    std::string bytes = EncodeJpeg(MakeFrame(16, 16), 90);
    // This relies on EncodeJpeg writing a baseline start-of-frame marker. In its segment the
    // height sits big-endian at bytes 5 and 6 after the marker and the width at bytes 7 and 8.
    const std::size_t sof = bytes.find("\xff\xc0");
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height & 0xff);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width & 0xff);
    return bytes;
}

TEST(FrameFiles, ASideBeyondTheRawScanLimitIsRefusedBeforeDecoding)
{
    // Frames of up to 16384 pixels a side were taken; the compile then wrote a raw scan no
    // reader opens, and a JPEG of a few hundred bytes could ask for gigabytes.
    EXPECT_EQ(scanner::kMaxFrameSide, common::kMaxFrameSide);
    // 8193 on one side alone must be refused either way round, and so must 16384 on both.
    for (const auto& [width, height] :
         {std::pair{8193, 16}, std::pair{16, 8193}, std::pair{16384, 16384}}) {
        const Result<FrameBitmap> jpeg = DecodeJpeg(JpegClaiming(width, height), "/f/big");
        EXPECT_FALSE(jpeg.status.ok) << width << " x " << height;
        EXPECT_NE(jpeg.status.message.find("/f/big"), std::string::npos) << jpeg.status.message;
        const Result<FrameBitmap> bmp = DecodeBmp(BmpClaiming(width, height), "/f/big");
        EXPECT_FALSE(bmp.status.ok) << width << " x " << height;
        // For BMP only the phrase out of range is required, while for JPEG the file name is.
        EXPECT_NE(bmp.status.message.find("out of range"), std::string::npos) << bmp.status.message;
    }
}

// The scanner's own wording of each failure of a frame file, in full.
TEST(FrameFiles, EachFailureGivesTheScannersMessage)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    WriteFileBytes(dir / "text", "not a jpeg");
    // Each result is computed while the array is built, so all five calls run before any check.
    const struct {
        const char* label;
        Result<FrameBitmap> result;
        std::string message;
    } cases[] = {
        {"no JPEG", DecodeJpeg("not a jpeg", "/f/1"),
         "Cannot decode the JPEG frame /f/1: Not a JPEG file: starts with 0x6e 0x6f."},
        {"too wide", DecodeJpeg(JpegClaiming(8193, 16), "/f/big"),
         "Cannot decode the JPEG frame /f/big: image size 8193x16 is out of range."},
        {"file of text", LoadFrameFile(dir / "text"),
         "Cannot decode the JPEG frame " + (dir / "text").string() +
             ": Not a JPEG file: starts with 0x6e 0x6f."},
        {"missing", LoadFrameFile(dir / "2"),
         "Cannot read " + (dir / "2").string() + ": No such file or directory."},
        {"folder", LoadFrameFile(dir / "folder"),
         "Cannot read " + (dir / "folder").string() + ": Is a directory."},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result.status.ok) << c.label;
        // Messages are compared in full, so any change of wording, punctuation or the listing of
        // the first bytes fails here.
        EXPECT_EQ(c.result.status.message, c.message) << c.label;
        // Each failed result here carries an empty bitmap rather than part of an image.
        EXPECT_TRUE(c.result.value.Empty()) << c.label;
    }
}

TEST(LoadFrameFile, ReadsEitherKindByItsFirstBytes)
{
    TempDir dir;
    const FrameBitmap f = TwoByTwo();
    // The files have no extension, so LoadFrameFile must tell BMP from JPEG by content alone.
    ASSERT_TRUE(SaveBmpFile(f, dir / "0").ok);
    ASSERT_TRUE(SaveJpegFile(MakeFrame(8, 6), dir / "1", kDefaultJpegQuality).ok);
    const Result<FrameBitmap> bmp = LoadFrameFile(dir / "0");
    ASSERT_TRUE(bmp.status.ok);
    EXPECT_EQ(bmp.value.pixels, f.pixels);
    const Result<FrameBitmap> jpeg = LoadFrameFile(dir / "1");
    ASSERT_TRUE(jpeg.status.ok);
    EXPECT_EQ(jpeg.value.width, 8);
    const Result<FrameBitmap> missing = LoadFrameFile(dir / "2");
    EXPECT_FALSE(missing.status.ok);
    EXPECT_NE(missing.status.message.find((dir / "2").string()), std::string::npos);
    // Saving into a folder that does not exist must fail, and afterwards no temporary file may
    // remain in dir from this save or the ones before it.
    EXPECT_FALSE(SaveBmpFile(f, dir / "no" / "3").ok);
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

} // namespace
