#include "builder/core/clsNativeSaveModelPM.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/SyntheticScan.h"
#include "builder/core/clsExportDispatcherPM.h"
#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/gtSurfaceNormalsPM.h"
#include "builder/core/ioFilePakagingPM.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "builder/core/msrTriangulationPM.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The model file row of the dispatcher, as ModelFixtures' job checks expect a writer.
Status SaveKmf(const fs::path& fileName, const ResourceStore& store, ExportContext& context)
{
    return ExportFile(fileName, ExportJob{store, {}, false}, context);
}

const ModelWriter kKmfWriter{SaveKmf,
                             ".kmf",
                             "KMF File Saving Failed",
                             MessageIcon::Error,
                             {"Header ", "Vertices ", "Finalizing Data... ", kKmfSavedText}};

// The text inside a model file, read with zlib's one-call decompressor.
std::string UnpackedText(const fs::path& file)
{
    const std::string packed = ReadFileBytes(file);
    std::string text;
    const Status status = InflateZlibStream(packed, kMaxModelTextBytes, file.string(), text);
    EXPECT_TRUE(status.ok) << status.message;
    return text;
}

void SetPoint(ResourceStore& store, int32_t frame, int32_t row, double x, double z, uint8_t keep)
{
    ScanPoint& p = store.grid.At(frame, row);
    p.X = x;
    p.Z = z;
    p.Keep = keep;
}

// Six frames of 30 rows with four points, the surface colour and history of the examples the
// format is known by, and a source name kept with its leading blank.
ResourceStore SmallModel()
{
    ResourceStore store;
    ScanHeader& h = store.header;
    h.ScanType = 2;
    h.ImageHeight = 30;
    h.ImageWidth = 20;
    h.HeaderReserved = 3;
    h.CameraAngle = 30;
    h.CenterMark = 10;
    h.FrameCount = 6;
    h.PointCount = 4;
    h.HeaderExtra = 9;
    h.SourceName = " USB Camera 2";
    h.RowCount = 30;
    AllocPointGrid(store, h.RowCount);
    InitPointGrid(store, h.RowCount);
    SetPoint(store, 0, 0, 1, 2, 1);
    SetPoint(store, 0, 3, 1.5e-5, -123456789.0, 1);
    SetPoint(store, 2, 29, -0.0003, 7, 1);
    SetPoint(store, 5, 17, 12.5, -3.25, 0);
    store.settings.DistanceScale = 1;
    store.settings.DistanceUnit = 2;
    store.settings.ColorSettings.Surface = {48 / 255.0, 168 / 255.0, 48 / 255.0, 1, 24 / 255.0, 0};
    ClearSoftenHistory(store);
    store.SoftenHistory[0] = {1, -1, -1, 1, -1};
    store.SoftenHistory[2] = {-1, 1, -1, -1, -1};  // row 1 was emptied by an undo
    store.SoftenHistoryLength = 3;
    return store;
}

const char* const kSmallModelText =
    "10 2 1 1\r\n"
    "30 20 3 30 10\r\n"
    "6 4 9\r\n"
    " 1.00000000000000E+0000 2\r\n"
    "48 168 48 255 12 0\r\n"
    "1 -1 -1 1 -1 -1 1 -1 -1 -1 -10000\r\n"
    "-1\r\n"
    "-1 -1 USB Camera 2\r\n"
    "1 0 2 0 1\r\n"
    "1.5E-005 3 -1.2345679E008 0 1\r\n"
    "-0.0003 29 7 2 1\r\n"
    "12.5 17 -3.25 5 -1\r\n"
    "-15000\r\n";

// A texture buffer as the view holds it, every pixel's bytes made from its position.
std::vector<uint8_t> PatternTexture(int32_t size)
{
    std::vector<uint8_t> rgb(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                               static_cast<std::size_t>(x)) * 3];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x * 7 + y * 3);
        }
    return rgb;
}

void MakeTextured(ResourceStore& store, int32_t width, int32_t height)
{
    store.texture.TexturePresent = 1;
    store.texture.TextureRadiusFactor = width / (2 * 3.14159265358979);
    store.texture.TextureWidth = width;
    store.texture.TextureHeight = height;
    store.texture.TextureShift = -12;
    store.texture.TextureVerticalOffset = 4;
    store.texture.TextureReserved = 1;
    store.texture.TextureMode = 2;
}

