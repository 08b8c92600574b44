/*
 * Tests the packing of model text into one zlib stream and its unpacking. PackText and
 * DeflateZlibStream cut the text into blocks of kPackBlockBytes and pack them on a chosen number
 * of threads; the result must be the same bytes for any thread count and must read back through
 * zlib's uncompress, Python's zlib and InflateZlibStream. InflateZlibStream must refuse cut,
 * damaged, trailing or oversized streams and leave its output empty. PackFile and UnpackFile must
 * leave no temporary files, and a failed unpack must leave no older text behind. ParallelDeflater
 * must give the same bytes when the text is published piece by piece while it is packed.
 */
#include "builder/core/ioFilePakagingPM.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

namespace fs = std::filesystem;

// Text that looks like a model file's point lines but never repeats exactly, so no block packs
// to nothing and every block boundary falls inside varied text.
std::string PointLikeText(std::size_t bytes)
{
    std::string text;
    // A fixed nonzero seed makes the text the same on every run, and a xorshift step never turns a
    // nonzero state into zero.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    while (text.size() < bytes) {
        // One xorshift step; the fields of each line below take different bits of the state, so
        // the numbers on a line vary independently.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Each line ends in CR LF, like the point lines of a model file.
        text += std::to_string(state % 100000) + "." + std::to_string(state % 997) + " " +
                std::to_string((state >> 20) % 1280) + " -" + std::to_string((state >> 30) % 4096) +
                " " + std::to_string((state >> 40) % 800) + " 1\r\n";
    }
    // Cutting to exactly `bytes` may end the text in the middle of a line, so the block-boundary
    // sizes in the table are met to the byte.
    text.resize(bytes);
    return text;
}

// What zlib's own one-call decompressor makes of `packed`, so the stream is checked by the
// library every reader uses, not only by our inflate loop.
std::string ZlibUncompress(const std::string& packed, std::size_t size)
{
    // One spare byte: a stream that unpacks to `size` + 1 bytes still gives Z_OK and then fails
    // the text comparison, a longer one fails with Z_BUF_ERROR, and empty text still gets a buffer
    // of nonzero length.
    std::string out(size + 1, '\0');
    // uncompress reads this as the buffer's capacity and writes back the number of bytes it
    // decoded.
    uLongf length = static_cast<uLongf>(out.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                  reinterpret_cast<const Bytef*>(packed.data()),
                                  static_cast<uLong>(packed.size()));
    EXPECT_EQ(result, Z_OK);
    out.resize(length);
    return out;
}

// zlib stores its Adler-32 trailer most significant byte first; for the bytes 00 00 01 02 this
// returns 258.
uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

struct SizeCase {
    const char* what;
    std::size_t bytes;
};

class PackTextSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PackTextSizes, IsOneZlibStreamThatZlibReadsBack)
{
    const SizeCase c = GetParam();
    const std::string text = PointLikeText(c.bytes);
    const Result<std::string> one = PackText(text, 1);
    ASSERT_TRUE(one.status.ok) << one.status.message;
    const Result<std::string> eight = PackText(text, 8);
    ASSERT_TRUE(eight.status.ok) << eight.status.message;
    // The one-thread and eight-thread packings are compared first, so every check below holds for
    // both.
    EXPECT_TRUE(one.value == eight.value) << "the bytes depend on the thread count";

    // Two header bytes and a four-byte trailer are the least a zlib stream can have, even for
    // empty text.
    ASSERT_GE(one.value.size(), 6u);
    // 0x78 marks deflate with a 32 KiB window.
    EXPECT_EQ(static_cast<unsigned char>(one.value[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(one.value[1]), 0xDA); // level 9 flags
    // adler32 with a null buffer gives the checksum's starting value, which is then run over the
    // whole text.
    const uLong adler = adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()),
                                static_cast<uInt>(text.size()));
    EXPECT_EQ(BigEndian32(one.value, one.value.size() - 4), adler);
    EXPECT_TRUE(ZlibUncompress(one.value, text.size()) == text);

    std::string back;
    // A cap exactly equal to the text's size must still be accepted.
    const Status inflated = InflateZlibStream(one.value, text.size(), "packed", back);
    EXPECT_TRUE(inflated.ok) << inflated.message;
    EXPECT_TRUE(back == text);
}

// The sizes sit around block boundaries: nothing, less than a block, exactly one block, one block
// and a one-byte second block, and a short last block behind nine full ones.
INSTANTIATE_TEST_SUITE_P(Table, PackTextSizes,
                         ::testing::Values(SizeCase{"empty", 0}, SizeCase{"one byte", 1},
                                           SizeCase{"exactly one block", kPackBlockBytes},
                                           SizeCase{"one block and a byte", kPackBlockBytes + 1},
                                           SizeCase{"many blocks, the last one short",
                                                    9 * kPackBlockBytes + 12345}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) {
                             // Names come from the index because the `what` texts hold spaces,
                             // which test names do not allow.
                             return "Case" + std::to_string(param.index);
                         });

