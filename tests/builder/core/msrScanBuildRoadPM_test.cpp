/*
 * Drives scan files through the whole build into a triangle model and checks what comes out.
 * Synthetic cylinders are written to a temporary folder and built, and each vertex is checked
 * against the radius. The step callback's texts are counted, and files that are cut short, hold
 * very large values, declare far more points than they hold, or are refused are checked for how
 * the build reports them. A build on eight threads is compared byte for byte with one on a single
 * thread. RebuildFixture builds once, keeps a copy and restores the raw grid, so the smoothing and
 * adjustment rebuilds can be checked against that copy.
 */
#include "builder/core/msrScanBuildRoadPM.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bench/SyntheticScan.h"
#include "builder/core/gtSurfaceNormalsPM.h"
#include "common/NumberFormat.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

// The cylinder's laser columns are exact in the file (8 significant digits suffice), gap filling
// and smoothing of equal values change nothing, so only rounding in the rotation remains.
constexpr double kRadiusTolerance = 1e-9;

// Settings shared by several tests: 60 frames of 120 rows, with centerMark at half of the 90-wide
// image. withGaps is set so that the gap filling and patching steps have holes to work on.
SyntheticScanSettings SmallCylinder()
{
    SyntheticScanSettings s;
    s.frames = 60;
    s.rows = 120;
    s.imageWidth = 90;
    s.centerMark = 45;
    s.cameraAngle = 30;
    s.shape = SyntheticShape::Cylinder;
    s.radius = 20;
    s.withGaps = true;
    return s;
}

// Every corner of every triangle must lie at the radius from the y axis, since hypot(x, z) is that
// distance. Every face normal must have no y part.
TEST(BuildModelFromScanFile, RebuildsTheRadiusOfASyntheticCylinder)
{
    TempDir dir;
    const SyntheticScanSettings settings = SmallCylinder();
    ASSERT_TRUE(WriteSyntheticRawScan(settings, dir / "cylinder.rsd").ok);

    ResourceStore store;
    ModelMeasures measures;
    std::vector<std::string> statuses;
    // The callback also receives a step index, which is ignored here. Only the status text of each
    // call is kept, so the count of calls can be checked against the step table.
    const Status built = BuildModelFromScanFile(store, dir / "cylinder.rsd", measures,
                                                [&](int, const BuildStepTexts& texts) {
                                                    statuses.push_back(texts.statusText);
                                                })
                             .status;
    ASSERT_TRUE(built.ok) << built.message;
    // One status text per entry of kScanBuildSteps: each step reports exactly once on a successful
    // build.
    ASSERT_EQ(statuses.size(), std::size(kScanBuildSteps));
    EXPECT_EQ(statuses.front(), " Loading RSD File  ");
    EXPECT_EQ(statuses.back(), " Averaging Surface Normals ");

    const int32_t triangles = CountTriangles(store);
    ASSERT_GT(triangles, 0);
    // Only triangles before the end mark are checked, because CountTriangles stops there.
    for (int32_t t = 0; t < triangles; ++t) {
        const TriangleVertices& v = store.model.ModelVertices[static_cast<std::size_t>(t)];
        // Each pair holds the x and z of one corner, so all three corners go through the same
        // check.
        for (const auto& [x, z] :
             {std::pair{v.X0, v.Z0}, std::pair{v.X1, v.Z1}, std::pair{v.X2, v.Z2}})
            ASSERT_NEAR(std::hypot(x, z), settings.radius, kRadiusTolerance) << "triangle " << t;
        const FaceNormal& n = store.model.FaceNormals[static_cast<std::size_t>(t)];
        EXPECT_NEAR(n.NY, 0.0, 1e-9) << "a cylinder's normals are horizontal";
    }
    // The band wraps all round: twice the radius across, in x and in z.
    EXPECT_EQ(measures.ModelSizeX, 2 * RoundHalfUp(2 * settings.radius));
    EXPECT_EQ(measures.ModelSizeZ, 2 * RoundHalfUp(2 * settings.radius));
}

