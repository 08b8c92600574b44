/*
 * Checks that LoadModelFile and ParseModelText turn the unpacked model text written by the
 * exporter into the header, settings, soften history, point grid, texture header and colour map of
 * a ResourceStore. LoadShown and LoadText write a text into a temporary directory, read it, and
 * pass any refusal through ShowBox into a RecordingMessageSink, so each test can check the
 * outcome, the store and the boxes shown. A parameterised table feeds damaged variants of the
 * small sample text; each must be refused with one error box naming the reason, and the store must
 * keep its earlier model. A large exported model checks that the multi-threaded reader gives the
 * expected grid and words damage found deep inside the text in the same way.
 */
#include "builder/core/ModelFileParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/core/clsExportDispatcherPM.h"
#include "builder/core/ioFilePakagingPM.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"
#include "common/NumberFormat.h"
#include "tests/support/ModelFileSamples.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

// The model text is read through LoadModelFile, the routine the builder calls, so the tests also
// see what reaches the store and the message boxes; the texts come from the model file writer.

namespace {

namespace fs = std::filesystem;

// Reads `file` into `store`; the box of a refused file goes to `messages`, as the builder shows
// it, so the tests see its text and icon.
ModelFileLoad LoadShown(ResourceStore& store, const fs::path& file, RecordingMessageSink& messages)
{
    ModelFileReading reading = LoadModelFile(store, file);
    // The refusal is ok exactly when the load did not fail, so both LoadedGrid and
    // AcceptedWithoutGrid carry an ok refusal.
    EXPECT_EQ(reading.refusal.ok(), reading.load != ModelFileLoad::Failed);
    (void)ShowBox(messages, reading.refusal);
    return reading.load;
}

// Writes `text` as the unpacked model text "tf" and reads it into `store`.
ModelFileLoad LoadText(const TempDir& dir, const std::string& text, ResourceStore& store,
                       RecordingMessageSink& messages)
{
    // Every call overwrites the same "tf" file, so one directory can be reused for several texts,
    // as the large-model test does.
    WriteFileBytes(dir / "tf", text);
    return LoadShown(store, dir / "tf", messages);
}

TEST(LoadModelFile, ReadsBackEverythingTheWriterWrote)
{
    TempDir dir;
    ResourceStore store;
    // Rows from 2 on are checked below to hold kNothing, which shows that the load replaces the
    // history rather than merging it into the earlier rows.
    store.SoftenHistory[5] = {1, 1, 1, 1, 1}; // a row of an earlier model must not survive
    RecordingMessageSink messages;
    ASSERT_EQ(LoadText(dir, kSmallModelText, store, messages), ModelFileLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());
    const ScanHeader& h = store.header;
    EXPECT_EQ(h.ModelFormatVersion, 10);
    EXPECT_EQ(h.ScanType, 2);
    EXPECT_EQ(h.ImageHeight, 30);
    EXPECT_EQ(h.ImageWidth, 20);
    EXPECT_EQ(h.HeaderReserved, 3);
    EXPECT_EQ(h.CameraAngle, 30);
    EXPECT_EQ(h.CenterMark, 10);
    EXPECT_EQ(h.FrameCount, 6);
    EXPECT_EQ(h.PointCount, 4);
    EXPECT_EQ(h.HeaderExtra, 9);
    EXPECT_EQ(h.RowCount, 30);
    EXPECT_EQ(h.SourceName, " USB Camera 2");
    EXPECT_EQ(store.settings.DistanceScale, 1.0);
    EXPECT_EQ(store.settings.DistanceUnit, 2);
    const ColorEntity surface = store.settings.ColorSettings.Surface;
    // Colour bytes are stored as fractions: the red byte 48 becomes 48/255, about 0.188, and the
    // level byte 12 becomes 12/127.
    EXPECT_DOUBLE_EQ(surface.Red, 48 / 255.0);
    EXPECT_DOUBLE_EQ(surface.Level, 12 / 127.0);
    EXPECT_DOUBLE_EQ(surface.Alpha, 1.0);
    const SoftenStep row0 = store.SoftenHistory[0];
    const SoftenStep row1 = store.SoftenHistory[1];
    EXPECT_EQ(row0.VerticalHigh, 1);
    EXPECT_EQ(row1.VerticalLow, 1);
    EXPECT_EQ(row1.HorizontalLow, -1);
    for (std::size_t k = 2; k < store.SoftenHistory.size(); ++k) {
        EXPECT_EQ(store.SoftenHistory[k].HorizontalLow, kNothing) << "row " << k;
    }
    ASSERT_TRUE(store.PointGridAllocated);
    int present = 0;
    // The grid has 6 frames × 30 rows, which is 180 cells, and the text holds four points, so
    // exactly four cells may differ from kNothingValue.
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t r = 0; r < 30; ++r)
            present += store.grid.At(f, r).X != kNothingValue;
    EXPECT_EQ(present, 4);
    const ScanPoint p = store.grid.At(5, 17);
    EXPECT_EQ(p.X, 12.5);
    EXPECT_EQ(p.Z, -3.25);
    EXPECT_EQ(p.Keep, 0);
    const ScanPoint q = store.grid.At(0, 3);
    // Values written with eight significant digits, including exponent forms, read back as exactly
    // these doubles.
    EXPECT_EQ(q.X, 1.5e-5);
    EXPECT_EQ(q.Z, -1.2345679e8);
    EXPECT_EQ(q.Keep, 1);
    // A point line carries no Initial value, so that field keeps the empty marker.
    EXPECT_EQ(q.Initial, kNothingValue);

