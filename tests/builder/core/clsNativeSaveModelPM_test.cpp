/*
 * Tests the model file save and its round trip. The first part drives the KMF row of the
 * dispatcher through the shared job checks. There the packed file must unpack to known text,
 * header lines are checked one by one, and a textured model adds one line per pixel. A texture
 * that does not fit is refused before the target is touched, and cancel, create failure and thread
 * count must leave the target or the bytes as expected. The second part builds a model from a
 * synthetic raw scan, saves it, opens it through the builder's model file road and saves again.
 * This shows that the grid, header, history and texture survive and that the bytes repeat.
 */
#include "builder/core/clsNativeSaveModelPM.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/SyntheticScan.h"
#include "builder/core/ModelFileRoad.h"
#include "builder/core/clsExportDispatcherPM.h"
#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/ioFilePakagingPM.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "tests/support/ModelFileSamples.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

namespace fs = std::filesystem;

// The model file row of the dispatcher, as ModelFixtures' job checks expect a writer.
Status SaveKmf(const fs::path& fileName, const ResourceStore& store, ExportContext& context)
{
    // An empty texture view and the flag off, so the file has no texture section.
    return ExportFile(fileName, ExportJob{store, {}, false}, context);
}

// Without a texture the statuses skip "Texture Map " and end with the saved text.
const ModelWriter kKmfWriter{SaveKmf,
                             ".kmf",
                             "KMF File Saving Failed",
                             MessageIcon::Error,
                             {"Header ", "Vertices ", "Finalizing Data... ", kKmfSavedText}};

// ----- the writer ----------------------------------------------------------------------------

TEST(SaveModelFile, WritesTheWholeTextOfASmallModel)
{
    TempDir dir;
    const std::string packed = ExportAndCheckJob(kKmfWriter, SmallModel(), dir / "model.kmf");
    EXPECT_EQ(UnpackedText(dir / "model.kmf"), kSmallModelText);
    // The packed file starts as a zlib stream does; the same bytes unpack to the expected text.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
}

// change edits SmallModel before the header is written.
struct HeaderCase {
    const char* what;
    void (*change)(ResourceStore&);
    int line; // 0-based line of the text
    const char* expected;
};

class WriteModelHeaderLines : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WriteModelHeaderLines, Line)
{
    const HeaderCase c = GetParam();
    ResourceStore store = SmallModel();
    c.change(store);
    std::string text;
    // The textured form of the header is chosen from TexturePresent, as a save would choose it.
    WriteModelHeader(store, store.texture.TexturePresent == 1, text);
    const std::vector<std::string> lines = SplitCrLfLines(text);
    ASSERT_GT(lines.size(), static_cast<std::size_t>(c.line));
    EXPECT_EQ(lines[static_cast<std::size_t>(c.line)], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteModelHeaderLines,
    ::testing::Values(HeaderCase{"no history", [](ResourceStore& s) { ClearSoftenHistory(s); }, 5,
                                 "-10000"},
                      HeaderCase{"negative scale in the scientific form",
                                 [](ResourceStore& s) { s.settings.DistanceScale = -0.5; }, 3,
                                 "-5.00000000000000E-0001 2"},
                      HeaderCase{"colour halves go to the even neighbour",
                                 [](ResourceStore& s) {
                                     // 0.5/255 x 255 = 0.5 -> 0; 2.5/127 x 127 = 2.5 -> 2
                                     s.settings.ColorSettings.Surface = {0.5 / 255, 1.5 / 255, 1,
                                                                         0,         2.5 / 127, 1};
                                 },
                                 4, "0 2 255 0 2 255"},
                      HeaderCase{"textured header line",
                                 [](ResourceStore& s) {
                                     MakeTextured(s, 1024, 512);
                                     // Printed with 15 significant digits, this becomes
                                     // 1.62974661726101E+0002.
                                     s.texture.TextureRadiusFactor = 162.97466172610083;
                                 },
                                 6, "1  1.62974661726101E+0002 1024 512 2048 -12 4 1"},
                      HeaderCase{"texture mode after a blank",
                                 [](ResourceStore& s) { MakeTextured(s, 4, 4); }, 7, " 2"},
                      HeaderCase{"empty source name",
                                 [](ResourceStore& s) { s.header.SourceName.clear(); }, 7, "-1 -1"},
                      HeaderCase{"source name without its blank gets one",
                                 [](ResourceStore& s) { s.header.SourceName = "Cam\r\nTwo"; }, 7,
                                 "-1 -1 Cam  Two"}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) {
        // Instances are named by their row index.
        return "Case" + std::to_string(param.index);
    });

// A 1024 × 512 texture read from a buffer 2048 pixels wide must give 524288 pixel lines after the
// "-15000" line, ordered y × 1024 + x. The pattern's comments give R = x mod 256, G = y and B =
// (7x + 3y) mod 256; for x 5, y 3 that is B = 35 + 9 = 44.
TEST(SaveModelFile, TexturedModelWritesOneLinePerPixelRowByRow)
{
    TempDir dir;
    ResourceStore store = SmallModel();
    MakeTextured(store, 1024, 512);
    const std::vector<uint8_t> buffer = PatternTexture(kModelTextureBufferSize);
    ExportRun run(4);
    const Status saved = ExportFile(
        dir / "model.kmf", ExportJob{store, {buffer.data(), 2048, 2048}, true}, run.context);
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_EQ(run.progress.statuses,
              (std::vector<std::string>{"Header ", "Vertices ", "Texture Map ",
                                        "Finalizing Data... ", kKmfSavedText}));
    const std::string text = UnpackedText(dir / "model.kmf");
    const std::size_t end = text.find("-15000\r\n");
    ASSERT_NE(end, std::string::npos);
    // Adding 8 skips the marker and its CRLF.
    const std::vector<std::string> pixels = SplitCrLfLines(text.substr(end + 8));
    ASSERT_EQ(pixels.size(), 524288u);
    EXPECT_EQ(pixels[0], "0 0 0");
    EXPECT_EQ(pixels[1023], "255 0 249");                // x 1023: 1023 mod 256, 7161 mod 256
    EXPECT_EQ(pixels[1024 * 3 + 5], "5 3 44");           // y 3, x 5
    EXPECT_EQ(pixels[1024 * 511 + 1023], "255 255 246"); // 7161 + 1533 = 8694 mod 256
}

// With one frame and a 3 × 1 texture, percents must stay in 0..100, never fall, and end at 100.
// The file's last lines must be frame 0's last point, the marker and the three pixels of row 0: B
// = 0, 7 and 14 for x = 0, 1 and 2.
TEST(SaveModelFile, ProgressStaysInRangeForOneFrameAndATextureOneRowHigh)
{
    TempDir dir;
    ResourceStore store = SmallModel();
    store.header.FrameCount = 1;
    MakeTextured(store, 3, 1);
    const std::vector<uint8_t> buffer = PatternTexture(4);
    ExportRun run;
    ASSERT_TRUE(
        ExportFile(dir / "one.kmf", ExportJob{store, {buffer.data(), 4, 4}, true}, run.context).ok);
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
              (std::vector<std::string>{"1.5E-005 3 -1.2345679E008 0 1", "-15000", "0 0 0", "1 0 7",
                                        "2 0 14"}))
        << "frame 0 only, then the three pixels of row 0";
}