// ----- the writer ----------------------------------------------------------------------------

TEST(SaveModelFile, WritesTheWholeTextOfASmallModel)
{
    TempDir dir;
    const std::string packed = ExportAndCheckJob(kKmfWriter, SmallModel(), dir / "model.kmf");
    EXPECT_EQ(UnpackedText(dir / "model.kmf"), kSmallModelText);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
}

struct HeaderCase {
    const char* what;
    void (*change)(ResourceStore&);
    int line;  // 0-based line of the text
    const char* expected;
};

class WriteModelHeaderLines : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WriteModelHeaderLines, Line)
{
    const HeaderCase c = GetParam();
    ResourceStore store = SmallModel();
    c.change(store);
    std::string text;
    WriteModelHeader(store, store.texture.TexturePresent == 1, text);
    const std::vector<std::string> lines = SplitCrLfLines(text);
    ASSERT_GT(lines.size(), static_cast<std::size_t>(c.line));
    EXPECT_EQ(lines[static_cast<std::size_t>(c.line)], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteModelHeaderLines,
    ::testing::Values(
        HeaderCase{"no history", [](ResourceStore& s) { ClearSoftenHistory(s); }, 5, "-10000"},
        HeaderCase{"negative scale in the scientific form",
                   [](ResourceStore& s) { s.settings.DistanceScale = -0.5; }, 3,
                   "-5.00000000000000E-0001 2"},
        HeaderCase{"colour halves go to the even neighbour",
                   [](ResourceStore& s) {
                       // 0.5/255 x 255 = 0.5 -> 0; 2.5/127 x 127 = 2.5 -> 2
                       s.settings.ColorSettings.Surface = {0.5 / 255, 1.5 / 255, 1, 0, 2.5 / 127, 1};
                   },
                   4, "0 2 255 0 2 255"},
        HeaderCase{"textured header line",
                   [](ResourceStore& s) {
                       MakeTextured(s, 1024, 512);
                       s.texture.TextureRadiusFactor = 162.97466172610083;
                   },
                   6, "1  1.62974661726101E+0002 1024 512 2048 -12 4 1"},
        HeaderCase{"texture mode after a blank",
                   [](ResourceStore& s) { MakeTextured(s, 4, 4); }, 7, " 2"},
        HeaderCase{"empty source name", [](ResourceStore& s) { s.header.SourceName.clear(); }, 7,
                   "-1 -1"},
        HeaderCase{"source name without its blank gets one",
                   [](ResourceStore& s) { s.header.SourceName = "Cam\r\nTwo"; }, 7,
                   "-1 -1 Cam  Two"}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) {
        return "Case" + std::to_string(param.index);
    });

TEST(SaveModelFile, TexturedModelWritesOneLinePerPixelRowByRow)
{
    TempDir dir;
    ResourceStore store = SmallModel();
    MakeTextured(store, 1024, 512);
    const std::vector<uint8_t> buffer = PatternTexture(kModelTextureBufferSize);
    ExportRun run(4);
    const Status saved = ExportFile(dir / "model.kmf",
                                    ExportJob{store, {buffer.data(), 2048, 2048}, true}, run.context);
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_EQ(run.progress.statuses,
              (std::vector<std::string>{"Header ", "Vertices ", "Texture Map ",
                                        "Finalizing Data... ", kKmfSavedText}));
    const std::string text = UnpackedText(dir / "model.kmf");
    const std::size_t end = text.find("-15000\r\n");
    ASSERT_NE(end, std::string::npos);
    const std::vector<std::string> pixels = SplitCrLfLines(text.substr(end + 8));
    ASSERT_EQ(pixels.size(), 524288u);
    EXPECT_EQ(pixels[0], "0 0 0");
    EXPECT_EQ(pixels[1023], "255 0 249");                // x 1023: 1023 mod 256, 7161 mod 256
    EXPECT_EQ(pixels[1024 * 3 + 5], "5 3 44");           // y 3, x 5
    EXPECT_EQ(pixels[1024 * 511 + 1023], "255 255 246");  // 7161 + 1533 = 8694 mod 256
}

TEST(SaveModelFile, ProgressStaysInRangeForOneFrameAndATextureOneRowHigh)
{
    TempDir dir;
    ResourceStore store = SmallModel();
    store.header.FrameCount = 1;
    MakeTextured(store, 3, 1);
    const std::vector<uint8_t> buffer = PatternTexture(4);
    ExportRun run;
    ASSERT_TRUE(ExportFile(dir / "one.kmf", ExportJob{store, {buffer.data(), 4, 4}, true}, run.context).ok);
    ASSERT_FALSE(run.progress.percents.empty());
    for (std::size_t k = 0; k < run.progress.percents.size(); ++k) {
        EXPECT_GE(run.progress.percents[k], 0);
        EXPECT_LE(run.progress.percents[k], 100);
        if (k > 0) {
            EXPECT_GE(run.progress.percents[k], run.progress.percents[k - 1]);
        }
    }
    EXPECT_EQ(run.progress.percents.back(), 100);
    const std::vector<std::string> lines = SplitCrLfLines(UnpackedText(dir / "one.kmf"));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{"1.5E-005 3 -1.2345679E008 0 1", "-15000", "0 0 0",
                                        "1 0 7", "2 0 14"}))
        << "frame 0 only, then the three pixels of row 0";
}

