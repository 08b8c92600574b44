// The two roads that build the preview: from a raw scan file and from the compiled grid.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/SyntheticScan.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/preview/msrPreviewBuild.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"

using namespace geometry;
using namespace common;
using namespace scanner;

namespace {

// Evaluated while the parameterised cases below are instantiated, before any test runs, so the
// sample must already exist at that point.
std::filesystem::path SampleScan()
{
    return std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / "dataroot" / "Pelmora3DScanner" /
           "scan" / "sample.rsd";
}

void WriteText(const std::filesystem::path& file, const std::string& text)
{
    // Binary mode writes "\r\n" exactly as given.
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Records what a road reports, in order.
struct RoadLog {
    // steps, percents and captions are filled together, one entry per progress call, so the same
    // index in each belongs to the same call.
    std::vector<std::string> statuses;
    std::vector<std::string> steps;
    std::vector<int> percents;
    std::vector<std::string> captions;
    int graphicsModeCalls = 0;
    int displayCalls = 0;
    int closes = 0;
    std::vector<std::string> incomplete;
    // Returned by prepareDisplay, so that a test can make the display step fail.
    Status displayResult = Status::Ok();

    // The lambdas capture this, so the RoadLog must outlive every use of the returned calls.
    PreviewRoadCalls Calls()
    {
        PreviewRoadCalls calls;
        calls.status = [this](const std::string& text) { statuses.push_back(text); };
        calls.progress = [this](const std::string& caption, const std::string& step, int pct) {
            captions.push_back(caption);
            steps.push_back(step);
            percents.push_back(pct);
        };
        calls.closeProgress = [this] { ++closes; };
        calls.setUpGraphicsMode = [this] {
            ++graphicsModeCalls;
            return Status::Ok();
        };
        calls.prepareDisplay = [this] {
            ++displayCalls;
            return displayResult;
        };
        calls.incomplete = [this](const std::string& text) { incomplete.push_back(text); };
        return calls;
    }
};

TEST(PreviewFromScan, SampleScanBuildsACentredModelWithEveryStatusText)
{
    ScannerStore store;
    RoadLog log;
    PreviewMeasures measures;
    // This road reports only through status and never opens a progress window.
    const BoxStatus built = BuildFromScan(store, SampleScan(), log.Calls(), measures);
    ASSERT_TRUE(built.ok()) << built.status.message;
    // An empty box means no message needs to be shown.
    EXPECT_TRUE(built.box.empty());
    const std::vector<std::string> expected = {" Loading RSD File  ",
                                               " Patching Open Areas  ",
                                               " Smoothing Data ",
                                               " Building 3D Data ",
                                               " Triangulating 3D Data ",
                                               " Reseting Model Around Origin ",
                                               " Setting Surface Normals ",
                                               " Setting Up Graphics Mode ",
                                               " Preparing to Display 3D Model ",
                                               " Build Completed "};
    EXPECT_EQ(log.statuses, expected);
    EXPECT_EQ(log.graphicsModeCalls, 1);
    EXPECT_EQ(log.displayCalls, 1);
    EXPECT_TRUE(log.steps.empty()); // no progress window on this road
    EXPECT_TRUE(log.incomplete.empty());
    EXPECT_EQ(store.header.ScanType, 2);
    const int32_t triangles = CountPreviewTriangles(store);
    EXPECT_GT(triangles, 1000);
    EXPECT_GT(measures.ModelSizeX, 0);
    EXPECT_GT(measures.ModelSizeY, 0);
    // Centred: the corners spread about the origin, and every normal is of unit length.
    double lowY = 1e9, highY = -1e9;
    // Collects the lowest and highest Y over all corners. Their sum is near 0 when the model is
    // centred, for example -40 and 40.5 sum to 0.5.
    for (int32_t t = 0; t < triangles; ++t) {
        const PreviewTriangle& p = store.PreviewTriangles[static_cast<std::size_t>(t)];
        for (const PreviewVector* v : {&p.Vertex1, &p.Vertex2, &p.Vertex3}) {
            lowY = std::min(lowY, v->Y);
            highY = std::max(highY, v->Y);
        }
        const double length =
            std::sqrt(p.Normal.X * p.Normal.X + p.Normal.Y * p.Normal.Y + p.Normal.Z * p.Normal.Z);
        // A zero normal is accepted, for a triangle that has no area; any other normal must have
        // unit length.
        ASSERT_TRUE(length == 0.0 || std::fabs(length - 1.0) < 1e-9) << t;
    }
    EXPECT_NEAR(lowY + highY, 0.0, 1.0);
}

// The sample scan's header line and its first `lines` data lines, as a copy broken off after
// them leaves the file.
std::string SampleCutAfter(int lines)
{
    std::ifstream in(SampleScan(), std::ios::binary);
    std::string text, line;
    // The loop runs lines + 1 times, and the first line kept is the header, so SampleCutAfter(0)
    // is the header alone. getline drops "\n", which is added back; a "\r" stays in the line.
    for (int kept = 0; kept <= lines && std::getline(in, line); ++kept)
        text += line + "\n";
    return text;
}

struct CutScanCase {
    const char* name;
    std::string text;
    std::vector<std::string> said; // what the road reports through `incomplete`
};

class PreviewFromCutScan : public ::testing::TestWithParam<CutScanCase> {};

// A file that ends before the points its header declares builds from those it holds and says
// so once, after the build; a whole file and a short header, which declares no count, say
// nothing.
TEST_P(PreviewFromCutScan, BuildsWhatTheFileHoldsAndSaysWhetherItIsWhole)
{
    TempDir dir;
    const std::filesystem::path file = dir / "scan.rsd";
    WriteText(file, GetParam().text);
    ScannerStore store;
    RoadLog log;
    PreviewMeasures measures;
    const BoxStatus built = BuildFromScan(store, file, log.Calls(), measures);
    ASSERT_TRUE(built.ok()) << built.status.message;
    EXPECT_GT(CountPreviewTriangles(store), 100);
    EXPECT_EQ(log.statuses.back(), " Build Completed ");
    EXPECT_EQ(log.incomplete, GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreviewFromCutScan,
    ::testing::Values(CutScanCase{"Whole", SampleCutAfter(17213), {}},
                      CutScanCase{"CutInHalf",
                                  SampleCutAfter(8606),
                                  {"Scan File Incomplete: 8606 of 17213 Points Read"}},
                      CutScanCase{"CutInsideALine",
                                  SampleCutAfter(8606) + "74.1",
                                  {"Scan File Incomplete: 8607 of 17213 Points Read"}},
                      CutScanCase{"ShortHeader",
                                  "2 160 120 0 30 60\n" +
                                      SampleCutAfter(8606).substr(SampleCutAfter(0).size()),
                                  {}}),
    CaseNameFrom<&CutScanCase::name>());

struct BrokenFile {
    const char* name;
    // With null text nothing is written, so the file is missing.
    const char* text; // null: the file does not exist
};

class PreviewFromBrokenScan : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(PreviewFromBrokenScan, RefusedFileEndsTheRoadWithNothingBuilt)
{
    TempDir dir;
    const std::filesystem::path file = dir / "scan.rsd";
    if (GetParam().text != nullptr)
        WriteText(file, GetParam().text);
    ScannerStore store;
    // A model from before must not survive: the road frees it first.
    AllocPointGrid(store, 8);
    store.PreviewTriangles.resize(3);
    store.ModelAllocated = true;
    RoadLog log;
    PreviewMeasures measures;
    // A nonzero size that the failed road must reset to 0.
    measures.ModelSizeX = 5;
    const BoxStatus built = BuildFromScan(store, file, log.Calls(), measures);
    EXPECT_FALSE(built.ok());
    // The reader's own box, not the road's, and no step runs after the load.
    ScannerStore reread;
    // A fresh store reading the same file gets the same loader message, showing that the road
    // passes that message on unchanged.
    EXPECT_EQ(built.box, LoadRawScan(reread, file).message);
    EXPECT_NE(built.box, kScanPreviewFailedText);
    EXPECT_EQ(built.icon, MessageIcon::Warning);
    EXPECT_EQ(log.statuses, std::vector<std::string>{" Loading RSD File  "});
    EXPECT_EQ(log.graphicsModeCalls, 0);
    EXPECT_EQ(log.displayCalls, 0);
    EXPECT_FALSE(store.PointGridAllocated);
    EXPECT_TRUE(store.grid.points.empty());
    EXPECT_FALSE(store.ModelAllocated);
    EXPECT_TRUE(store.PreviewTriangles.empty());
    EXPECT_EQ(measures.ModelSizeX, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreviewFromBrokenScan,
    ::testing::Values(BrokenFile{"Missing", nullptr}, BrokenFile{"Empty", ""},
                      BrokenFile{"OtherVersion", "1 480 640 0 30 320 2 2 x\r\n"},
                      BrokenFile{"BadNumber", "2 480 640 0 30 320 2 2 x\r\n5.5 abc 0\r\n"},
                      BrokenFile{"FrameOutside", "2 480 640 0 30 320 2 1 x\r\n5.5 10 7\r\n"}),
    [](const ::testing::TestParamInfo<BrokenFile>& file) { return file.param.name; });

TEST(PreviewFromScan, ScanWithoutTrianglesFailsWithTheRoadsBoxAndFreesTheList)
{
    TempDir dir;
    const std::filesystem::path file = dir / "scan.rsd";
    // One point cannot make a triangle.
    WriteText(file, "2 480 640 0 30 320 2 1 x\r\n300.5 10 0\r\n");
    ScannerStore store;
    RoadLog log;
    PreviewMeasures measures;
    const BoxStatus built = BuildFromScan(store, file, log.Calls(), measures);
    EXPECT_FALSE(built.ok());
    // Loading succeeds, so the road's own box is used, and the reason is kept in the status
    // message. The statuses stop at the triangulation step.
    EXPECT_EQ(built.box, kScanPreviewFailedText);
    EXPECT_EQ(built.icon, MessageIcon::Warning);
    EXPECT_NE(built.status.message.find("no triangle"), std::string::npos) << built.status.message;
    EXPECT_EQ(log.statuses.back(), " Triangulating 3D Data ");
    EXPECT_EQ(log.displayCalls, 0);
    EXPECT_FALSE(store.ModelAllocated);
}

TEST(PreviewFromScan, FailedDisplayStepReportsTheRoadsBox)
{
    ScannerStore store;
    RoadLog log;
    // The display step's failure gives the road's box, and its message is carried through
    // unchanged.
    log.displayResult = Status::Fail("no context");
    PreviewMeasures measures;
    const BoxStatus built = BuildFromScan(store, SampleScan(), log.Calls(), measures);
    EXPECT_FALSE(built.ok());
    EXPECT_EQ(built.box, kScanPreviewFailedText);
    EXPECT_EQ(built.status.message, "no context");
    EXPECT_NE(log.statuses.back(), " Build Completed ");
}

// A compiled scan: the grid filled as a compile leaves it, with "data/slm" written beside.
class CompiledScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writes a synthetic raw scan as data/slm and loads it into the store, leaving a grid in
        // memory and the file on disk, as a compile does.
        std::filesystem::create_directories(root.Path() / "data");
        SyntheticScanSettings settings;
        settings.frames = 40;
        settings.rows = 120;
        settings.imageWidth = 100;
        settings.centerMark = 50;
        settings.radius = 30;
        ASSERT_TRUE(WriteSyntheticRawScan(settings, root.Path() / "data" / "slm").ok);
        ASSERT_TRUE(LoadRawScan(store, root.Path() / "data" / "slm").ok);
    }

    TempDir root;
    ScannerStore store;
    RoadLog log;
    PreviewMeasures measures;
};

TEST_F(CompiledScan, StepsReportStatusAndProgressThenCloseTheWindow)
{
    const BoxStatus built = BuildFromCompiledScan(store, root.Path(), log.Calls(), measures);
    ASSERT_TRUE(built.ok()) << built.status.message;
    EXPECT_TRUE(built.box.empty());
    const std::vector<std::string> steps = {
        "Preview Scan Build Started", "Patching Open Areas",      "Smoothing Data",
        "Building 3D Data",           "Triangulating 3D Data",    "Reseting Model Around Origin",
        "Setting Surface Normals",    "Setting Up Graphics Mode", "Preparing to Display 3D Model",
        "Preview Build Completed"};
    EXPECT_EQ(log.steps, steps);
    // Ten steps: 0 to 70 in tens, then 85 and 100.
    EXPECT_EQ(log.percents, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 85, 100}));
    // The first progress call has a caption of its own, and the later calls share a different one.
    EXPECT_EQ(log.captions.front(), "Preview Scan Build");
    EXPECT_EQ(log.captions[1], "Preview Scan Build Progress");
    // The "Started" step has no status line, so the first status is patching.
    EXPECT_EQ(log.statuses.front(), " Patching Open Areas  ");
    EXPECT_EQ(log.statuses.back(), " Preview Build Completed ");
    EXPECT_EQ(log.closes, 1);
    EXPECT_GT(CountPreviewTriangles(store), 100);
    EXPECT_GT(measures.ModelSizeX, 0);
}

