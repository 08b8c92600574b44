// The preview's grid, patching, smoothing, 3D build, sweep and normals on small grids.
#include <cmath>

#include <gtest/gtest.h>

#include "scanner/acquisition/compute/msrBuild3DDataPM.h"
#include "scanner/acquisition/compute/msrPatchDataPM.h"
#include "scanner/acquisition/compute/msrPreSmoothDataPM.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"
#include "scanner/acquisition/compute/msrSurfaceNormalsPM.h"
#include "scanner/acquisition/compute/msrTriangulationPM.h"

using namespace geometry;

using namespace scanner;

namespace {

// Builds a store whose header claims `frames` frames and `rows` rows. The grid itself keeps
// kScannerGridFrames frames and more rows than asked: the next test expects 5 rows to give 15.
ScannerStore Grid(int32_t frames, int32_t rows)
{
    ScannerStore store;
    AllocPointGrid(store, rows);
    store.header.FrameCount = frames;
    store.header.RowCount = rows;
    return store;
}

// Writes only X and Z of one cell and leaves Y alone. The triangulation tests show that a vertex's
// Y is taken from its row index.
void Set(ScannerStore& s, int32_t frame, int32_t row, double x, double z = 0)
{
    s.grid.At(frame, row).X = x;
    s.grid.At(frame, row).Z = z;
}

TEST(RecordMaps, GridIsClearedAndCounted)
{
    ScannerStore s = Grid(3, 5);
    // The grid's frame count is the fixed kScannerGridFrames, not the 3 the header claims, so
    // cells past FrameCount exist and can hold points.
    EXPECT_EQ(s.grid.frames, kScannerGridFrames);
    EXPECT_EQ(s.grid.rows, 15);
    Set(s, 0, 0, 1);
    Set(s, 2, 4, 1);
    Set(s, 3, 0, 1); // beyond FrameCount: not counted
    EXPECT_EQ(CountGridPoints(s), 2);
    // What the file declared plays no part: the preview is sized by the points it holds.
    s.header.PointCount = 9;
    EXPECT_EQ(CountGridPoints(s), 2);
    s.header.PointCount = 2000 * 8192;
    EXPECT_EQ(PreviewCapacity(s), 6);
    // After InitPointGrid the two points are gone and the count drops to 0.
    InitPointGrid(s, 5);
    s.header.PointCount = 0;
    EXPECT_EQ(CountGridPoints(s), 0);
    FreePointGrid(s);
    // Freeing clears the allocation flag as well as emptying the storage.
    EXPECT_FALSE(s.PointGridAllocated);
    EXPECT_TRUE(s.grid.points.empty());
}

TEST(Triangulate, EmptyGridStillHasAnEndEntry)
{
    ScannerStore s = Grid(4, 6);
    // Even with no triangle, the list ends in one entry whose Vertex1.X is kNothingValue.
    // ComputeFaceNormals treats that entry as its stop mark.
    EXPECT_EQ(Triangulate(s), 0);
    ASSERT_EQ(s.PreviewTriangles.size(), 1u);
    EXPECT_EQ(s.PreviewTriangles[0].Vertex1.X, kNothingValue);
    ComputeFaceNormals(s); // must stop at the end entry
    EXPECT_EQ(s.PreviewTriangles[0].Normal.X, kNothingValue);
}

TEST(Triangulate, OnePointOrLowRowsGiveNoTriangle)
{
    ScannerStore s = Grid(4, 6);
    // A lone point at frame 1, row 4 has no neighbours to close a quad.
    Set(s, 1, 4, 5);
    EXPECT_EQ(Triangulate(s), 0);
    for (int32_t f = 0; f < 4; ++f)
        for (int32_t r = 0; r < 3; ++r)
            Set(s, f, r, 5);
    // Clearing the lone point leaves only rows 0 to 2 filled, in every frame. These rows give no
    // triangle even though every quad among them is complete.
    Set(s, 1, 4, kNothingValue);
    EXPECT_EQ(Triangulate(s), 0) << "rows 0 to 2 carry no triangle";
    EXPECT_EQ(CountPreviewTriangles(s), 0);
}

TEST(Triangulate, FourPointsGiveTwoTrianglesSharingTheDiagonal)
{
    ScannerStore s = Grid(4, 6);
    Set(s, 1, 4, 10, 1);
    Set(s, 2, 4, 20, 2);
    Set(s, 2, 3, 30, 3);
    Set(s, 1, 3, 40, 4);
    // Triangle a runs (frame 1, row 4) to (2, 4) to (2, 3), and b runs (1, 4) to (2, 3) to (1, 3).
    // Both share the diagonal from (1, 4) to (2, 3). Each vertex's Y is its row and its Z is the
    // cell's Z.
    ASSERT_EQ(Triangulate(s), 2);
    const PreviewTriangle a = s.PreviewTriangles[0];
    const PreviewTriangle b = s.PreviewTriangles[1];
    EXPECT_EQ(a.Vertex1.X, 10);
    EXPECT_EQ(a.Vertex1.Y, 4);
    EXPECT_EQ(a.Vertex1.Z, 1);
    EXPECT_EQ(a.Vertex2.X, 20);
    EXPECT_EQ(a.Vertex3.X, 30);
    EXPECT_EQ(a.Vertex3.Y, 3);
    EXPECT_EQ(b.Vertex1.X, 10);
    EXPECT_EQ(b.Vertex2.X, 30);
    EXPECT_EQ(b.Vertex3.X, 40);
    // Frame records the lower of the two frames that the quad spans.
    EXPECT_EQ(a.Frame, 1);
    // The end entry follows straight after the two triangles.
    EXPECT_EQ(s.PreviewTriangles[2].Vertex1.X, kNothingValue);
}

TEST(Triangulate, LastFrameClosesOntoFrameZero)
{
    // With three frames, the strip of frame 2 pairs with frame 0. Corners (2, 5), (0, 5) and (0,
    // 4) form one triangle with Frame 2. Its second vertex holds frame 0's X, which is 2.
    ScannerStore s = Grid(3, 6);
    Set(s, 2, 5, 1);
    Set(s, 0, 5, 2);
    Set(s, 0, 4, 3);
    ASSERT_EQ(Triangulate(s), 1);
    EXPECT_EQ(s.PreviewTriangles[0].Frame, 2);
    EXPECT_EQ(s.PreviewTriangles[0].Vertex2.X, 2);

    ScannerStore one = Grid(1, 6); // frame 0 is its own closing strip
    Set(one, 0, 5, 1);
    Set(one, 0, 4, 2);
    // With one frame, each corner pair is used twice: (0, 5), (0, 5), (0, 4) and (0, 5), (0, 4),
    // (0, 4) are both complete, so there are two triangles.
    EXPECT_EQ(Triangulate(one), 2);
}

TEST(Triangulate, LongestScanStaysInsideTheGrid)
{
    // Every grid frame is filled, even those past FrameCount. With 4 rows only the strip whose
    // upper row is 3 counts, giving 2 triangles for each of the kMaxScannerFrames frames.
    ScannerStore s = Grid(kMaxScannerFrames, 4);
    for (int32_t f = 0; f < kScannerGridFrames; ++f)
        for (int32_t r = 0; r < 4; ++r)
            Set(s, f, r, 1);
    EXPECT_EQ(Triangulate(s), 2 * kMaxScannerFrames);
}

TEST(ComputeFaceNormals, UnitNormalAndZeroForDegenerate)
{
    ScannerStore s = Grid(2, 6);
    // The three entries are filled by hand: a right triangle, a degenerate triangle whose corners
    // lie on one line, and a default entry that serves as the end mark.
    s.PreviewTriangles.resize(3);
    s.ModelAllocated = true;
    s.PreviewTriangles[0].Vertex1 = {0, 0, 0};
    s.PreviewTriangles[0].Vertex2 = {1, 0, 0};
    s.PreviewTriangles[0].Vertex3 = {1, 2, 0};
    s.PreviewTriangles[1].Vertex1 = {0, 0, 0};
    s.PreviewTriangles[1].Vertex2 = {1, 1, 1};
    s.PreviewTriangles[1].Vertex3 = {2, 2, 2};
    ComputeFaceNormals(s);
    // a = V1 - V2 = (-1, 0, 0), b = V2 - V3 = (0, -2, 0), a x b = (0, 0, 2).
    EXPECT_EQ(s.PreviewTriangles[0].Normal.Z, 1.0);
    EXPECT_EQ(s.PreviewTriangles[0].Normal.X, 0.0);
    // Collinear corners give a zero cross product, and that normal reads 0 in each checked part.
    EXPECT_EQ(s.PreviewTriangles[1].Normal.X, 0.0);
    EXPECT_EQ(s.PreviewTriangles[1].Normal.Z, 0.0);
    // Entry 2 is the end mark and keeps kNothingValue.
    EXPECT_EQ(s.PreviewTriangles[2].Normal.X, kNothingValue);
}

TEST(ComputeFaceNormals, ThreadsGiveTheResultOfOneAndStopAtTheEnd)
{
    ScannerStore one = Grid(2, 6);
    // 400 entries get differing corners, entry 400 stays default as the end mark, and spare
    // entries follow it.
    one.PreviewTriangles.resize(501);
    for (int k = 0; k < 400; ++k) {
        PreviewTriangle& t = one.PreviewTriangles[static_cast<std::size_t>(k)];
        t.Vertex1 = {k * 0.5, 1.0 * k, 3};
        t.Vertex2 = {1, k * 0.25, -k * 1.5};
        t.Vertex3 = {-2.0 * k, 7, k * 0.125};
    }
    // Entries after the end keep their corners but get no normal.
    one.PreviewTriangles[450].Vertex1 = {1, 0, 0};
    ScannerStore many = one;
    // One thread and seven threads must give bit-equal normals over all 501 entries, so the
    // comparison uses EXPECT_EQ rather than EXPECT_NEAR.
    ComputeFaceNormals(one, 1);
    ComputeFaceNormals(many, 7);
    for (std::size_t k = 0; k < one.PreviewTriangles.size(); ++k) {
        EXPECT_EQ(one.PreviewTriangles[k].Normal.X, many.PreviewTriangles[k].Normal.X) << k;
        EXPECT_EQ(one.PreviewTriangles[k].Normal.Z, many.PreviewTriangles[k].Normal.Z) << k;
    }
    EXPECT_NE(many.PreviewTriangles[399].Normal.X, kNothingValue);
    EXPECT_EQ(many.PreviewTriangles[450].Normal.X, kNothingValue);
}

TEST(Build3DData, CentresDividesAndTurns)
{
    ScannerStore s = Grid(4, 2);
    s.header.CameraAngle = 90;
    s.header.CenterMark = 10;
    Set(s, 0, 0, 15);
    Set(s, 1, 0, 14);
    ASSERT_TRUE(Build3DData(s, 1).ok);
    // With 4 frames the step between frames is 90 degrees.
    EXPECT_EQ(s.header.AngleStep, 90.0);
    const double x0 = s.grid.At(0, 0).X;
    const double z0 = s.grid.At(0, 0).Z;
    // Frame 0 takes 15 minus the centre mark 10, giving 5. The division leaves that unchanged at
    // this camera angle, and frame 0 is not turned, so Z is 0.
    EXPECT_EQ(x0, 5.0);
    EXPECT_EQ(z0, 0.0);
    const double x1 = s.grid.At(1, 0).X;
    const double z1 = s.grid.At(1, 0).Z;
    // Frame 1 gives 14 − 10 = 4, turned one 90-degree step onto Z. The check uses NEAR because the
    // turn leaves a tiny X.
    EXPECT_NEAR(x1, 0.0, 1e-12);
    EXPECT_NEAR(z1, 4.0, 1e-12);
    // A cell with no point stays empty through the build.
    const double missing = s.grid.At(2, 0).Z;
    EXPECT_EQ(missing, kNothingValue);
    // A camera angle of 180 is refused.
    s.header.CameraAngle = 180;
    EXPECT_FALSE(Build3DData(s, 1).ok);
}

TEST(PatchData, FillsAGapAlongTheFrameAndFlagsIt)
{
    ScannerStore s = Grid(3, 8);
    Set(s, 1, 1, 10);
    Set(s, 1, 4, 16);
    // Frame 1 has X 10 at row 1 and X 16 at row 4, with rows 2 and 3 empty. They are filled on the
    // straight line between: 10 + 6 × 1/3 = 12 at row 2, and 14 at row 3.
    PatchData(s);
    const double mid = s.grid.At(1, 2).X;
    const uint8_t flag = s.grid.At(1, 3).FilledInFrame;
    EXPECT_EQ(mid, 12.0);
    EXPECT_EQ(flag, 1);
}

TEST(PreSmooth, LowPassesAverageNeighbours)
{
    ScannerStore s = Grid(3, 3);
    for (int32_t f = 0; f < 3; ++f)
        for (int32_t r = 0; r < 3; ++r)
            Set(s, f, r, 3);
    Set(s, 1, 1, 12);
    // A flat field of 3 with a spike of 12 in the middle. With the first flag set, the spike is
    // pulled down toward its neighbours.
    PreSmooth(s, true, false);
    const double centre = s.grid.At(1, 1).X;
    EXPECT_NE(centre, 12.0);
    EXPECT_LT(centre, 12.0);
    // With the first flag clear, the smoothed value does not change.
    PreSmooth(s, false, false);
    const double same = s.grid.At(1, 1).X;
    EXPECT_EQ(same, centre);
}

} // namespace