TEST(SaveModelFile, CreateFailuresShowTheBoxAndLeaveNoTrace)
{
    ExpectCreateFailuresLeaveNoTrace(kKmfWriter, SmallModel());
}

// Each texture must be refused: one wider than the 2048-pixel row, one with no rows, and an 8 × 8
// one that needs more than the 4-byte buffer. A refusal shows the box, shows no status, keeps
// "old" in the target and leaves no temporary file.
TEST(SaveModelFile, ATextureThatDoesNotFitIsRefusedBeforeTheDiskIsTouched)
{
    struct Case {
        const char* what;
        int32_t width, height, bufferSize;
    };
    const Case cases[] = {
        {"wider than 2048", 2049, 1, 4096}, {"no rows", 4, 0, 4}, {"beyond the buffer", 8, 8, 4}};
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

TEST(SaveModelFile, CancelLeavesThePreviousFile)
{
    const ResourceStore store = LargeModel();
    // Before the job starts, during the point lines, and while packing.
    for (const int cancelAt : {0, 4, 12}) {
        SCOPED_TRACE(cancelAt);
        // The target must keep its old content whichever point the cancel hits.
        ExpectCancelKeepsTarget(kKmfWriter, store, cancelAt, 4);
    }
}

TEST(SaveModelFile, BytesDoNotDependOnTheThreadCount)
{
    const std::string bytes = ExpectSameBytesOnOneAndEightThreads(kKmfWriter, LargeModel());
    EXPECT_GT(bytes.size(), kPackBlockBytes / 4) << "too small to span several packed blocks";
}

// ----- the real road: build, save, open, save again ------------------------------------------

// The model-file road without a window, as the builder runs it.
void OpenModelFileRoad(const fs::path& kmf, const fs::path& dataRoot, ResourceStore& store)
{
    // DataRoot is joined as a string, so it must end with a slash.
    store.DataRoot = dataRoot.string() + "/";
    ModelMeasures measures;
    const ModelFileReading built = BuildModelFromModelFile(store, kmf, measures);
    // Any result other than a loaded grid fails here and shows the refusal box text.
    ASSERT_EQ(built.load, ModelFileLoad::LoadedGrid) << built.refusal.box;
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
    ModelMeasures measures;
    ASSERT_TRUE(BuildModelFromScanFile(built, dir / "vase.rsd", measures).status.ok);
    // Each change gives a value that must survive the round trip: two history steps, one deleted
    // point at frame 4 row 70, the colour, the scale, the unit and a 64 × 32 texture.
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
                           first.context)
                    .ok);
    ResourceStore opened;
    OpenModelFileRoad(dir / "vase.kmf", dir.Path(), opened);
    // The road must remove its unpacked working directory.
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
            // X is stored as 8-digit general text, so the expected value is that text parsed back.
            // Empty points keep kNothingValue and skip the Z and Keep checks.
            ASSERT_EQ(b.X, a.X == kNothingValue ? kNothingValue : std::stod(FormatGeneral8(a.X)))
                << f << "," << r;
            if (a.X == kNothingValue)
                continue;
            ++points;
            ASSERT_EQ(b.Z, std::stod(FormatGeneral8(a.Z))) << f << "," << r;
            ASSERT_EQ(b.Keep, a.Keep) << f << "," << r;
        }
    // Ensures the comparison covered real points and not just an empty grid.
    EXPECT_GT(points, 5000);
    // History: replayed, and its length known again.
    EXPECT_EQ(opened.SoftenHistoryLength, 2);
    const SoftenStep second = opened.SoftenHistory[1];
    EXPECT_EQ(second.SubtractData, 1);
    // The road made a model of it.
    const int32_t triangles = CountTriangles(opened);
    ASSERT_GT(triangles, 1000);
    // Checks every 97th face normal, so a model rebuilt from the grid has no NaN or infinite
    // normals.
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
            uint8_t* p =
                &again[(static_cast<std::size_t>(y) * 2048 + static_cast<std::size_t>(x)) * 3];
            p[0] = static_cast<uint8_t>(c.R);
            p[1] = static_cast<uint8_t>(c.G);
            p[2] = static_cast<uint8_t>(c.B);
        }
    ExportRun second_run;
    ASSERT_TRUE(ExportFile(dir / "again.kmf", ExportJob{opened, {again.data(), 2048, 2048}, true},
                           second_run.context)
                    .ok);
    // The saved file must match the first one byte for byte.
    EXPECT_TRUE(ReadFileBytes(dir / "vase.kmf") == ReadFileBytes(dir / "again.kmf"));
}