TEST(BuildModelFromScanFile, BuildsAFileCutShortAndSaysHowManyPointsItHeld)
{
    TempDir dir;
    ASSERT_TRUE(WriteSyntheticRawScan(SmallCylinder(), dir / "cylinder.rsd").ok);
    // The file is read whole so that its tail can be cut and written out under another name.
    std::string text = ReadFileBytes(dir / "cylinder.rsd");
    // The last ten data lines are lost.
    for (int line = 0; line < 10; ++line)
        text.erase(text.rfind('\n', text.size() - 2) + 1);
    WriteFileBytes(dir / "cut.rsd", text);

    ResourceStore store;
    ModelMeasures measures;
    // Without a callback the build still returns a RawScanReading that tells how the file was
    // read.
    const Result<RawScanReading> built = BuildModelFromScanFile(store, dir / "cut.rsd", measures);
    ASSERT_TRUE(built.status.ok) << built.status.message;
    EXPECT_TRUE(built.value.refusal.ok()) << "a file cut short loads without a box";
    EXPECT_GT(CountTriangles(store), 0);
    EXPECT_TRUE(built.value.CutShort());
    // The declared count stays in the header, while pointsRead is ten short: each erased line held
    // one point.
    EXPECT_EQ(built.value.declaredPoints, store.header.PointCount);
    EXPECT_EQ(built.value.pointsRead, store.header.PointCount - 10);

    // The same store is built again from the whole file, so the second build replaces the first
    // model.
    const Result<RawScanReading> whole =
        BuildModelFromScanFile(store, dir / "cylinder.rsd", measures);
    ASSERT_TRUE(whole.status.ok) << whole.status.message;
    EXPECT_FALSE(whole.value.CutShort());
    EXPECT_EQ(whole.value.pointsRead, whole.value.declaredPoints);
}

TEST(BuildModelFromScanFile, AValueNearTheRawLimitBuildsWithPositiveSizes)
{
    // A value of 1e9 at a 30 degree camera put a corner at x = 2e9; doubling the rounded
    // extent overflowed and the model came out with negative sizes. The largest value the
    // readers take now, at the smallest camera angle, gives the farthest corner.
    TempDir dir;
    // A header line and two points, the first carrying the value 1E7 that the comment above
    // describes.
    WriteFileBytes(dir / "far.rsd", "2 4 6 0 1 0 1 2 X\n1E7 0 0\n9 2 0\n");
    ResourceStore store;
    ModelMeasures measures;
    const Result<RawScanReading> built = BuildModelFromScanFile(store, dir / "far.rsd", measures);
    ASSERT_TRUE(built.status.ok) << built.status.message;
    EXPECT_TRUE(built.value.refusal.ok());
    // A doubled extent that overflowed would show up here as a negative size.
    EXPECT_GE(measures.ModelSizeX, 0);
    EXPECT_GE(measures.ModelSizeY, 0);
    EXPECT_GE(measures.ModelSizeZ, 0);
}

TEST(BuildModelFromScanFile, TheModelIsSizedByThePointsTheFileHolds)
{
    // The header declares every cell of the scan, the file holds two points: the model's
    // arrays were sized for 3.1 times the declared count.
    TempDir dir;
    // The header declares 2000 points, which the check below confirms, while only two data lines
    // follow.
    WriteFileBytes(dir / "sparse.rsd", "2 100 100 0 30 50 20 2000 X\n55 1 0\n56 2 1\n");
    ResourceStore store;
    ModelMeasures measures;
    const Result<RawScanReading> built =
        BuildModelFromScanFile(store, dir / "sparse.rsd", measures);
    ASSERT_TRUE(built.status.ok) << built.status.message;
    EXPECT_TRUE(built.value.CutShort());
    EXPECT_EQ(store.header.PointCount, 2000) << "the declared count is kept";
    // Sizing by the declared count would give about 3.1 × 2000 = 6200 entries. Sizing by the two
    // points held gives six, well under this bound of 100.
    EXPECT_LE(store.model.TriangleInfos.size(), 100u);
}

