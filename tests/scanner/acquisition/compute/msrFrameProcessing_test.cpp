/*
 * Tests the per-frame image steps of a scan: laser-line centroids, speckle filtering, the fused
 * filter-and-line walk, contour edges, texture columns, markers and overlays, folding, combining
 * and turning. It also tests ProcessFrame, the driver that chains these steps. Frames are small
 * synthetic bitmaps painted with Put, and results are read as pixels or as X values in a MapGrid.
 * Extraction writes the grid at CompileFrameIndex when Compiling is set, while Reviewing only
 * paints the frame. Rows left unwritten keep kNothingValue, which the checks use to tell stored
 * rows from skipped ones.
 */
#include "scanner/acquisition/compute/msrFrameProcessing.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scanner/acquisition/compute/FrameTestSupport.h"

using namespace geometry;

using namespace scanner;

namespace {

constexpr int kLevel = 20; // threshold T = 60
const Rgb kGreen{0, 255, 0};
const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};

// A Geometry scan with only the isolation level set; tests change aoi, CenterMark or Orientation
// on the returned copy.
FrameSettings Settings(ScanKind kind = ScanKind::Geometry)
{
    FrameSettings s;
    s.IsolationLevel = kLevel;
    s.kind = kind;
    return s;
}

// Compile flags whose index picks the grid frame to write; Reviewing stays false.
FrameProcessFlags Compiling(int32_t index = 0)
{
    FrameProcessFlags f;
    f.Compiling = true;
    f.CompileFrameIndex = index;
    return f;
}

double X(const MapGrid& grid, int32_t frame, int32_t row)
{
    const double x = grid.At(frame, row).X; // copied out: the record is packed
    return x;
}

// ----- laser line --------------------------------------------------------------------------

TEST(ExtractLaserLine, CentroidWeighsOnlyPixelsAboveThreshold)
{
    FrameBitmap f = MakeFrame(20, 4);
    Put(f, 10, 1, Grey(100)); // b 300
    Put(f, 11, 1, Grey(50));  // b 150
    Put(f, 12, 1, Grey(20));  // b 60 = T: not counted
    MapGrid grid = MakeGrid(3, 4);
    // Index 2 writes frame 2 of the 3-frame grid; frame 1 is checked below to stay untouched.
    ExtractLaserLine(f, Settings(), Compiling(2), &grid);
    // (10 * 300 + 11 * 150) / 450; a weight sum starting at 1 would pull it toward column 0.
    EXPECT_EQ(X(grid, 2, 1), (10.0 * 300 + 11.0 * 150) / 450.0);
    // The centroid 4650 / 450, about 10.33, falls in column 10, which is painted green.
    EXPECT_EQ(Get(f, 10, 1), kGreen);
    for (int32_t row : {0, 2, 3})
        EXPECT_EQ(X(grid, 2, row), kNothingValue) << row;
    EXPECT_EQ(X(grid, 1, 1), kNothingValue);
}

TEST(ExtractLaserLine, StoresNothingForColumnZeroOrOutsideCompile)
{
    FrameBitmap f = MakeFrame(20, 3);
    Put(f, 0, 0, Grey(200)); // only column 0 bright: centroid 0
    Put(f, 7, 1, Grey(200));
    MapGrid grid = MakeGrid(1, 3);
    FrameProcessFlags review;
    review.Reviewing = true;
    ExtractLaserLine(f, Settings(), review, &grid);
    EXPECT_EQ(X(grid, 0, 1), kNothingValue) << "review only marks the frame";
    EXPECT_EQ(Get(f, 7, 1), kGreen);
    ExtractLaserLine(f, Settings(), Compiling(), &grid);
    EXPECT_EQ(X(grid, 0, 0), kNothingValue);
    EXPECT_EQ(Get(f, 0, 0), Grey(200)) << "column 0 is never marked";
    // A single bright pixel gives its own column exactly as the centroid.
    EXPECT_EQ(X(grid, 0, 1), 7.0);
}