    // The text held two history rows of five numbers each before the -10000 mark, and the length
    // seen after this call is that 2.
    AverageNormalsWithHistory(store);
    EXPECT_EQ(store.SoftenHistoryLength, 2);
}

TEST(LoadModelFile, FillsTheColourMapAndLeavesTheExtraColumnAndRowRed)
{
    TempDir dir;
    ResourceStore saved = SmallModel();
    // The text comes from the real exporter and unpacker, so the test follows the full round trip
    // with a 1024×512 texture taken from a 2048-wide buffer.
    MakeTextured(saved, 1024, 512);
    const std::vector<uint8_t> buffer = PatternTexture(2048);
    ExportRun run;
    ASSERT_TRUE(ExportFile(dir / "model.kmf", ExportJob{saved, {buffer.data(), 2048, 2048}, true},
                           run.context)
                    .ok);
    ASSERT_TRUE(UnpackFile(dir / "model.kmf", dir / "tf").ok);
    ResourceStore store;
    RecordingMessageSink messages;
    ASSERT_EQ(LoadShown(store, dir / "tf", messages), ModelFileLoad::LoadedGrid);
    EXPECT_EQ(store.texture.TexturePresent, 1);
    EXPECT_EQ(store.texture.TextureWidth, 1024);
    EXPECT_EQ(store.texture.TextureHeight, 512);
    EXPECT_EQ(store.texture.TextureShift, -12);
    EXPECT_EQ(store.texture.TextureMode, 2);
    EXPECT_NEAR(store.texture.TextureRadiusFactor, saved.texture.TextureRadiusFactor, 1e-12);
    // The colour map is one texel wider and taller than the texture, so 1024×512 gives 1025×513;
    // the extra column x=1024 and row y=512 stay pure red.
    ASSERT_EQ(store.colorMap.width, 1025);
    ASSERT_EQ(store.colorMap.height, 513);
    const ColorTexel inside = store.colorMap.At(5, 3);
    EXPECT_EQ(inside.R, 5);
    EXPECT_EQ(inside.G, 3);
    EXPECT_EQ(inside.B, 44);
    const ColorTexel last = store.colorMap.At(1023, 511);
    EXPECT_EQ(last.R, 255);
    EXPECT_EQ(last.B, 246);
    for (const ColorTexel extra : {store.colorMap.At(1024, 0), store.colorMap.At(0, 512)}) {
        EXPECT_EQ(extra.R, 255);
        EXPECT_EQ(extra.G, 0);
        EXPECT_EQ(extra.B, 0);
    }
}

TEST(LoadModelFile, FewerPixelLinesThanTheTextureLeaveTheRestRed)
{
    TempDir dir;
    ResourceStore store;
    RecordingMessageSink messages;
    // The first four characters of "-1\r\n-1 -1" are the texture-absent mark; they are replaced by
    // a 2×2 texture header. The three appended pixel lines then fill (0,0), (1,0) and (0,1), row
    // by row, so (1,1) stays red.
    const std::string text = std::string(kSmallModelText)
                                 .replace(std::string(kSmallModelText).find("-1\r\n-1 -1"), 4,
                                          "1  1.0E+0000 2 2 2048 0 0 0\r\n 1\r\n");
    ASSERT_EQ(LoadText(dir, text + "1 2 3\r\n4 5 6\r\n7 8 9", store, messages),
              ModelFileLoad::LoadedGrid);
    const ColorTexel third = store.colorMap.At(0, 1);
    EXPECT_EQ(third.R, 7);
    const ColorTexel missing = store.colorMap.At(1, 1);
    EXPECT_EQ(missing.R, 255);
    EXPECT_EQ(missing.G, 0);
}