TEST(SaveModelFile, CreateFailuresShowTheBoxAndLeaveNoTrace)
{
    ExpectCreateFailuresLeaveNoTrace(kKmfWriter, SmallModel());
}

TEST(SaveModelFile, ATextureThatDoesNotFitIsRefusedBeforeTheDiskIsTouched)
{
    struct Case {
        const char* what;
        int32_t width, height, bufferSize;
    };
    const Case cases[] = {{"wider than 2048", 2049, 1, 4096},
                          {"no rows", 4, 0, 4},
                          {"beyond the buffer", 8, 8, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ResourceStore store = SmallModel();
        MakeTextured(store, c.width, c.height);
        const std::vector<uint8_t> buffer = PatternTexture(c.bufferSize);
        WriteFileBytes(dir / "model.kmf", "old");
        ExportRun run;
        const Status saved = ExportFile(
            dir / "model.kmf", ExportJob{store, {buffer.data(), c.bufferSize, c.bufferSize}, true},
            run.context);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(run.messages.Texts(), std::vector<std::string>{"KMF File Saving Failed"});
        EXPECT_TRUE(run.progress.statuses.empty());
        EXPECT_EQ(ReadFileBytes(dir / "model.kmf"), "old");
        EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
    }
}

// A model big enough for several formatting batches and several packed blocks.
ResourceStore LargeModel()
{
    ResourceStore store = SmallModel();
    store.header.FrameCount = 300;
    store.header.ImageHeight = 600;
    store.header.RowCount = 600;
    AllocPointGrid(store, store.header.RowCount);
    InitPointGrid(store, store.header.RowCount);
    for (int32_t f = 0; f < store.header.FrameCount; ++f)
        for (int32_t r = 0; r < store.header.RowCount; r += 1 + (f + r) % 3)
            SetPoint(store, f, r, 100 + std::sin(f * 0.1 + r) * 37.123456789, r * -0.25 + f / 7.0,
                     (f * r) % 11 == 0 ? 0 : 1);
    return store;
}

TEST(SaveModelFile, CancelLeavesThePreviousFile)
{
    const ResourceStore store = LargeModel();
    // Before the job starts, during the point lines, and while packing.
    for (const int cancelAt : {0, 4, 12}) {
        SCOPED_TRACE(cancelAt);
        ExpectCancelKeepsTarget(kKmfWriter, store, cancelAt, 4);
    }
}

TEST(SaveModelFile, BytesDoNotDependOnTheThreadCount)
{
    const std::string bytes = ExpectSameBytesOnOneAndEightThreads(kKmfWriter, LargeModel());
    EXPECT_GT(bytes.size(), kPackBlockBytes / 4) << "too small to span several packed blocks";
}

// ----- the reader ----------------------------------------------------------------------------

// Writes `text` as the unpacked model text "tf" and reads it into `store`.
ModelFileLoad LoadText(const TempDir& dir, const std::string& text, ResourceStore& store,
                       RecordingMessageSink& messages)
{
    WriteFileBytes(dir / "tf", text);
    return LoadModelFile(store, dir / "tf", messages);
}

TEST(LoadModelFile, ReadsBackEverythingTheWriterWrote)
{
    TempDir dir;
    ResourceStore store;
    store.SoftenHistory[5] = {1, 1, 1, 1, 1};  // a row of an earlier model must not survive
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
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t r = 0; r < 30; ++r)
            present += store.grid.At(f, r).X != kNothingValue;
    EXPECT_EQ(present, 4);
    const ScanPoint p = store.grid.At(5, 17);
    EXPECT_EQ(p.X, 12.5);
    EXPECT_EQ(p.Z, -3.25);
    EXPECT_EQ(p.Keep, 0);
    const ScanPoint q = store.grid.At(0, 3);
    EXPECT_EQ(q.X, 1.5e-5);
    EXPECT_EQ(q.Z, -1.2345679e8);
    EXPECT_EQ(q.Keep, 1);
    EXPECT_EQ(q.Initial, kNothingValue);

    AverageNormalsWithHistory(store);
    EXPECT_EQ(store.SoftenHistoryLength, 2);
}