TEST(ExtractLaserLine, CentroidBetweenTwoSpotsStoresButPaintsNothing)
{
    FrameBitmap f = MakeFrame(20, 1);
    Put(f, 4, 0, Grey(100));
    Put(f, 8, 0, Grey(100));
    MapGrid grid = MakeGrid(1, 1);
    ExtractLaserLine(f, Settings(), Compiling(), &grid);
    // Equal weights at 4 and 8 give 6, a dark column. The value is stored, yet neither column 6
    // nor the bright spots are repainted.
    EXPECT_EQ(X(grid, 0, 0), 6.0);
    EXPECT_EQ(Get(f, 6, 0), kBlack);
    EXPECT_EQ(Get(f, 4, 0), Grey(100));
}

TEST(ExtractLaserLine, AreaOfInterestLimitsRowsAndColumnsAndClampsRight)
{
    FrameBitmap f = MakeFrame(16, 8);
    for (int32_t y = 0; y < 8; ++y) {
        Put(f, 2, y, Grey(100));  // left of the area
        Put(f, 15, y, Grey(100)); // last column, inside when Right is clamped
    }
    FrameSettings s = Settings();
    s.aoi = {4, 16, 2, 6, true}; // Right = width: one past the last column
    MapGrid grid = MakeGrid(1, 8);
    // Column 2 lies left of Left 4 and rows outside 2 to 5 are skipped, so only column 15 counts,
    // and only in rows 2 to 5.
    ExtractLaserLine(f, s, Compiling(), &grid);
    for (int32_t y = 0; y < 8; ++y) {
        if (y >= 2 && y < 6)
            EXPECT_EQ(X(grid, 0, y), 15.0) << y;
        else
            EXPECT_EQ(X(grid, 0, y), kNothingValue) << y;
    }
}

TEST(ExtractLaserLine, RowsBeyondTheGridAreNotStored)
{
    FrameBitmap f = MakeFrame(8, 6);
    for (int32_t y = 0; y < 6; ++y)
        Put(f, 3, y, Grey(100));
    // The frame has 6 rows but the grid holds 4 per frame, so rows 4 and 5 must be dropped.
    MapGrid grid = MakeGrid(2, 4);
    ExtractLaserLine(f, Settings(), Compiling(1), &grid);
    EXPECT_EQ(X(grid, 1, 3), 3.0);
    ExtractLaserLine(f, Settings(), Compiling(2), &grid); // frame beyond the grid: no write
    // Frame 0 was never compiled, so it must still be empty after both calls.
    EXPECT_EQ(X(grid, 0, 0), kNothingValue);
}

// ----- speckle filter ------------------------------------------------------------------------

TEST(FilterSpeckles, ClearsIsolatedPixelsAndTheBorder)
{
    FrameBitmap f = MakeFrame(12, 10);
    Put(f, 5, 5, Grey(100)); // isolated
    Put(f, 8, 3, Grey(100)); // a pair: each has a bright neighbour
    Put(f, 9, 4, Grey(100));
    Put(f, 3, 7, Grey(100)); // neighbour exactly at T is not dark
    Put(f, 4, 7, Grey(kLevel));
    Put(f, 1, 5, Grey(100)); // in the border
    Put(f, 10, 5, Grey(100));
    // A bright pixel with no bright neighbour is cleared. Every pixel within two of the frame's
    // edge is also cleared, as columns 1 and 10 of this 12-wide frame show.
    FilterSpeckles(f, Settings());
    EXPECT_EQ(Get(f, 5, 5), kBlack);
    EXPECT_EQ(Get(f, 8, 3), Grey(100));
    EXPECT_EQ(Get(f, 9, 4), Grey(100));
    EXPECT_EQ(Get(f, 3, 7), Grey(100));
    EXPECT_EQ(Get(f, 1, 5), kBlack);
    EXPECT_EQ(Get(f, 10, 5), kBlack);
}

TEST(FilterSpeckles, BorderOfTheAreaOfInterestOnly)
{
    FrameBitmap f = MakeFrame(12, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x)
            Put(f, x, y, Grey(30)); // bright everywhere, so nothing is isolated
    FrameSettings s = Settings();
    s.aoi = {3, 12, 2, 9, true}; // Right clamps to column 11
    FilterSpeckles(f, s);
    // The cleared border is two pixels wide inside the area: rows 2–3 and 7–8, and columns 3–4 and
    // 10–11. Bottom 9 is taken as one past the last row, 8. Nothing outside the area changes.
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            const bool inArea = y >= 2 && y <= 8 && x >= 3 && x <= 11;
            const bool border = inArea && (y <= 3 || y >= 7 || x <= 4 || x >= 10);
            EXPECT_EQ(Get(f, x, y), border ? kBlack : Grey(30)) << x << "," << y;
        }
    }
}