TEST(BuildModelFromScanFile, ARefusedFileStopsAfterLoadingWithoutAModel)
{
    TempDir dir;
    // A header the loader refuses, with no data lines after it.
    WriteFileBytes(dir / "other.rsd", "3 480 640 0 30 320 10 0 \r\n");
    ResourceStore store;
    ModelMeasures measures;
    int steps = 0;
    const Status built =
        BuildModelFromScanFile(store, dir / "other.rsd", measures, [&](int, const BuildStepTexts&) {
            ++steps;
        }).status;
    EXPECT_FALSE(built.ok);
    EXPECT_EQ(built.message, kScanBuildFailedText);
    // The callback ran for the loading step only: the build stops there, and no model is
    // allocated.
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(store.model.ModelAllocated);

    // The same store is reused: a file that does not exist fails with the same status text, and
    // its refusal carries the box text and an error icon.
    const Result<RawScanReading> missing =
        BuildModelFromScanFile(store, dir / "none.rsd", measures);
    EXPECT_FALSE(missing.status.ok);
    EXPECT_EQ(missing.status.message, kScanBuildFailedText);
    EXPECT_FALSE(missing.value.refusal.ok());
    EXPECT_EQ(missing.value.refusal.box, "Opening of cas RSD file Failed");
    EXPECT_EQ(missing.value.refusal.icon, MessageIcon::Error);
}

TEST(BuildModelFromScanFile, GivesTheSameModelOnOneThreadAndOnMany)
{
    TempDir dir;
    SyntheticScanSettings settings;
    settings.frames = 90;
    settings.rows = 200;
    settings.imageWidth = 150;
    settings.centerMark = 75;
    settings.radius = 30;
    ASSERT_TRUE(WriteSyntheticRawScan(settings, dir / "vase.rsd").ok);

    ResourceStore one, many;
    ModelMeasures m1, m8;
    // The empty braces pass no callback, and the last argument is the thread count, 1 here and 8
    // on the next line.
    ASSERT_TRUE(BuildModelFromScanFile(one, dir / "vase.rsd", m1, {}, 1).status.ok);
    ASSERT_TRUE(BuildModelFromScanFile(many, dir / "vase.rsd", m8, {}, 8).status.ok);
    const int32_t triangles = CountTriangles(one);
    ASSERT_EQ(triangles, CountTriangles(many));
    for (int32_t t = 0; t < triangles; ++t) {
        const auto i = static_cast<std::size_t>(t);
        // Whole records are compared as bytes, so the threaded build must give identical bits, not
        // just close values.
        ASSERT_EQ(std::memcmp(&one.model.ModelVertices[i], &many.model.ModelVertices[i],
                              sizeof(TriangleVertices)),
                  0)
            << "triangle " << t;
        ASSERT_EQ(
            std::memcmp(&one.model.FaceNormals[i], &many.model.FaceNormals[i], sizeof(FaceNormal)),
            0)
            << "triangle " << t;
    }
}

// A built cylinder with gaps, its grid put back to the values the first build started from, as
// the Smooth Surfaces and Adjustments windows do before they ask for a rebuild.
struct RebuildFixture {
    TempDir dir;
    ResourceStore store;
    ModelMeasures measures;
    // Kept as a value so that the rebuilds below can be compared with the first build's vertices
    // and averaged normals.
    ResourceStore built; // the model as the first build left it

    // Returns false if the file cannot be written or built, so callers can stop with a single
    // assert.
    bool Build()
    {
        if (!WriteSyntheticRawScan(SmallCylinder(), dir / "cylinder.rsd").ok ||
            !BuildModelFromScanFile(store, dir / "cylinder.rsd", measures).status.ok)
            return false;
        // The copy must be taken before RestoreRawGrid, which puts the grid back to its raw
        // values. Passing false keeps the frames in their order.
        built = store;
        RestoreRawGrid(store, false);
        return true;
    }
};

// Two stores with different triangle counts are never the same. Otherwise each triangle's vertices
// before the end mark are compared byte for byte.
bool SameVertices(const ResourceStore& a, const ResourceStore& b)
{
    const int32_t triangles = CountTriangles(a);
    if (triangles != CountTriangles(b))
        return false;
    for (std::size_t t = 0; t < static_cast<std::size_t>(triangles); ++t)
        if (std::memcmp(&a.model.ModelVertices[t], &b.model.ModelVertices[t],
                        sizeof(TriangleVertices)) != 0)
            return false;
    return true;
}