TEST(LoadModelFile, FillsTheColourMapAndLeavesTheExtraColumnAndRowRed)
{
    TempDir dir;
    ResourceStore saved = SmallModel();
    MakeTextured(saved, 1024, 512);
    const std::vector<uint8_t> buffer = PatternTexture(2048);
    ExportRun run;
    ASSERT_TRUE(ExportFile(dir / "model.kmf", ExportJob{saved, {buffer.data(), 2048, 2048}, true},
                           run.context).ok);
    ASSERT_TRUE(UnpackFile(dir / "model.kmf", dir / "tf").ok);
    ResourceStore store;
    RecordingMessageSink messages;
    ASSERT_EQ(LoadModelFile(store, dir / "tf", messages), ModelFileLoad::LoadedGrid);
    EXPECT_EQ(store.texture.TexturePresent, 1);
    EXPECT_EQ(store.texture.TextureWidth, 1024);
    EXPECT_EQ(store.texture.TextureHeight, 512);
    EXPECT_EQ(store.texture.TextureShift, -12);
    EXPECT_EQ(store.texture.TextureMode, 2);
    EXPECT_NEAR(store.texture.TextureRadiusFactor, saved.texture.TextureRadiusFactor, 1e-12);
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
    const std::string text = std::string(kSmallModelText).replace(
        std::string(kSmallModelText).find("-1\r\n-1 -1"), 4, "1  1.0E+0000 2 2 2048 0 0 0\r\n 1\r\n");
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
    text[3] = '7';
    EXPECT_EQ(LoadText(dir, text, store, messages), ModelFileLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "KMF File Version Not Supported");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
    EXPECT_EQ(store.header.ScanType, 2);
    EXPECT_EQ(store.header.ModelFormatVersion, 0);
}

struct RefusedCase {
    const char* what;
    std::string text;
    const char* reasonPart;  // in the box after "Opening of KMF file Failed"; "" for none
};