// apply switches the area of interest on or off; level is the isolation level.
struct FusedCase {
    bool apply;
    int level;
};

class FusedLineTest : public ::testing::TestWithParam<FusedCase> {};

// The fused walk must give the pixels and values of the two passes one after the other.
TEST_P(FusedLineTest, EqualsFilterThenLine)
{
    const FusedCase c = GetParam();
    // A fixed seed gives the same random frame on every run.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> chance(0, 99);
    FrameBitmap f = MakeFrame(70, 40);
    for (uint8_t& b : f.pixels)
        b = static_cast<uint8_t>(chance(random) < 12 ? value(random) : value(random) / 16);
    FrameSettings s = Settings();
    s.IsolationLevel = c.level;
    s.aoi = {5, 70, 3, 40, c.apply};
    // Both paths start from the same pixels: separate is a copy taken before either runs.
    FrameBitmap separate = f;
    MapGrid separateGrid = MakeGrid(1, 40);
    FilterSpeckles(separate, s);
    ExtractLaserLine(separate, s, Compiling(), &separateGrid);
    MapGrid fusedGrid = MakeGrid(1, 40);
    FilterAndExtractLaserLine(f, s, Compiling(), &fusedGrid);
    // Both the painted pixels and every row's X must match.
    EXPECT_EQ(f.pixels, separate.pixels);
    int stored = 0;
    for (int32_t y = 0; y < 40; ++y) {
        EXPECT_EQ(X(fusedGrid, 0, y), X(separateGrid, 0, y)) << y;
        stored += X(separateGrid, 0, y) != kNothingValue;
    }
    EXPECT_GT(stored, 0) << "the case must exercise stored rows";
}

// Levels 5, 20 and 90 vary how many pixels count as bright, with the area both off and on.
INSTANTIATE_TEST_SUITE_P(Table, FusedLineTest,
                         ::testing::Values(FusedCase{false, 20}, FusedCase{true, 20},
                                           FusedCase{false, 90}, FusedCase{true, 5}));

// ----- contour -------------------------------------------------------------------------------

TEST(ExtractContour, StoresRightmostEdgeLeftOfCentre)
{
    FrameBitmap f = MakeFrame(20, 1);
    for (int32_t x : {3, 4, 8, 12, 13})
        Put(f, x, 0, Grey(100));
    FrameSettings s = Settings(ScanKind::Contour);
    // CenterMark 12 splits the row. The run at 12–13 ends right of it, so the rightmost
    // bright-to-dark edge on the left is the lone pixel at 8.
    s.CenterMark = 12;
    MapGrid grid = MakeGrid(1, 1);
    ExtractContour(f, s, Compiling(), &grid);
    EXPECT_EQ(X(grid, 0, 0), 8.0) << "the edge at 13 lies right of the centre";
    // Here pixels that end a bright run turn white, and the first pixels of the two-pixel runs
    // turn green.
    EXPECT_EQ(Get(f, 3, 0), kGreen);
    EXPECT_EQ(Get(f, 4, 0), kWhite);
    EXPECT_EQ(Get(f, 8, 0), kWhite);
    EXPECT_EQ(Get(f, 12, 0), kGreen);
    EXPECT_EQ(Get(f, 13, 0), kWhite);
}

TEST(ExtractContour, StaysInsideAreaClampedToTheFrame)
{
    FrameBitmap f = MakeFrame(10, 2);
    for (int32_t x = 0; x < 10; ++x)
        Put(f, x, 1, Grey(100));
    FrameSettings s = Settings(ScanKind::Contour);
    s.CenterMark = 10;
    s.aoi = {0, 10, 0, 2, true}; // Right = width
    MapGrid grid = MakeGrid(1, 2);
    ExtractContour(f, s, Compiling(), &grid);
    // Columns 1..7 are walked (Right clamps to 9, minus 2); no bright-to-dark edge among them.
    EXPECT_EQ(X(grid, 0, 1), kNothingValue);
    EXPECT_EQ(Get(f, 0, 1), Grey(100));
    // Column 7, the last one walked, is painted green, while columns 0 and 8 lie outside the walk
    // and keep their colour.
    EXPECT_EQ(Get(f, 7, 1), kGreen);
    EXPECT_EQ(Get(f, 8, 1), Grey(100));
}