TEST(PackText, StaysWithinATenthOfAPercentOfOnePieceCompression)
{
    // Priming every block with the text before it keeps the ratio of one-piece compression.
    const std::string text = PointLikeText(6 * kPackBlockBytes);
    const Result<std::string> packed = PackText(text, 4);
    ASSERT_TRUE(packed.status.ok);
    // compressBound gives room for the worst case, so compress2 cannot run out of space.
    std::string whole(compressBound(static_cast<uLong>(text.size())), '\0');
    uLongf length = static_cast<uLongf>(whole.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(whole.data()), &length,
                        reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), 9),
              Z_OK);
    // The single-call level-9 stream is the yardstick; the packed stream may be at most 0.1%
    // longer.
    EXPECT_LE(static_cast<double>(packed.value.size()), length * 1.001);
}

TEST(PackText, PythonsZlibReadsTheStreamWhenPythonIsThere)
{
    TempDir dir;
    const std::string text = PointLikeText(3 * kPackBlockBytes + 77);
    const Result<std::string> packed = PackText(text, 3);
    ASSERT_TRUE(packed.status.ok);
    WriteFileBytes(dir / "model.kmf", packed.value);
    const ToolResult run = RunTool(
        {"python3", "-c",
         "import sys, zlib; d = zlib.decompress(open(sys.argv[1], 'rb').read()); print(len(d))",
         (dir / "model.kmf").string()});
    // A tool that could not be started skips the test rather than failing it.
    if (!run.started)
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The script prints only the decoded length, so the number is read with an empty label.
    EXPECT_EQ(NumberAfterLabel(run.output, ""), static_cast<long>(text.size())) << run.output;
}

TEST(DeflateZlibStream, StopsWhenTheSinkSaysSo)
{
    const std::string text = PointLikeText(5 * kPackBlockBytes);
    int pieces = 0;
    const Status status =
        DeflateZlibStream(text, 2, [&](std::string_view, std::size_t done, std::size_t total) {
            EXPECT_LE(done, total);
            // The sink returns true twice and false on its third call, so exactly three pieces
            // arrive before the cancel.
            return ++pieces < 3;
        });
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("cancelled"), std::string::npos) << status.message;
    EXPECT_EQ(pieces, 3);
}

struct DamageCase {
    const char* what;
    std::string (*damage)(std::string packed);
    std::size_t maxBytes; // 0: the text's own size
    const char* messagePart;
};

class InflateRefuses : public ::testing::TestWithParam<DamageCase> {};

TEST_P(InflateRefuses, DamagedOrOversizedStreams)
{
    const DamageCase c = GetParam();
    const std::string text = PointLikeText(2 * kPackBlockBytes + 100);
    const Result<std::string> packed = PackText(text, 2);
    ASSERT_TRUE(packed.status.ok);
    // Prefilled so that the check below proves a failed inflate clears the output rather than only
    // leaving it untouched.
    std::string back = "left over";
    const Status status = InflateZlibStream(
        c.damage(packed.value), c.maxBytes == 0 ? text.size() : c.maxBytes, "model.kmf", back);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find(c.messagePart), std::string::npos) << status.message;
    EXPECT_NE(status.message.find("model.kmf"), std::string::npos) << status.message;
    EXPECT_TRUE(back.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, InflateRefuses,
    ::testing::Values(DamageCase{"cut in the middle",
                                 [](std::string p) { return p.substr(0, p.size() / 2); }, 0,
                                 "ends before"},
                      DamageCase{"checksum wrong",
                                 [](std::string p) {
                                     // Flipping the lowest bit of the last byte spoils only the
                                     // Adler-32 trailer, so the deflate data still decodes and the
                                     // checksum test has to catch it.
                                     p.back() = static_cast<char>(p.back() ^ 1);
                                     return p;
                                 },
                                 0, "damaged"},
                      DamageCase{"not zlib at all",
                                 [](std::string) { return std::string("10 2 1 1\r\n"); }, 0,
                                 "damaged"},
                      DamageCase{"bytes after the stream", [](std::string p) { return p + "x"; }, 0,
                                 "more bytes"},
                      DamageCase{"unpacks beyond the cap", [](std::string p) { return p; }, 1000,
                                 "more than 1000 bytes"}),
    [](const ::testing::TestParamInfo<DamageCase>& param) {
        return "Case" + std::to_string(param.index);
    });

TEST(InflateZlibStream, StopsAtTheCapWhileInflatingABomb)
{
    // 64 MiB of zeros pack to about 64 KiB; with a 1 MiB cap the buffer never grows past it.
    const std::string zeros(64u << 20, '\0');
    const Result<std::string> packed = PackText(zeros, 8);
    ASSERT_TRUE(packed.status.ok);
    // The packed bomb has to be smaller than the cap, so the refusal can only come from the size
    // it unpacks to.
    ASSERT_LT(packed.value.size(), 1u << 20);
    std::string back;
    const Status status = InflateZlibStream(packed.value, 1u << 20, "bomb.kmf", back);
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(back.empty());
    // The library's own cap for model text must not fall below this product.
    EXPECT_GE(kMaxModelTextBytes, std::size_t{2000} * 8192 * 46);
}