TEST(LoadModelFile, TypesThatAreNotBuiltChangeOnlyTheFirstLineValues)
{
    TempDir dir;
    ResourceStore store = SmallModel();
    RecordingMessageSink messages;
    // Type 4 is accepted without a grid: only version 11 and type 4 from the first line are
    // stored, FrameCount keeps the fixture's 6, and "anything" is never parsed.
    EXPECT_EQ(LoadText(dir, "11 4 1 1\r\nanything\r\n", store, messages),
              ModelFileLoad::AcceptedWithoutGrid);
    EXPECT_EQ(store.header.ModelFormatVersion, 11);
    EXPECT_EQ(store.header.ScanType, 4);
    EXPECT_EQ(store.header.FrameCount, 6);
    EXPECT_TRUE(messages.entries.empty());
}

TEST(LoadModelFile, AnUnknownTypeShowsTheVersionBoxAndChangesNothing)
{
    TempDir dir;
    ResourceStore store = SmallModel();
    RecordingMessageSink messages;
    std::string text = kSmallModelText;
    // Index 3 of the sample's first line "10 2 1 1" is the type digit; changing it to 7 gives a
    // type the reader refuses with a warning rather than an error.
    text[3] = '7';
    EXPECT_EQ(LoadText(dir, text, store, messages), ModelFileLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "KMF File Version Not Supported");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
    EXPECT_EQ(store.header.ScanType, 2);
    // A refused file leaves the fixture's format version of 0 in place.
    EXPECT_EQ(store.header.ModelFormatVersion, 0);
}

// One row of the refusal table: the damaged text and a fragment that must appear in the error
// box's text.
struct RefusedCase {
    const char* what;
    std::string text;
    const char* reasonPart; // in the box after "Opening of KMF file Failed"; "" for none
};