// ----- texture column ------------------------------------------------------------------------

TEST(ExtractTextureColumn, CopiesCentreColumnAndDimsTheRest)
{
    FrameBitmap f = MakeFrame(9, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 9; ++x)
            Put(f, x, y, {100 + x, 60 + y, 4});
    FrameSettings s = Settings(ScanKind::Texture);
    s.CenterMark = 4;
    // The strip has one column per compile frame; index 1 fills strip column 1 with the centre
    // column.
    FrameBitmap strip = MakeFrame(3, 2);
    ExtractTextureColumn(f, s, Compiling(1), &strip);
    EXPECT_EQ(Get(strip, 1, 0), (Rgb{104, 60, 4}));
    EXPECT_EQ(Get(strip, 1, 1), (Rgb{104, 61, 4}));
    // Strip columns of other frames stay black.
    EXPECT_EQ(Get(strip, 0, 0), kBlack);
    EXPECT_EQ(Get(f, 4, 0), (Rgb{104, 60, 4}));
    // Column 3 keeps its colour, dimmed by 8 a channel with blue clamped at 0. Columns 6 and 0
    // turn grey at their channel average less 16 and 48.
    EXPECT_EQ(Get(f, 3, 0), (Rgb{95, 52, 0}));
    const int grey2 = (106 + 60 + 4) / 3 - 16;
    EXPECT_EQ(Get(f, 6, 0), Grey(grey2));
    const int grey0 = (100 + 60 + 4) / 3 - 48;
    EXPECT_EQ(Get(f, 0, 0), Grey(grey0));
}

TEST(ExtractTextureColumn, StopFrameAndReviewCopyNothing)
{
    FrameBitmap f = MakeFrame(5, 1);
    Put(f, 2, 0, Grey(90));
    // Kept to show that the review call changes no pixel.
    const FrameBitmap before = f;
    FrameSettings s = Settings(ScanKind::Texture);
    s.CenterMark = 2;
    FrameBitmap strip = MakeFrame(3, 1);
    FrameProcessFlags review;
    review.Reviewing = true;
    ExtractTextureColumn(f, s, review, &strip);
    EXPECT_EQ(f.pixels, before.pixels) << "review leaves the frame unshaded";
    ExtractTextureColumn(f, s, Compiling(3), &strip); // the stop frame: one past the strip
    // The strip still equals a fresh black 3 x 1 frame, so neither call wrote to it.
    EXPECT_EQ(strip.pixels, MakeFrame(3, 1).pixels);
}

// ----- markers and overlays ------------------------------------------------------------------

struct MarkerCase {
    int32_t centerMark;
    int32_t column;
};

class DrawColumnMarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(DrawColumnMarkerTest, PaintsOneColumnInsideTheImage)
{
    const MarkerCase c = GetParam();
    FrameBitmap f = MakeFrame(8, 3);
    DrawColumnMarker(f, c.centerMark);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(Get(f, x, y), x == c.column ? kWhite : kBlack) << x << "," << y;
}

// A mark of 0 is drawn at column 1. Marks past either side clamp to column 0 or to the last
// column, 7.
INSTANTIATE_TEST_SUITE_P(Table, DrawColumnMarkerTest,
                         ::testing::Values(MarkerCase{0, 1}, MarkerCase{8, 7}, MarkerCase{3, 3},
                                           MarkerCase{12, 7}, MarkerCase{-4, 0}));

TEST(DrawAoiOverlay, TintsOutsideAndDrawsTheBorder)
{
    FrameBitmap f = MakeFrame(10, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x)
            Put(f, x, y, {x == 0 ? 240 : 50, 230, 10});
    DrawAoiOverlay(f, AreaOfInterest{2, 10, 1, 8, true}); // Right and Bottom one past the frame
    const Rgb border{64, 128, 255};
    EXPECT_EQ(Get(f, 4, 4), (Rgb{50, 230, 10})) << "inside stays";
    EXPECT_EQ(Get(f, 0, 4), kWhite) << "red 240 + 32 passes 255";
    // Outside the area red gains 32, green saturates at 255 and blue comes out 255.
    EXPECT_EQ(Get(f, 1, 4), (Rgb{82, 255, 255}));
    EXPECT_EQ(Get(f, 2, 4), border);
    EXPECT_EQ(Get(f, 9, 4), border) << "Right clamps onto the last column";
    EXPECT_EQ(Get(f, 5, 1), border);
    EXPECT_EQ(Get(f, 5, 7), border) << "Bottom clamps onto the last row";
    // Row 0 lies above Top 1, so it gets the same tint as column 1.
    EXPECT_EQ(Get(f, 5, 0), (Rgb{82, 255, 255}));
}