// The small model's text with `from` replaced by `to` (the first occurrence).
std::string SmallModelWith(const std::string& from, const std::string& to)
{
    std::string text = kSmallModelText;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

std::string ManyHistoryRows(int rows)
{
    std::string history;
    for (int k = 0; k < rows; ++k)
        history += "1 -1 -1 -1 -1 ";
    return SmallModelWith("1 -1 -1 1 -1 -1 1 -1 -1 -1 -10000", history + "-10000");
}

class LoadModelFileRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LoadModelFileRefuses, AndTheOpenModelStaysAsItWas)
{
    const RefusedCase& c = GetParam();
    TempDir dir;
    ResourceStore store = SmallModel();
    store.grid.At(1, 1).X = 42;
    RecordingMessageSink messages;
    EXPECT_EQ(LoadText(dir, c.text, store, messages), ModelFileLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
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
    EXPECT_EQ(store.SoftenHistory[2].VerticalLow, 1);
}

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
        RefusedCase{"ends inside the history", "10 2 1 1\r\n30 20 3 30 10\r\n6 4 9\r\n 1 2\r\n"
                                               "48 168 48 255 12 0\r\n1 -1 -1 1 -1 ",
                    "soften history"},
        RefusedCase{"ends before the points' end mark",
                    std::string(kSmallModelText).substr(0, std::string(kSmallModelText).find("-15000")),
                    "-15000"},
        RefusedCase{"ends inside a point line",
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
    ASSERT_GT(text.size(), 2u << 20);

    ResourceStore store;
    RecordingMessageSink messages;
    ASSERT_EQ(LoadText(dir, text + "trailing text after the end mark is not read\r\n", store, messages),
              ModelFileLoad::LoadedGrid);
    for (int32_t f = 0; f < saved.header.FrameCount; ++f)
        for (int32_t r = 0; r < saved.header.RowCount; ++r) {
            const ScanPoint a = saved.grid.At(f, r);
            const ScanPoint b = store.grid.At(f, r);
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
    const std::size_t middle = text.find("\r\n", text.size() / 2) + 2;
    const std::size_t lineEnd = text.find("\r\n", middle);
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
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        RecordingMessageSink refused;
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
    EXPECT_EQ(LoadModelFile(store, dir / "missing", messages), ModelFileLoad::Failed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Opening of KMF file Failed"});
    EXPECT_FALSE(store.PointGridAllocated);
}

// ----- the real road: build, save, open, save again ------------------------------------------

// The model-file road without a window, as the builder runs it.
void OpenModelFileRoad(const fs::path& kmf, const fs::path& dataRoot, ResourceStore& store)
{
    const fs::path unpacked = dataRoot / "data" / "tf";
    fs::create_directories(unpacked.parent_path());
    ASSERT_TRUE(UnpackFile(kmf, unpacked).ok);
    RecordingMessageSink messages;
    ASSERT_EQ(LoadModelFile(store, unpacked, messages), ModelFileLoad::LoadedGrid);
    fs::remove(unpacked);
    Triangulate(store);
    ModelMeasures measures;
    CenterModel(store, measures);
    ComputeFaceNormals(store);
    AverageNormalsWithHistory(store);
}

TEST(ModelFileRoundTrip, ABuiltScanSavedAndOpenedKeepsGridHeaderHistoryAndTexture)
{
    TempDir dir;
    SyntheticScanSettings settings;
    settings.frames = 90;
    settings.rows = 160;
    settings.imageWidth = 120;
    settings.centerMark = 60;
    settings.radius = 30;
    ASSERT_TRUE(WriteSyntheticRawScan(settings, dir / "vase.rsd").ok);
    ResourceStore built;
    RecordingMessageSink messages;
    ModelMeasures measures;
    ASSERT_TRUE(BuildModelFromScanFile(built, dir / "vase.rsd", messages, measures).ok);
    built.SoftenHistory[0] = {1, -1, -1, -1, -1};
    built.SoftenHistory[1] = {-1, -1, -1, -1, 1};
    built.grid.At(4, 70).Keep = 0;
    built.settings.ColorSettings.Surface = {0.2, 0.4, 0.6, 1, 0.5, 0};
    built.settings.DistanceScale = 0.125;
    built.settings.DistanceUnit = 3;
    MakeTextured(built, 64, 32);
    const std::vector<uint8_t> buffer = PatternTexture(kModelTextureBufferSize);

    ExportRun first;
    ASSERT_TRUE(ExportFile(dir / "vase.kmf", ExportJob{built, {buffer.data(), 2048, 2048}, true},
                           first.context).ok);
    ResourceStore opened;
    OpenModelFileRoad(dir / "vase.kmf", dir.Path(), opened);
    EXPECT_FALSE(fs::exists(dir / "data" / "tf"));

    // Header, grid (X and Z as their 8-digit text gives them back) and deletions.
    EXPECT_EQ(opened.header.FrameCount, built.header.FrameCount);
    EXPECT_EQ(opened.header.RowCount, built.header.RowCount);
    EXPECT_EQ(opened.header.PointCount, built.header.PointCount);
    EXPECT_EQ(opened.header.CameraAngle, built.header.CameraAngle);
    EXPECT_EQ(opened.header.SourceName, built.header.SourceName);
    int64_t points = 0;
    for (int32_t f = 0; f < built.header.FrameCount; ++f)
        for (int32_t r = 0; r < built.header.RowCount; ++r) {
            const ScanPoint a = built.grid.At(f, r);
            const ScanPoint b = opened.grid.At(f, r);
            ASSERT_EQ(b.X, a.X == kNothingValue ? kNothingValue : std::stod(FormatGeneral8(a.X)))
                << f << "," << r;
            if (a.X == kNothingValue)
                continue;
            ++points;
            ASSERT_EQ(b.Z, std::stod(FormatGeneral8(a.Z))) << f << "," << r;
            ASSERT_EQ(b.Keep, a.Keep) << f << "," << r;
        }
    EXPECT_GT(points, 5000);
    // History: replayed, and its length known again.
    EXPECT_EQ(opened.SoftenHistoryLength, 2);
    const SoftenStep second = opened.SoftenHistory[1];
    EXPECT_EQ(second.SubtractData, 1);
    // The road made a model of it.
    const int32_t triangles = CountTriangles(opened);
    ASSERT_GT(triangles, 1000);
    for (int32_t t = 0; t < triangles; t += 97) {
        const FaceNormal n = opened.model.FaceNormals[static_cast<std::size_t>(t)];
        ASSERT_TRUE(std::isfinite(n.NX) && std::isfinite(n.NY) && std::isfinite(n.NZ)) << t;
    }
    // Texture: the colour map holds the pixels that were saved.
    const ColorTexel texel = opened.colorMap.At(63, 31);
    EXPECT_EQ(texel.R, 63);
    EXPECT_EQ(texel.G, 31);
    EXPECT_EQ(texel.B, static_cast<int32_t>(static_cast<uint8_t>(63 * 7 + 31 * 3)));

    // Saving the opened model again gives the same file, byte for byte: the texture goes back
    // into a buffer as the view would hold it, and the source name does not grow.
    std::vector<uint8_t> again(buffer.size(), 128);
    for (int32_t y = 0; y < opened.texture.TextureHeight; ++y)
        for (int32_t x = 0; x < opened.texture.TextureWidth; ++x) {
            const ColorTexel c = opened.colorMap.At(x, y);
            uint8_t* p = &again[(static_cast<std::size_t>(y) * 2048 + static_cast<std::size_t>(x)) * 3];
            p[0] = static_cast<uint8_t>(c.R);
            p[1] = static_cast<uint8_t>(c.G);
            p[2] = static_cast<uint8_t>(c.B);
        }
    ExportRun second_run;
    ASSERT_TRUE(ExportFile(dir / "again.kmf", ExportJob{opened, {again.data(), 2048, 2048}, true},
                           second_run.context).ok);
    EXPECT_TRUE(ReadFileBytes(dir / "vase.kmf") == ReadFileBytes(dir / "again.kmf"));
}

TEST(ModelFileRoundTrip, SaveOpenSaveGivesTheSameBytesAndTheSourceNameDoesNotGrow)
{
    TempDir dir;
    ExportRun run;
    ASSERT_TRUE(ExportFile(dir / "1.kmf", ExportJob{SmallModel(), {}, false}, run.context).ok);
    fs::path previous = dir / "1.kmf";
    for (int cycle = 2; cycle <= 4; ++cycle) {
        ResourceStore store;
        ASSERT_TRUE(UnpackFile(previous, dir / "tf").ok);
        RecordingMessageSink messages;
        ASSERT_EQ(LoadModelFile(store, dir / "tf", messages), ModelFileLoad::LoadedGrid);
        EXPECT_EQ(store.header.SourceName, " USB Camera 2");
        const fs::path next = dir / (std::to_string(cycle) + ".kmf");
        ExportRun again;
        ASSERT_TRUE(ExportFile(next, ExportJob{store, {}, false}, again.context).ok);
        EXPECT_TRUE(ReadFileBytes(next) == ReadFileBytes(previous)) << "cycle " << cycle;
        previous = next;
    }
}

}  // namespace