TEST_F(CompiledScan, WithoutTheCompiledFileNothingRuns)
{
    // The missing file is checked before anything opens: no progress, no status and no close.
    std::filesystem::remove(root.Path() / "data" / "slm");
    const BoxStatus built = BuildFromCompiledScan(store, root.Path(), log.Calls(), measures);
    EXPECT_FALSE(built.ok());
    EXPECT_EQ(built.box, kCompiledDataMissingText);
    EXPECT_TRUE(log.steps.empty());
    EXPECT_TRUE(log.statuses.empty());
    EXPECT_EQ(log.closes, 0);
}

TEST_F(CompiledScan, NoGridInMemoryFailsAndClosesTheProgressWindow)
{
    // The file is present but the grid is freed. The progress window is opened and closed once,
    // and the build fails before any step status.
    FreePointGrid(store);
    const BoxStatus built = BuildFromCompiledScan(store, root.Path(), log.Calls(), measures);
    EXPECT_FALSE(built.ok());
    EXPECT_EQ(built.box, kCompiledPreviewFailedText);
    EXPECT_EQ(log.closes, 1);
    EXPECT_TRUE(log.statuses.empty()); // no step ran on the missing grid
}

TEST_F(CompiledScan, FailedStepShowsTheBoxAndClosesTheProgressWindow)
{
    store.header.CameraAngle = 180; // no depth: the 3D build fails
    const BoxStatus built = BuildFromCompiledScan(store, root.Path(), log.Calls(), measures);
    EXPECT_FALSE(built.ok());
    EXPECT_EQ(built.box, kCompiledPreviewFailedText);
    EXPECT_EQ(built.icon, MessageIcon::Warning);
    // The steps stop at building 3D data. The window is still closed once, no display runs and the
    // model is freed.
    EXPECT_EQ(log.steps.back(), "Building 3D Data");
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(log.displayCalls, 0);
    EXPECT_FALSE(store.ModelAllocated);
}

} // namespace