// ----- whole-frame operations ----------------------------------------------------------------

struct FoldCase {
    int32_t width;
    int32_t kept;
};

class FoldFrameTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldFrameTest, KeepsTheBrighterOfMirrorPixels)
{
    const FoldCase c = GetParam();
    FrameBitmap f = MakeFrame(c.width, 1);
    for (int32_t x = 0; x < c.width; ++x)
        Put(f, x, 0, Grey(10 + x));
    Put(f, 0, 0, Grey(200)); // brighter than its mirror: stays
    // Each pixel left of the middle takes the brighter of itself and its mirror at width - 1 - x.
    // For width 7, column 1 gets Grey(15) from column 5, and pixels from the middle on turn black.
    const FrameBitmap folded = FoldFrame(f);
    EXPECT_EQ(Get(folded, 0, 0), Grey(200));
    for (int32_t x = 1; x < c.kept; ++x)
        EXPECT_EQ(Get(folded, x, 0), Grey(10 + c.width - 1 - x)) << x;
    for (int32_t x = c.kept; x < c.width; ++x)
        EXPECT_EQ(Get(folded, x, 0), kBlack) << x;
}

// Width 7 keeps 3 columns, so its middle column 3 is blanked too.
INSTANTIATE_TEST_SUITE_P(Table, FoldFrameTest,
                         ::testing::Values(FoldCase{7, 3}, FoldCase{8, 4}, FoldCase{2, 1}));

TEST(CombineStreams, TakesMirroredSecondCameraWhenStrictlyBrighter)
{
    FrameBitmap one = MakeFrame(4, 1);
    FrameBitmap two = MakeFrame(4, 1);
    Put(one, 0, 0, Grey(50));
    Put(two, 3, 0, Grey(60)); // mirror of column 0: brighter
    Put(one, 1, 0, {90, 0, 0});
    Put(two, 2, 0, {0, 0, 90}); // tie: camera 1 stays
    Put(two, 0, 0, Grey(5));    // mirror of column 3
    // Column 0 takes camera two's column 3 because its brightness 180 beats 150. Column 3 takes
    // Grey(5) from two's column 0 over camera one's black.
    const FrameBitmap combined = CombineStreams(one, two);
    EXPECT_EQ(Get(combined, 0, 0), Grey(60));
    EXPECT_EQ(Get(combined, 1, 0), (Rgb{90, 0, 0}));
    EXPECT_EQ(Get(combined, 3, 0), Grey(5));
}

TEST(TurnFrame, MapsPixelsClockwiseAndCounterClockwise)
{
    FrameBitmap f = MakeFrame(3, 2); // W 3, H 2
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            Put(f, x, y, {x, y, 7});
    const FrameBitmap cw = TurnFrame(f, true);
    const FrameBitmap ccw = TurnFrame(f, false);
    ASSERT_EQ(cw.width, 2);
    ASSERT_EQ(cw.height, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 2; ++x) {
            // Clockwise, output (x, y) comes from source column y, row H - 1 - x.
            // Counter-clockwise, it comes from column W - 1 - y, row x.
            EXPECT_EQ(Get(cw, x, y), (Rgb{y, 2 - 1 - x, 7})) << x << "," << y;
            EXPECT_EQ(Get(ccw, x, y), (Rgb{3 - 1 - y, x, 7})) << x << "," << y;
        }
    }
    FrameBitmap back = cw;
    // Turning the clockwise frame counter-clockwise must restore the original; RotateLiveFrame
    // with true then turns it clockwise again.
    RotateFrameByOrientation(back, FrameOrientation::CCW);
    EXPECT_EQ(back.pixels, f.pixels);
    RotateLiveFrame(back, true);
    EXPECT_EQ(back.pixels, cw.pixels);
}