TEST(ModelFileRoundTrip, SaveOpenSaveGivesTheSameBytesAndTheSourceNameDoesNotGrow)
{
    TempDir dir;
    ExportRun run;
    ASSERT_TRUE(ExportFile(dir / "1.kmf", ExportJob{SmallModel(), {}, false}, run.context).ok);
    fs::path previous = dir / "1.kmf";
    // Each cycle unpacks the previous file, loads it and saves it again. The name keeps one
    // leading blank and the bytes never change.
    for (int cycle = 2; cycle <= 4; ++cycle) {
        ResourceStore store;
        ASSERT_TRUE(UnpackFile(previous, dir / "tf").ok);
        ASSERT_EQ(LoadModelFile(store, dir / "tf").load, ModelFileLoad::LoadedGrid);
        EXPECT_EQ(store.header.SourceName, " USB Camera 2");
        const fs::path next = dir / (std::to_string(cycle) + ".kmf");
        ExportRun again;
        ASSERT_TRUE(ExportFile(next, ExportJob{store, {}, false}, again.context).ok);
        EXPECT_TRUE(ReadFileBytes(next) == ReadFileBytes(previous)) << "cycle " << cycle;
        previous = next;
    }
}

TEST(ModelFileRoundTrip, ANameStartingWithAnySeparatorOpensAsItWasSaved)
{
    // A raw scan's name starts with whatever separated it from PointCount: a blank, a tab, or
    // any other character up to the blank. It must come back from the model file unchanged.
    for (const std::string& name :
         {std::string(" Cam"), std::string("\tCam"), std::string("\0Cam", 4), std::string("\x1f 9"),
          std::string("Cam")}) {
        TempDir dir;
        ResourceStore saved = SmallModel();
        saved.header.SourceName = name;
        ExportRun run;
        ASSERT_TRUE(ExportFile(dir / "m.kmf", ExportJob{saved, {}, false}, run.context).ok);
        ResourceStore opened;
        ASSERT_EQ(LoadModelText(opened, UnpackedText(dir / "m.kmf"), "m.kmf").load,
                  ModelFileLoad::LoadedGrid);
        // A name that starts with 'C' has no separator, so it comes back with a leading blank. The
        // other names return unchanged, for example "\tCam" stays "\tCam", and the NUL name keeps
        // its 4 bytes.
        const std::string expected = name.front() == 'C' ? " " + name : name;
        EXPECT_EQ(opened.header.SourceName, expected) << static_cast<int>(name.front());
    }
}

} // namespace