TEST(PackFile, PacksInPlaceAndUnpackFileGivesTheTextBack)
{
    TempDir dir;
    const std::string text = PointLikeText(3 * kPackBlockBytes + 5);
    const fs::path model = dir / "model.kmf";
    WriteFileBytes(model, text);
    // Source and target are the same path, so packing has to read the whole file before it
    // replaces it.
    const Status packed = PackFile(model, model);
    ASSERT_TRUE(packed.ok) << packed.message;
    EXPECT_TRUE(ZlibUncompress(ReadFileBytes(model), text.size()) == text);

    const fs::path unpacked = dir / "tf";
    // Older content that the unpack has to replace completely.
    WriteFileBytes(unpacked, "an older text");
    const Status status = UnpackFile(model, unpacked);
    ASSERT_TRUE(status.ok) << status.message;
    EXPECT_TRUE(ReadFileBytes(unpacked) == text);
    // Any intermediate file used for either step must be gone afterwards.
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

TEST(PackFile, AMissingSourceLeavesTheTargetAsItWas)
{
    TempDir dir;
    WriteFileBytes(dir / "old.kmf", "old");
    EXPECT_FALSE(PackFile(dir / "missing.txt", dir / "old.kmf").ok);
    // A failed pack must not touch the existing target.
    EXPECT_EQ(ReadFileBytes(dir / "old.kmf"), "old");
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

TEST(PackFile, AnUnreadableSourceIsNamedWithTheReason)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"folder", "it is a folder"}, {"missing.txt", "No such file or directory"}};
    for (const auto& c : cases) {
        const std::string expected =
            "Cannot read " + (dir / c.name).string() + ": " + c.reason + ".";
        EXPECT_EQ(PackFile(dir / c.name, dir / "out.kmf").message, expected) << c.name;
        EXPECT_EQ(UnpackFile(dir / c.name, dir / "out.txt").message, expected) << c.name;
    }
}

TEST(UnpackFile, AFailedUnpackLeavesNoOlderText)
{
    struct Case {
        const char* what;
        // An empty string means no source file is written at all.
        std::string source; // bytes of the packed file; empty: no file
    };
    const Case cases[] = {{"source missing", ""}, {"source damaged", "not packed at all"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (!c.source.empty())
            WriteFileBytes(dir / "model.kmf", c.source);
        WriteFileBytes(dir / "tf", "the text of the model opened before");
        EXPECT_FALSE(UnpackFile(dir / "model.kmf", dir / "tf").ok);
        // On failure the older text is removed rather than kept, so it cannot be taken for the
        // model that failed to unpack.
        EXPECT_FALSE(fs::exists(dir / "tf"));
        EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
    }
}

} // namespace

namespace {

// A text packed while it is still being written gives the bytes of packing it whole, however
// the writing and the packing interleave, and the stream unpacks to the text.
TEST(ParallelDeflater, PackingWhileWritingGivesTheBytesOfPackingTheWholeText)
{
    const std::string whole = PointLikeText(5 * kPackBlockBytes + 12345);
    const Result<std::string> reference = PackText(whole, 1);
    ASSERT_TRUE(reference.status.ok);
    // Steps shorter than a block, one byte short of a block so each boundary falls inside a step,
    // and three blocks at once.
    for (const std::size_t step : {std::size_t{1000}, kPackBlockBytes - 1, 3 * kPackBlockBytes}) {
        std::string text;
        // The deflater keeps the pointer from text.data(); reserving the whole size up front keeps
        // every append from moving the buffer.
        text.reserve(whole.size());
        ParallelDeflater deflater(text.data(), 4);
        for (std::size_t done = 0; done < whole.size(); done += step) {
            // append clamps the count to what is left, so the last step is shorter than `step`.
            text.append(whole, done, step);
            // Publish tells the deflater how many bytes at the start of the buffer are final and
            // may be packed.
            deflater.Publish(text.size());
        }
        std::string packed;
        const Status finished =
            deflater.Finish(text.size(), [&](std::string_view piece, std::size_t, std::size_t) {
                packed.append(piece);
                return true;
            });
        ASSERT_TRUE(finished.ok) << finished.message;
        // The stream must match the one-thread packing of the whole text, however the publishing
        // was cut up.
        EXPECT_EQ(packed, reference.value) << "published in steps of " << step;
        std::string back;
        ASSERT_TRUE(InflateZlibStream(packed, whole.size(), "model.kmf", back).ok);
        EXPECT_EQ(back, whole);
    }
}

} // namespace