TEST(OrientationFromIndex, NoSelectionTurnsCounterClockwise)
{
    EXPECT_EQ(OrientationFromIndex(0), FrameOrientation::NoRotation);
    EXPECT_EQ(OrientationFromIndex(1), FrameOrientation::CW);
    EXPECT_EQ(OrientationFromIndex(2), FrameOrientation::CCW);
    // -1, the no-selection index, maps to CCW like 2.
    EXPECT_EQ(OrientationFromIndex(-1), FrameOrientation::CCW);
}

// ----- the driver ----------------------------------------------------------------------------

TEST(ProcessFrame, DoesNothingOutsideReviewAndCompile)
{
    FrameBitmap image = MakeFrame(2, 2);
    FrameOutputs outputs;
    outputs.Image1 = &image;
    ProcessFrame(MakeFrame(6, 4), Settings(), FrameProcessFlags{}, outputs);
    // Neither flag is set, so Image1 keeps its 2 x 2 size: no output was written.
    EXPECT_EQ(image.width, 2);
}

TEST(ProcessFrame, TextureReviewShowsMarkerAndTextureCompileDoesNot)
{
    FrameSettings s = Settings(ScanKind::Texture);
    s.CenterMark = 3;
    s.aoi = {1, 5, 1, 3, true}; // no overlay for texture scans
    FrameBitmap f = MakeFrame(6, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            Put(f, x, y, Grey(100));
    FrameBitmap image;
    FrameOutputs outputs;
    outputs.Image1 = &image;
    FrameProcessFlags review;
    review.Reviewing = true;
    ProcessFrame(f, s, review, outputs);
    // Review draws the white centre marker at column 3.
    EXPECT_EQ(Get(image, 3, 0), kWhite);
    EXPECT_EQ(Get(image, 0, 0), Grey(100)) << "unshaded, untinted";
    FrameBitmap strip = MakeFrame(2, 4);
    outputs.TextureBitmap = &strip;
    ProcessFrame(f, s, Compiling(0), outputs);
    EXPECT_EQ(Get(image, 3, 0), Grey(100)) << "the sampled column, no marker";
    EXPECT_EQ(Get(image, 0, 0), Grey(100 - 48));
    // Compile frame 0 copies the centre column into strip column 0.
    EXPECT_EQ(Get(strip, 0, 2), Grey(100));
}

TEST(ProcessFrame, TurnsFoldsExtractsAndOverlays)
{
    // An 8 x 10 frame turned clockwise becomes 10 x 8; a bright source row 2 becomes output
    // column 10 - 1 - 2 = 7 in every row.
    FrameBitmap f = MakeFrame(8, 10);
    for (int32_t x = 0; x < 8; ++x)
        Put(f, x, 2, Grey(120));
    FrameSettings s = Settings();
    s.Orientation = FrameOrientation::CW;
    s.CenterMark = 4;
    MapGrid grid = MakeGrid(2, 10);
    FrameBitmap image;
    FrameOutputs outputs;
    outputs.grid = &grid;
    outputs.Image1 = &image;
    ProcessFrame(f, s, Compiling(1), outputs);
    ASSERT_EQ(image.width, 10);
    for (int32_t y = 2; y < 4; ++y)
        EXPECT_EQ(X(grid, 1, y), 7.0) << y;
    EXPECT_EQ(X(grid, 1, 0), kNothingValue) << "speckle border";
    EXPECT_EQ(Get(image, 4, 3), kWhite) << "centre marker";
    // Compiling draws the centre marker at CenterMark 4 and paints the line pixel green.
    EXPECT_EQ(Get(image, 7, 3), kGreen);

    // Folded, the column at 7 of a width-10 frame lands on 2.
    s.FoldCompileFrames = true;
    s.aoi = {0, 9, 0, 8, true}; // rows 0, 1, 6 and 7 and columns 0, 1, 8 and 9 are its border
    MapGrid folded = MakeGrid(1, 10);
    outputs.grid = &folded;
    ProcessFrame(f, s, Compiling(0), outputs);
    // Folding leaves the left half of the width-10 frame, so the line at 7 moves to its mirror 10
    // - 1 - 7 = 2.
    EXPECT_EQ(X(folded, 0, 3), 2.0);
    // Row 6 lies in the area's border, so nothing is stored there.
    EXPECT_EQ(X(folded, 0, 6), kNothingValue);
    EXPECT_EQ(Get(image, 9, 3), (Rgb{64, 128, 255})) << "the area's right border line";
}

} // namespace