// The small model's text with `from` replaced by `to` (the first occurrence).
std::string SmallModelWith(const std::string& from, const std::string& to)
{
    std::string text = kSmallModelText;
    const std::size_t at = text.find(from);
    // The check reports a sample that no longer contains `from`; replace at npos would throw
    // std::out_of_range.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

std::string ManyHistoryRows(int rows)
{
    std::string history;
    for (int k = 0; k < rows; ++k)
        history += "1 -1 -1 -1 -1 ";
    // Each added row is five numbers, and the replaced span is the sample's two rows plus the
    // -10000 mark, so 129 rows pass the 128-row limit by one.
    return SmallModelWith("1 -1 -1 1 -1 -1 1 -1 -1 -1 -10000", history + "-10000");
}

class LoadModelFileRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LoadModelFileRefuses, AndTheOpenModelStaysAsItWas)
{
    const RefusedCase& c = GetParam();
    TempDir dir;
    ResourceStore store = SmallModel();
    // A marker value in one cell shows afterwards whether a refused load replaced or cleared the
    // grid.
    store.grid.At(1, 1).X = 42;
    RecordingMessageSink messages;
    EXPECT_EQ(LoadText(dir, c.text, store, messages), ModelFileLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    EXPECT_EQ(messages.entries[0].text.rfind("Opening of KMF file Failed", 0), 0u)
        << messages.entries[0].text;
    EXPECT_NE(messages.entries[0].text.find(c.reasonPart), std::string::npos)
        << messages.entries[0].text;
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    const double kept = store.grid.At(1, 1).X;
    EXPECT_EQ(kept, 42);
    EXPECT_EQ(store.header.FrameCount, 6);
    EXPECT_EQ(store.header.SourceName, " USB Camera 2");
    EXPECT_EQ(store.header.ModelFormatVersion, 0);
    // The fixture's history must survive the refusal as well as its grid and header.
    EXPECT_EQ(store.SoftenHistory[2].VerticalLow, 1);
}

// Worked limits: frame 6 or -1 lies outside 0..5 for six frames, row 30 lies outside 0..29, 2001
// frames exceed a grid, 181 points exceed the 180 cells, width 2049 exceeds 2048, 256 exceeds a
// byte, and two pixel lines exceed a 1×1 texture.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadModelFileRefuses,
    ::testing::Values(
        RefusedCase{"empty text", "", "ends before"},
        RefusedCase{"frame beyond the frames", SmallModelWith("12.5 17 -3.25 5", "12.5 17 -3.25 6"),
                    "frame 6"},
        RefusedCase{"negative frame", SmallModelWith("12.5 17 -3.25 5", "12.5 17 -3.25 -1"),
                    "frame -1"},
        RefusedCase{"row beyond the rows", SmallModelWith("12.5 17 ", "12.5 30 "), "row 30"},
        RefusedCase{"129 history rows", ManyHistoryRows(129), "more than 128"},
        RefusedCase{"ends inside the history",
                    "10 2 1 1\r\n30 20 3 30 10\r\n6 4 9\r\n 1 2\r\n"
                    "48 168 48 255 12 0\r\n1 -1 -1 1 -1 ",
                    "soften history"},
        RefusedCase{
            "ends before the points' end mark",
            std::string(kSmallModelText).substr(0, std::string(kSmallModelText).find("-15000")),
            "-15000"},
        RefusedCase{
            "ends inside a point line",
            std::string(kSmallModelText).substr(0, std::string(kSmallModelText).find(" 5 -1")),
            "point line"},
        RefusedCase{"no frames", SmallModelWith("6 4 9", "0 4 9"), "FrameCount"},
        RefusedCase{"more frames than a grid holds", SmallModelWith("6 4 9", "2001 4 9"),
                    "FrameCount"},
        RefusedCase{"image side zero", SmallModelWith("30 20 3", "30 0 3"), "ImageWidth"},
        RefusedCase{"more points than cells", SmallModelWith("6 4 9", "6 181 9"), "PointCount"},
        RefusedCase{"texture wider than 2048",
                    SmallModelWith("-1\r\n-1 -1", "1  1.0E+0000 2049 2 2048 0 0 0\r\n 1\r\n-1 -1"),
                    "TextureWidth"},
        RefusedCase{"texture without rows",
                    SmallModelWith("-1\r\n-1 -1", "1  1.0E+0000 2 0 2048 0 0 0\r\n 1\r\n-1 -1"),
                    "TextureHeight"},
        RefusedCase{"colour value beyond a byte",
                    SmallModelWith("-1\r\n-1 -1", "1  1.0E+0000 1 1 2048 0 0 0\r\n 1\r\n-1 -1") +
                        "1 256 3\r\n",
                    "256"},
        RefusedCase{"more pixel lines than the texture",
                    SmallModelWith("-1\r\n-1 -1", "1  1.0E+0000 1 1 2048 0 0 0\r\n 1\r\n-1 -1") +
                        "1 2 3\r\n4 5 6\r\n",
                    "more pixel lines"},
        RefusedCase{"text where a number belongs", SmallModelWith("12.5 17", "12.5 x17"), "x17"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) {
        // GoogleTest names may only hold letters, digits and underscores, so the row index is used
        // instead of the descriptive `what` text.
        return "Case" + std::to_string(param.index);
    });

TEST(LoadModelFile, ALargeTextReadOnAllCoresGivesWhatOneThreadGives)
{
    // Over a megabyte of point lines, so the reader splits them over its threads; damage deep
    // inside must still be found and worded as the one-thread reader words it.
    TempDir dir;
    const ResourceStore saved = LargeModel();
    ExportRun run;
    ASSERT_TRUE(ExportFile(dir / "large.kmf", ExportJob{saved, {}, false}, run.context).ok);
    const std::string text = UnpackedText(dir / "large.kmf");
    // 2u << 20 is 2 MiB, well over the megabyte at which the reader splits the point lines over
    // its threads.
    ASSERT_GT(text.size(), 2u << 20);

    ResourceStore store;
    RecordingMessageSink messages;
    // Text after the -15000 end mark is ignored, so the load still succeeds.
    ASSERT_EQ(
        LoadText(dir, text + "trailing text after the end mark is not read\r\n", store, messages),
        ModelFileLoad::LoadedGrid);
    for (int32_t f = 0; f < saved.header.FrameCount; ++f)
        for (int32_t r = 0; r < saved.header.RowCount; ++r) {
            const ScanPoint a = saved.grid.At(f, r);
            const ScanPoint b = store.grid.At(f, r);
            // The writer stores eight significant digits, so the expected value is the saved
            // double formatted by FormatGeneral8 and parsed back, not the saved double itself.
            ASSERT_EQ(b.X, a.X == kNothingValue ? kNothingValue : std::stod(FormatGeneral8(a.X)))
                << f << "," << r;
            if (a.X != kNothingValue) {
                ASSERT_EQ(b.Z, std::stod(FormatGeneral8(a.Z))) << f << "," << r;
                ASSERT_EQ(b.Keep, a.Keep) << f << "," << r;
            }
        }

    struct Damage {
        const char* what;
        std::string text;
        const char* reasonPart;
    };
    // middle is the start of the first full line after the text's halfway point, and lineEnd is
    // where its "\r\n" begins, which the splices below keep.
    const std::size_t middle = text.find("\r\n", text.size() / 2) + 2;
    const std::size_t lineEnd = text.find("\r\n", middle);
    // Collects the first four space-separated fields of that middle line: x, row, z and frame, in
    // the order the small sample's point lines use.
    const std::vector<std::string> fields = [&] {
        std::vector<std::string> f;
        std::size_t at = middle;
        for (int k = 0; k < 4; ++k) {
            const std::size_t blank = text.find(' ', at);
            f.push_back(text.substr(at, blank - at));
            at = blank + 1;
        }
        return f;
    }();
    const Damage damages[] = {
        {"a frame outside the grid in the middle",
         text.substr(0, middle) + fields[0] + " " + fields[1] + " " + fields[2] + " 300 1" +
             text.substr(lineEnd),
         "frame 300"},
        {"a short line in the middle",
         // the line's missing fields are taken from the next line, whose x is no frame
         text.substr(0, middle) + fields[0] + " " + fields[1] + text.substr(lineEnd),
         "Invalid integer"},
        {"no end mark", text.substr(0, text.find("-15000")), "-15000"},
        {"a value beyond the limit in the middle",
         text.substr(0, middle) + "2E9 " + fields[1] + " " + fields[2] + " " + fields[3] + " 1" +
             text.substr(lineEnd),
         "gives the value 2000000000; it must lie between -1000000000 and 1000000000."},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        RecordingMessageSink refused;
        // Each damaged text is read into a fresh store, which must still have no grid allocated
        // after the refusal.
        ResourceStore untouched;
        EXPECT_EQ(LoadText(dir, d.text, untouched, refused), ModelFileLoad::Failed);
        ASSERT_EQ(refused.entries.size(), 1u);
        EXPECT_NE(refused.entries[0].text.find(d.reasonPart), std::string::npos)
            << refused.entries[0].text;
        EXPECT_FALSE(untouched.PointGridAllocated);
    }
}

TEST(LoadModelFile, AFileThatCannotBeReadShowsTheOpenBox)
{
    TempDir dir;
    ResourceStore store;
    RecordingMessageSink messages;
    EXPECT_EQ(LoadShown(store, dir / "missing", messages), ModelFileLoad::Failed);
    // An unreadable file gives the bare header text with no reason appended.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Opening of KMF file Failed"});
    EXPECT_FALSE(store.PointGridAllocated);
}

// The parser itself, without a store: the values the file does not hold come from the header
// it is given, and a refused text leaves nothing behind.
TEST(ParseModelText, KeepsTheGivenValuesTheTextDoesNotHold)
{
    ScanHeader given;
    // AngleStep and TextureFileName are not in the text, so the parser must carry them over from
    // the values it is given.
    given.AngleStep = 2.5;
    TextureHeader texture;
    texture.TextureFileName = "kept.bmp";
    const Result<ModelFileContents> model = ParseModelText(kSmallModelText, "tf", given, texture);
    ASSERT_TRUE(model.status.ok) << model.status.message;
    EXPECT_EQ(model.value.header.AngleStep, 2.5);
    EXPECT_EQ(model.value.header.FrameCount, 6);
    EXPECT_EQ(model.value.texture.TextureFileName, "kept.bmp");
    // The sample has no texture, so no texels are produced.
    EXPECT_TRUE(model.value.colorMap.texels.empty());
    const double x = model.value.grid.At(5, 17).X;
    EXPECT_EQ(x, 12.5);
}

TEST(ParseModelText, ARefusedTextGivesTheReasonAndNoGrid)
{
    const std::string text =
        std::string(kSmallModelText)
            .replace(std::string(kSmallModelText).find("12.5 17"), 7, "12.5 x17");
    const Result<ModelFileContents> model = ParseModelText(text, "tf", {}, {});
    EXPECT_FALSE(model.status.ok);
    EXPECT_EQ(model.status.message, "Invalid integer \"x17\" on line 12 of tf.");
    // A refused parse returns an empty grid alongside the reason.
    EXPECT_TRUE(model.value.grid.points.empty());
}

} // namespace