TEST(RebuildModelAfterSmoothing, RebuildsTheGridWithoutAveragingTheNormals)
{
    RebuildFixture f;
    ASSERT_TRUE(f.Build());
    std::vector<std::pair<int, std::string>> steps;
    const Status rebuilt = RebuildModelAfterSmoothing(
        f.store, f.measures, [&](int step, const char* text) { steps.emplace_back(step, text); });
    ASSERT_TRUE(rebuilt.ok) << rebuilt.message;
    const std::vector<std::pair<int, std::string>> expected = {
        {0, " Building 3D Data "},
        {1, " Triangulating 3D Data "},
        {2, " Reseting Model Around Origin "},
        {3, " Setting Surface Normals "}};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(SameVertices(f.store, f.built));
    // Plain face normals: computing them again changes nothing, while the first build's
    // averaged ones differ.
    ResourceStore plain = f.store;
    // Recomputing face normals on a copy shows what plain normals look like, so the rebuilt ones
    // can be told apart from averaged ones.
    ComputeFaceNormals(plain);
    bool averagedDiffer = false;
    for (std::size_t t = 0; t < static_cast<std::size_t>(CountTriangles(f.store)); ++t) {
        ASSERT_EQ(std::memcmp(&plain.model.FaceNormals[t], &f.store.model.FaceNormals[t],
                              sizeof(FaceNormal)),
                  0);
        averagedDiffer =
            averagedDiffer || std::memcmp(&f.built.model.FaceNormals[t],
                                          &f.store.model.FaceNormals[t], sizeof(FaceNormal)) != 0;
    }
    // At least one triangle must differ from the first build, or the check above could not tell
    // plain normals from averaged ones.
    EXPECT_TRUE(averagedDiffer);
}

TEST(RebuildModelAfterAdjustments, PatchedGivesTheBuiltModelUnpatchedLeavesTheGapsOpen)
{
    RebuildFixture f;
    ASSERT_TRUE(f.Build());
    std::vector<std::string> texts;
    // With patching on, the rebuild runs all six steps and ends on averaging, so both the vertices
    // and the normals must match the first build.
    ASSERT_TRUE(RebuildModelAfterAdjustments(f.store, true, f.measures, [&](int, const char* text) {
                    texts.emplace_back(text);
                }).ok);
    const std::vector<std::string> expected = {
        " Patching Open Areas  ",    " Building 3D Data ",
        " Triangulating 3D Data ",   " Reseting Model Around Origin ",
        " Setting Surface Normals ", " Averaging Surface Normals "};
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(SameVertices(f.store, f.built));
    const int32_t patched = CountTriangles(f.store);
    for (std::size_t t = 0; t < static_cast<std::size_t>(patched); ++t)
        ASSERT_EQ(std::memcmp(&f.built.model.FaceNormals[t], &f.store.model.FaceNormals[t],
                              sizeof(FaceNormal)),
                  0);

    // The grid is put back to its raw values again, as the fixture did, before the unpatched
    // rebuild.
    RestoreRawGrid(f.store, false);
    texts.clear();
    ASSERT_TRUE(
        RebuildModelAfterAdjustments(f.store, false, f.measures, [&](int, const char* text) {
            texts.emplace_back(text);
        }).ok);
    ASSERT_FALSE(texts.empty());
    // Without patching, the first step reports kRemovePatchStatusText instead of the patching
    // text, while the number of steps stays the same.
    EXPECT_EQ(texts.front(), kRemovePatchStatusText);
    EXPECT_EQ(texts.size(), expected.size());
    EXPECT_GT(CountTriangles(f.store), 0);
    // Gaps left open mean fewer triangles than the patched model has, but the model is not empty.
    EXPECT_LT(CountTriangles(f.store), patched);
}

TEST(RebuildModelAfterSmoothing, AnUnbuildableHeaderKeepsTheModel)
{
    RebuildFixture f;
    ASSERT_TRUE(f.Build());
    // Both rebuilds must fail on this header and leave the first model in place.
    f.store.header.CameraAngle = 0; // a zero sine: no 3D points can be built
    int steps = 0;
    EXPECT_FALSE(
        RebuildModelAfterSmoothing(f.store, f.measures, [&](int, const char*) { ++steps; }).ok);
    EXPECT_FALSE(RebuildModelAfterAdjustments(f.store, true, f.measures).ok);
    // Only the smoothing rebuild has a callback, and it ran once before the failure. The
    // adjustment rebuild was called without one.
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(SameVertices(f.store, f.built));
}

} // namespace
