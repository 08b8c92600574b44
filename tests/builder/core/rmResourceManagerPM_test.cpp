/*
 * Checks the resource store's allocation, counting and settings-file routines on hand-made data.
 * StoreWithGrid allocates a point grid and then clears it. AddTriangle and EndModel append
 * triangles with an end mark (Frame kNothing) to the four parallel model arrays, so that counting,
 * marking and showing can be checked without building a scan. The grid tests cover the margins
 * added around the used area, the clearing of points, RestoreRawGrid's mirroring,
 * MarkDeletedGridPoints, and a model capacity taken from the points actually held. The settings
 * tests point DataRoot at a temporary folder holding a settings subfolder and run the four files
 * dp, ar, cs and dm through one table: round trips, missing file or folder, malformed numbers and
 * failed saves. They then check exact output bytes and how the readers handle blanks, short files,
 * limits and forced values.
 */
#include "builder/core/rmResourceManagerPM.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/CaseNames.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

namespace fs = std::filesystem;

// ----- helpers -----------------------------------------------------------------------------------

ResourceStore StoreWithGrid(int32_t frameCount, int32_t rowCount)
{
    ResourceStore store;
    store.header.FrameCount = frameCount;
    store.header.RowCount = rowCount;
    // AllocPointGrid sizes the grid from the header's FrameCount and the row count passed in, plus
    // margins. InitPointGrid must follow it to put every point into the cleared state.
    AllocPointGrid(store, rowCount);
    InitPointGrid(store, rowCount);
    return store;
}

// Appends a triangle whose corners sit at the given heights (Y, before any negation by the
// caller) and frame.
void AddTriangle(ResourceStore& store, int32_t frame, uint8_t visible, double y0 = 0, double y1 = 0,
                 double y2 = 0)
{
    // Only Y varies between test triangles: X and Z are fixed at 1, so the routines under test can
    // only be told apart by height, frame and visibility.
    TriangleVertices v;
    v.X0 = v.X1 = v.X2 = 1.0;
    v.Z0 = v.Z1 = v.Z2 = 1.0;
    v.Y0 = y0;
    v.Y1 = y1;
    v.Y2 = y2;
    // All four model arrays grow together, so an index means the same triangle in each.
    store.model.ModelVertices.push_back(v);
    store.model.FaceNormals.push_back({});
    store.model.TexCoords.push_back({});
    store.model.TriangleInfos.push_back({frame, visible});
}

void EndModel(ResourceStore& store)
{
    // The end mark is an entry whose frame is kNothing. Counting and marking stop at the first
    // such entry.
    AddTriangle(store, kNothing, 0);
    // The end mark's vertices are reset to a default-constructed record rather than the 1.0 that
    // AddTriangle writes.
    store.model.ModelVertices.back() = TriangleVertices{};
    store.model.ModelAllocated = true;
}

// Reads a field by value: ScanPoint and TriangleInfo are packed, so a reference to one of their
// doubles or ints may be misaligned.
template <class T> T Val(T value)
{
    return value;
}

// The whole packed record, flags included, is compared byte for byte.
bool SamePoint(const ScanPoint& a, const ScanPoint& b)
{
    return std::memcmp(&a, &b, sizeof(ScanPoint)) == 0;
}

// =================================================================================================
// Point grid
// =================================================================================================

TEST(ResourceManagerPointGrid, AllocSizesFromFrameCountWithMarginsAndClearsEveryPoint)
{
    // 360 frames and 640 rows give a grid of 370 by 650: ten spare frames and ten spare rows.
    const ResourceStore store = StoreWithGrid(360, 640);
    EXPECT_TRUE(store.PointGridAllocated);
    EXPECT_EQ(store.grid.frames, 370);
    EXPECT_EQ(store.grid.rows, 650);
    ASSERT_EQ(store.grid.points.size(), 370u * 650u);
    // The last point of the margin is cleared like any other: no coordinates or raw value, Keep 1,
    // and no fill flags.
    const ScanPoint& p = store.grid.At(369, 649);
    EXPECT_EQ(Val(p.X), kNothingValue);
    EXPECT_EQ(Val(p.Z), kNothingValue);
    EXPECT_EQ(Val(p.Raw), kNothingValue);
    EXPECT_EQ(p.Keep, 1);
    EXPECT_EQ(p.RawFilledAcrossFrames, 0);
}

TEST(ResourceManagerPointGrid, InitClearsAUsedGridAndFreeReleasesIt)
{
    ResourceStore store = StoreWithGrid(4, 3);
    ScanPoint& p = store.grid.At(2, 1);
    p.X = 5;
    p.Initial = 6;
    p.UndoFilledInFrame = 1;
    p.Keep = 0;
    InitPointGrid(store, 3);
    // After InitPointGrid, a used point is byte for byte a default ScanPoint, so every field
    // written above is cleared, Keep included.
    EXPECT_TRUE(SamePoint(store.grid.At(2, 1), ScanPoint{}));

    FreePointGrid(store);
    EXPECT_FALSE(store.PointGridAllocated);
    EXPECT_EQ(store.grid.frames, 0);
    EXPECT_EQ(store.grid.rows, 0);
    EXPECT_TRUE(store.grid.points.empty());
}

TEST(ResourceManagerPointGrid, RestoreRawGridReverseMirrorsFramesAndLeavesRaw)
{
    ResourceStore store = StoreWithGrid(4, 2);
    for (int32_t f = 0; f < 4; ++f) {
        for (int32_t r = 0; r < 2; ++r) {
            ScanPoint& p = store.grid.At(f, r);
            // Raw is 100 times the frame plus the row. Frame 3 carries the in-frame fill flag and
            // frame 2 the across-frames one, so it is visible where each flag ends up.
            p.Raw = 100 * f + r;
            p.RawFilledInFrame = f == 3 ? 1 : 0;
            p.RawFilledAcrossFrames = f == 2 ? 1 : 0;
            p.Z = 7;
            p.Keep = 0;
        }
    }
    // With true, frame f takes Raw and the fill flags of frame 3 - f. For example, frame 0 row 1
    // gets X = 100 × 3 + 1 = 301, frame 0 takes the in-frame flag from frame 3, and frame 1 takes
    // the across-frames flag from frame 2. Raw, Z and Keep stay as they were.
    RestoreRawGrid(store, true);
    for (int32_t f = 0; f < 4; ++f) {
        for (int32_t r = 0; r < 2; ++r) {
            const ScanPoint& p = store.grid.At(f, r);
            EXPECT_EQ(Val(p.X), 100 * (3 - f) + r) << "frame " << f;
            EXPECT_EQ(p.FilledInFrame, f == 0 ? 1 : 0);
            EXPECT_EQ(p.FilledAcrossFrames, f == 1 ? 1 : 0);
            EXPECT_EQ(Val(p.Raw), 100 * f + r) << "Raw must stay";
            EXPECT_EQ(Val(p.Z), 7);
            EXPECT_EQ(p.Keep, 0);
        }
    }
    // With false the frames keep their order: point (0, 1) gets X = 1 and point (3, 0) gets X =
    // 300 together with its own in-frame flag.
    RestoreRawGrid(store, false);
    EXPECT_EQ(Val(store.grid.At(0, 1).X), 1);
    EXPECT_EQ(Val(store.grid.At(3, 0).X), 300);
    EXPECT_EQ(store.grid.At(3, 0).FilledInFrame, 1);
    // Rows and frames beyond the used ones are not touched.
    EXPECT_EQ(Val(store.grid.At(4, 0).X), kNothingValue);
    EXPECT_EQ(Val(store.grid.At(0, 2).X), kNothingValue);
}

TEST(ResourceManagerPointGrid, MarkDeletedGridPointsClearsKeepUnderHiddenTrianglesOnly)
{
    ResourceStore store = StoreWithGrid(4, 20);
    // A triangle corner at height y lies on grid row round(-y) - kOffsetY.
    constexpr int32_t kOffsetY = 5;
    // Heights -7, -8.4 and -8.5 give rows 7-5, 8-5 and 9-5 (a half rounds up).
    AddTriangle(store, 2, 0, -7.0, -8.4, -8.5);
    AddTriangle(store, 1, 1, -7.0, -7.0, -7.0); // visible: stays
    // Corners off the grid (row -5 and row 995) are skipped, not written.
    AddTriangle(store, 3, 0, 0.0, -1000.0, -6.0);
    EndModel(store);
    AddTriangle(store, 0, 0, -7.0, -7.0, -7.0); // after the end mark: never walked

    // The result counts the points whose Keep changed, here three in frame 2 and one in frame 3.
    EXPECT_EQ(MarkDeletedGridPoints(store, kOffsetY), 4);

    int32_t cleared = 0;
    for (const ScanPoint& p : store.grid.points)
        cleared += p.Keep == 0 ? 1 : 0;
    EXPECT_EQ(store.grid.At(2, 2).Keep, 0);
    EXPECT_EQ(store.grid.At(2, 3).Keep, 0);
    EXPECT_EQ(store.grid.At(2, 4).Keep, 0);
    EXPECT_EQ(store.grid.At(3, 1).Keep, 0);
    EXPECT_EQ(cleared, 4);
    // Marked once, the points change no more: nothing new to save.
    EXPECT_EQ(MarkDeletedGridPoints(store, kOffsetY), 0);
}

TEST(ResourceManagerPointGrid, CountGridPointsCountsThePresentPointsOfTheUsedArea)
{
    ResourceStore store = StoreWithGrid(40, 30);
    // 40 frames of 25 rows with X set gives 1000 present points inside the used area.
    for (int32_t f = 0; f < 40; ++f)
        for (int32_t r = 0; r < 25; ++r)
            store.grid.At(f, r).X = 1.0;
    // Outside frames 0..FrameCount-1 and rows 0..RowCount-1: not counted.
    store.grid.At(40, 0).X = 1.0;
    // The grid is 50 by 40 with its margins, so both of these points lie in the margin and are not
    // counted.
    store.grid.At(0, 30).X = 1.0;

    EXPECT_EQ(CountGridPoints(store), 1000);
    // The capacity is 3.1 times the points held: 3.1 × 1000 = 3100.
    EXPECT_EQ(ModelCapacity(store), 3100);
}

TEST(ResourceManagerPointGrid, TheModelIsSizedByThePointsHeldNotByThePointCountDeclared)
{
    // A damaged file may declare millions of points it does not hold; the model's four arrays
    // were sized for 3.1 times the declared count, gigabytes for a few bytes of file.
    ResourceStore store = StoreWithGrid(40, 30);
    store.grid.At(3, 4).X = 1.0;
    store.grid.At(5, 6).X = 2.0;
    // Whatever PointCount declares, the count stays at the two points set, and the capacity at 6
    // (3.1 × 2 = 6.2, rounded).
    for (const int32_t declared : {0, 2, 1200, 40 * 30}) {
        store.header.PointCount = declared;
        EXPECT_EQ(CountGridPoints(store), 2) << declared;
        EXPECT_EQ(ModelCapacity(store), 6) << declared;
    }
}

TEST(ResourceManagerPointGrid, CountGridPointsOnAStoreWithoutGridIsZero)
{
    ResourceStore store;
    store.header.FrameCount = 360;
    store.header.RowCount = 640;
    store.header.PointCount = 7;
    // With no grid allocated there is nothing to count. The capacity of 1 leaves room for the end
    // mark alone.
    EXPECT_EQ(CountGridPoints(store), 0);
    EXPECT_EQ(ModelCapacity(store), 1);
}

// =================================================================================================
// Triangle model
// =================================================================================================

TEST(ResourceManagerModel, AnEmptyScanStillGetsAnEndMark)
{
    ResourceStore store = StoreWithGrid(5, 5);
    // A grid with no present points still gets arrays of one entry each, and that entry is the end
    // mark.
    AllocModel(store);
    InitModel(store);
    EXPECT_TRUE(store.model.ModelAllocated);
    ASSERT_EQ(store.model.TriangleInfos.size(), 1u);
    EXPECT_EQ(store.model.ModelVertices.size(), 1u);
    EXPECT_EQ(store.model.FaceNormals.size(), 1u);
    EXPECT_EQ(store.model.TexCoords.size(), 1u);
    EXPECT_EQ(Val(store.model.TriangleInfos[0].Frame), kNothing);
    EXPECT_EQ(CountTriangles(store), 0);
    EXPECT_EQ(CountVisibleTriangles(store), 0);
}

TEST(ResourceManagerModel, AllocSizesFourArraysAndInitClearsEveryEntry)
{
    ResourceStore store = StoreWithGrid(5, 2);
    for (int32_t f = 0; f < 5; ++f)
        for (int32_t r = 0; r < 2; ++r)
            store.grid.At(f, r).X = 1.0; // 10 points: capacity RoundHalfUp(31) = 31
    AllocModel(store);
    ASSERT_EQ(store.model.TriangleInfos.size(), 31u);
    EXPECT_EQ(store.model.ModelVertices.size(), 31u);
    EXPECT_EQ(store.model.FaceNormals.size(), 31u);
    EXPECT_EQ(store.model.TexCoords.size(), 31u);

    // The last entry is filled with values other than the cleared ones, so that InitModel's
    // clearing can be seen on it.
    store.model.TriangleInfos[30] = {4, 1};
    store.model.ModelVertices[30].Y2 = 3;
    store.model.FaceNormals[30].NX = 1;
    store.model.TexCoords[30].Corner1 = 2;
    store.model.TexCoords[30].U2 = 0.5;
    InitModel(store);
    // After InitModel: frame kNothing, Visible 0, coordinates, normals and texture values
    // kNothingValue, and corner codes kNothing.
    EXPECT_EQ(Val(store.model.TriangleInfos[30].Frame), kNothing);
    EXPECT_EQ(store.model.TriangleInfos[30].Visible, 0);
    EXPECT_EQ(store.model.ModelVertices[30].Y2, kNothingValue);
    EXPECT_EQ(store.model.FaceNormals[30].NX, kNothingValue);
    EXPECT_EQ(store.model.TexCoords[30].Corner1, kNothing);
    EXPECT_EQ(store.model.TexCoords[30].U2, kNothingValue);

    FreeModel(store);
    EXPECT_FALSE(store.model.ModelAllocated);
    EXPECT_TRUE(store.model.TriangleInfos.empty());
    EXPECT_TRUE(store.model.ModelVertices.empty());
}

TEST(ResourceManagerModel, CountsStopAtTheEndMark)
{
    ResourceStore store;
    AddTriangle(store, 0, 1);
    AddTriangle(store, 0, 0);
    AddTriangle(store, 1, 1);
    EndModel(store);
    // An entry after the end mark is neither counted nor checked for visibility.
    AddTriangle(store, 2, 1); // beyond the end mark
    EXPECT_EQ(CountTriangles(store), 3);
    EXPECT_EQ(CountVisibleTriangles(store), 2);
}

TEST(ResourceManagerModel, CountsOfAModelWithoutEndMarkStopAtItsLength)
{
    ResourceStore store;
    AddTriangle(store, 0, 1);
    AddTriangle(store, 0, 1);
    // Without an end mark the counts run to the end of the arrays.
    EXPECT_EQ(CountTriangles(store), 2);
    EXPECT_EQ(CountVisibleTriangles(store), 2);
}

TEST(ResourceManagerModel, ShowListedTrianglesWithoutListChangesNothing)
{
    ResourceStore store;
    AddTriangle(store, 0, 0);
    EndModel(store);
    store.DeletedIndexList = {0};
    store.DeletedIndexCount = 1;
    // With DeletedListAllocated false the list is ignored even though it has an entry: nothing is
    // shown, and the call returns false.
    store.DeletedListAllocated = false;
    EXPECT_FALSE(ShowListedTriangles(store));
    EXPECT_EQ(store.model.TriangleInfos[0].Visible, 0);
}

TEST(ResourceManagerModel, ShowListedTrianglesShowsTheCountedEntriesThenFreeIndexListDropsThem)
{
    ResourceStore store;
    for (int i = 0; i < 4; ++i)
        AddTriangle(store, 0, 0);
    EndModel(store);
    // The count limits the list; an index beyond the model is skipped.
    store.DeletedIndexList = {2, 0, 99, 3};
    store.DeletedIndexCount = 3;
    store.DeletedListAllocated = true;
    EXPECT_TRUE(ShowListedTriangles(store));
    EXPECT_EQ(store.model.TriangleInfos[0].Visible, 1);
    EXPECT_EQ(store.model.TriangleInfos[1].Visible, 0);
    EXPECT_EQ(store.model.TriangleInfos[2].Visible, 1);
    EXPECT_EQ(store.model.TriangleInfos[3].Visible, 0);

    // Freeing clears the flag, the list and the count, so a later ShowListedTriangles has nothing
    // to show and returns false.
    FreeIndexList(store);
    EXPECT_FALSE(store.DeletedListAllocated);
    EXPECT_TRUE(store.DeletedIndexList.empty());
    EXPECT_EQ(store.DeletedIndexCount, 0);
    EXPECT_FALSE(ShowListedTriangles(store));
}

// =================================================================================================
// Normal grid, colour map, soften history
// =================================================================================================

TEST(ResourceManagerNormalGrid, AllocSizesWithMarginsInitClearsFreeReleases)
{
    ResourceStore store;
    store.header.FrameCount = 6;
    store.header.RowCount = 3;
    // The normal grid takes its size from the header alone: 6 frames and 3 rows give 16 by 13, ten
    // more in each direction.
    AllocNormalGrid(store);
    EXPECT_TRUE(store.NormalGridAllocated);
    EXPECT_EQ(store.normalGrid.frames, 16);
    EXPECT_EQ(store.normalGrid.rows, 13);
    ASSERT_EQ(store.normalGrid.points.size(), 16u * 13u);

    NormalCell& cell = store.normalGrid.At(15, 12);
    EXPECT_EQ(Val(cell.Current.X), kNothingValue);
    cell.Current = {0, 0, 1};
    cell.Backup = {0, 1, 0};
    cell.Initial = {1, 0, 0};
    // Clearing resets all three vectors of a cell, Current, Backup and Initial, not just the
    // current one.
    InitNormalGrid(store);
    for (const NormalVector& n : {cell.Current, cell.Backup, cell.Initial}) {
        EXPECT_EQ(Val(n.X), kNothingValue);
        EXPECT_EQ(n.Y, kNothingValue);
        EXPECT_EQ(Val(n.Z), kNothingValue);
    }

    FreeNormalGrid(store);
    EXPECT_FALSE(store.NormalGridAllocated);
    EXPECT_TRUE(store.normalGrid.points.empty());
}

TEST(ResourceManagerColorMap, InitColorMapPaintsAllCellsOfTheWidenedMapRed)
{
    ResourceStore store;
    // Width 2 and height 1 give a map of 3 by 2: one extra texel in each direction.
    AllocColorMap(store, 2, 1);
    ASSERT_EQ(store.colorMap.width, 3);
    ASSERT_EQ(store.colorMap.height, 2);
    ASSERT_EQ(store.colorMap.texels.size(), 6u);
    // Every texel of the enlarged map, the extra row and column included, becomes red 255, 0, 0.
    InitColorMap(store, 2, 1);
    for (int32_t x = 0; x < 3; ++x) {
        for (int32_t y = 0; y < 2; ++y) {
            const ColorTexel t = store.colorMap.At(x, y);
            EXPECT_EQ(t.R, 255);
            EXPECT_EQ(t.G, 0);
            EXPECT_EQ(t.B, 0);
        }
    }
    FreeColorMap(store);
    EXPECT_TRUE(store.colorMap.texels.empty());
    EXPECT_EQ(store.colorMap.width, 0);
}

TEST(ResourceManagerSoftenHistory, ClearEmptiesEveryRowAndKeepsTheLength)
{
    ResourceStore store;
    // Entry 127 is set as well as entry 0, so the clearing must reach at least 128 entries.
    store.SoftenHistory[0] = {1, -1, 1, -1, 1};
    store.SoftenHistory[127] = {1, 1, 1, 1, 1};
    store.SoftenHistoryLength = 2;
    // Every entry is reset to kNothing, while SoftenHistoryLength keeps its value of 2.
    ClearSoftenHistory(store);
    EXPECT_EQ(store.SoftenHistoryLength, 2);
    for (const SoftenStep& s : store.SoftenHistory) {
        EXPECT_EQ(s.HorizontalLow, kNothing);
        EXPECT_EQ(s.VerticalLow, kNothing);
        EXPECT_EQ(s.HorizontalHigh, kNothing);
        EXPECT_EQ(s.VerticalHigh, kNothing);
        EXPECT_EQ(s.SubtractData, kNothing);
    }
}

// =================================================================================================
// Settings files
// =================================================================================================

class ResourceManagerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir / "settings");
        // The trailing slash lets the routines put the settings folder straight after DataRoot.
        // The files end up at the paths SettingsFile gives.
        store.DataRoot = dir.Path().string() + "/";
    }
    fs::path SettingsFile(const std::string& name) const { return dir.Path() / "settings" / name; }

    TempDir dir;
    ResourceStore store;
};

// Fills every settings value with something other than zero, so that "unchanged" and "read as
// 0" can be told apart.
BuilderSettings DistinctSettings()
{
    BuilderSettings s;
    s.RenderMode = 3;
    s.AutoRotateInterval = 40;
    s.AutoRotateAxis = 3;
    s.AutoRotateStep = -1.25;
    s.DistanceScale = 0.125;
    s.DistanceUnit = 3;
    // v starts at 0.01 and grows by 0.03 per field, so each colour value is distinct and none is
    // zero.
    double v = 0.01;
    for (ColorEntity* e : s.ColorSettings.All()) {
        for (double* x : {&e->Red, &e->Green, &e->Blue, &e->Alpha, &e->Level, &e->Option}) {
            *x = v;
            v += 0.03;
        }
    }
    return s;
}

// Entities are paired by their position in All(), so both settings must list them in the same
// order.
void ExpectSameSettings(const BuilderSettings& a, const BuilderSettings& b)
{
    EXPECT_EQ(a.RenderMode, b.RenderMode);
    EXPECT_EQ(a.AutoRotateInterval, b.AutoRotateInterval);
    EXPECT_EQ(a.AutoRotateAxis, b.AutoRotateAxis);
    EXPECT_EQ(a.AutoRotateStep, b.AutoRotateStep);
    EXPECT_EQ(a.DistanceScale, b.DistanceScale);
    EXPECT_EQ(a.DistanceUnit, b.DistanceUnit);
    const auto ea = a.ColorSettings.All();
    const auto eb = b.ColorSettings.All();
    for (std::size_t i = 0; i < ea.size(); ++i) {
        EXPECT_EQ(ea[i]->Red, eb[i]->Red) << "entity " << i;
        EXPECT_EQ(ea[i]->Green, eb[i]->Green) << "entity " << i;
        EXPECT_EQ(ea[i]->Blue, eb[i]->Blue) << "entity " << i;
        EXPECT_EQ(ea[i]->Alpha, eb[i]->Alpha) << "entity " << i;
        EXPECT_EQ(ea[i]->Level, eb[i]->Level) << "entity " << i;
        EXPECT_EQ(ea[i]->Option, eb[i]->Option) << "entity " << i;
    }
}

// One settings file with its routines and box texts.
struct SettingsFileCase {
    const char* name;
    BoxStatus (*load)(ResourceStore&);
    BoxStatus (*save)(const ResourceStore&);
    const char* loadMessage;
    const char* saveMessage;
    // Each file holds something the reader must reject where a number is expected: a word, a
    // comma, or a stray letter.
    const char* malformed; // a file with text where a number belongs
};

// Lets the test framework print a case by its file name.
std::ostream& operator<<(std::ostream& os, const SettingsFileCase& c)
{
    return os << c.name;
}

const SettingsFileCase kSettingsFiles[] = {
    {"dp", LoadDisplayPreferences, SaveDisplayPreferences,
     "Could Not Load Rendering Preferences Settings",
     "Could Not Save Rendering Preferences Settings", "two\r\n"},
    {"ar", LoadAutoRotateSettings, SaveAutoRotateSettings, "Could Not Load Auto Rotate Settings",
     "Could Not Save Auto Rotate Settings", "25\r\n2\r\n0,5\r\n"},
    {"cs", LoadColorSettings, SaveColorSettings, "Could Not Load Color Settings",
     "Could Not Save Color Settings", "0.1 0.2 0.3 1 0 0\r\n0.1 0.2 x 1 0 0\r\n"},
    {"dm", LoadDistanceSettings, SaveDistanceSettings,
     "Could Not Load Distance Measurement Settings", "Could Not Save Distance Measurement Settings",
     "25.4\r\n2.5\r\n"},
};

class ResourceManagerSettingsFileTest : public ResourceManagerSettingsTest,
                                        public ::testing::WithParamInterface<SettingsFileCase> {};

TEST_P(ResourceManagerSettingsFileTest, SaveThenLoadGivesTheValuesAndSavingAgainTheSameBytes)
{
    const SettingsFileCase c = GetParam();
    store.settings = DistinctSettings();
    // A load always sets the surface alpha to 1, so any other value would not survive the round
    // trip below.
    store.settings.ColorSettings.Surface.Alpha = 1.0; // the only alpha a load can give back
    ASSERT_TRUE(c.save(store).ok());
    const std::string first = ReadFileBytes(SettingsFile(c.name));

    // Loaded into a store of zeros, the values must come back through the file alone.
    ResourceStore loaded;
    // Only DataRoot is copied, so every value must come back through the file itself.
    loaded.DataRoot = store.DataRoot;
    ASSERT_TRUE(c.load(loaded).ok());
    ASSERT_TRUE(c.save(loaded).ok());
    // Saving the loaded values must give the same bytes, and no temporary file may be left in the
    // folder.
    EXPECT_EQ(ReadFileBytes(SettingsFile(c.name)), first);
    EXPECT_EQ(CountTemporaryFiles(dir.Path() / "settings"), 0);
}

TEST_P(ResourceManagerSettingsFileTest, MissingFileShowsTheLoadMessageAndKeepsTheValues)
{
    const SettingsFileCase c = GetParam();
    store.settings = DistinctSettings();
    const BoxStatus loaded = c.load(store);
    EXPECT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.box, c.loadMessage);
    EXPECT_EQ(loaded.icon, MessageIcon::Error);
    // A failed load leaves every setting as it was.
    ExpectSameSettings(store.settings, DistinctSettings());
    // The failure names the file and the reason, for the status bar.
    const std::string& reason = loaded.status.message;
    EXPECT_NE(reason.find(SettingsFile(c.name).string()), std::string::npos) << reason;
    // The reason names the full path and the system's text for a missing file.
    EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
}

TEST_P(ResourceManagerSettingsFileTest, AMissingSettingsFolderIsNamedAsSuch)
{
    const SettingsFileCase c = GetParam();
    fs::remove_all(dir.Path() / "settings");
    const BoxStatus loaded = c.load(store);
    EXPECT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.box, c.loadMessage);
    const std::string& reason = loaded.status.message;
    // When the settings folder itself is gone, the reason says so instead of naming the file
    // alone.
    EXPECT_NE(
        reason.find("the settings folder " + (dir.Path() / "settings").string() + " is missing"),
        std::string::npos)
        << reason;
}

TEST_P(ResourceManagerSettingsFileTest, MalformedNumberIsReportedWithTheFileAndKeepsTheValues)
{
    const SettingsFileCase c = GetParam();
    WriteFileBytes(SettingsFile(c.name), c.malformed);
    store.settings = DistinctSettings();
    const BoxStatus loaded = c.load(store);
    EXPECT_FALSE(loaded.ok());
    EXPECT_NE(loaded.status.message.find(SettingsFile(c.name).string()), std::string::npos)
        << loaded.status.message;
    const std::string& text = loaded.box;
    // rfind with position 0 only matches at the start, so this checks that the box text begins
    // with the load message and a full stop.
    EXPECT_EQ(text.rfind(std::string(c.loadMessage) + ". ", 0), 0u) << text;
    EXPECT_NE(text.find(SettingsFile(c.name).string()), std::string::npos) << text;
    EXPECT_EQ(loaded.icon, MessageIcon::Error);
    // A malformed file changes no setting, even those whose values come before the bad number.
    ExpectSameSettings(store.settings, DistinctSettings());
}

TEST_P(ResourceManagerSettingsFileTest, SaveIntoAMissingFolderShowsTheSaveMessageAndCreatesNothing)
{
    const SettingsFileCase c = GetParam();
    // The settings folder is still empty here, so remove deletes it.
    fs::remove(dir.Path() / "settings");
    const BoxStatus saved = c.save(store);
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.box, c.saveMessage);
    EXPECT_EQ(saved.icon, MessageIcon::Error);
    EXPECT_FALSE(saved.status.message.empty()) << "the writer's reason";
    // A failed save does not create the missing folder.
    EXPECT_FALSE(fs::exists(dir.Path() / "settings"));
}

TEST_P(ResourceManagerSettingsFileTest, SaveOverAFolderFailsAndLeavesNoTemporaryFile)
{
    const SettingsFileCase c = GetParam();
    // A folder sits where the file belongs, so the save cannot replace it.
    fs::create_directory(SettingsFile(c.name));
    const BoxStatus saved = c.save(store);
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.box, c.saveMessage);
    EXPECT_TRUE(fs::is_directory(SettingsFile(c.name)));
    // The folder survives the failed save, and no temporary file is left beside it.
    EXPECT_EQ(CountTemporaryFiles(dir.Path() / "settings"), 0);
}

TEST_P(ResourceManagerSettingsFileTest, AFolderInPlaceOfTheFileShowsTheLoadMessage)
{
    const SettingsFileCase c = GetParam();
    // Reading a folder in place of the file fails with the same box text as a missing file.
    fs::create_directory(SettingsFile(c.name));
    const BoxStatus loaded = c.load(store);
    EXPECT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.box, c.loadMessage);
}

INSTANTIATE_TEST_SUITE_P(Files, ResourceManagerSettingsFileTest,
                         ::testing::ValuesIn(kSettingsFiles),
                         [](const auto& param) { return std::string(param.param.name); });

// Byte-exact files for given values.
struct SettingsBytesCase {
    const char* name;
    std::function<void(BuilderSettings&)> set;
    BoxStatus (*save)(const ResourceStore&);
    const char* bytes;
};

std::ostream& operator<<(std::ostream& os, const SettingsBytesCase& c)
{
    return os << c.name;
}

class ResourceManagerSettingsBytesTest : public ResourceManagerSettingsTest,
                                         public ::testing::WithParamInterface<SettingsBytesCase> {};

TEST_P(ResourceManagerSettingsBytesTest, WritesExactBytes)
{
    const SettingsBytesCase& c = GetParam();
    // Each case sets only the values its file holds, on top of the store's default settings.
    c.set(store.settings);
    ASSERT_TRUE(c.save(store).ok());
    EXPECT_EQ(ReadFileBytes(SettingsFile(c.name)), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ResourceManagerSettingsBytesTest,
    ::testing::Values(
        SettingsBytesCase{"dp", [](BuilderSettings& s) { s.RenderMode = 2; },
                          SaveDisplayPreferences, "2\r\n"},
        SettingsBytesCase{"ar",
                          [](BuilderSettings& s) {
                              s.AutoRotateInterval = 25;
                              s.AutoRotateAxis = 2;
                              s.AutoRotateStep = 0.5;
                          },
                          SaveAutoRotateSettings, "25\r\n2\r\n 5.00000000000000E-0001\r\n"},
        SettingsBytesCase{"dm",
                          [](BuilderSettings& s) {
                              s.DistanceScale = -25.4;
                              s.DistanceUnit = 3;
                          },
                          SaveDistanceSettings, "-2.54000000000000E+0001\r\n3\r\n"},
        // Single blanks between the 23-character reals: a positive value's sign blank makes
        // two, a negative value's "-" one. Every line starts with the sign of Red.
        SettingsBytesCase{
            "cs",
            [](BuilderSettings& s) {
                // Points is written as the first line and Surface as the fifth. The three entities
                // in between keep their default zeros.
                s.ColorSettings.Points = {1, 0.5, 0, 1, 0.25, 2};
                s.ColorSettings.Surface = {-0.5, 0, 0, 1, 0, 1};
            },
            SaveColorSettings,
            " 1.00000000000000E+0000  5.00000000000000E-0001  0.00000000000000E+0000  "
            "1.00000000000000E+0000  2.50000000000000E-0001  2.00000000000000E+0000\r\n"
            " 0.00000000000000E+0000  0.00000000000000E+0000  0.00000000000000E+0000  "
            "0.00000000000000E+0000  0.00000000000000E+0000  0.00000000000000E+0000\r\n"
            " 0.00000000000000E+0000  0.00000000000000E+0000  0.00000000000000E+0000  "
            "0.00000000000000E+0000  0.00000000000000E+0000  0.00000000000000E+0000\r\n"
            " 0.00000000000000E+0000  0.00000000000000E+0000  0.00000000000000E+0000  "
            "0.00000000000000E+0000  0.00000000000000E+0000  0.00000000000000E+0000\r\n"
            "-5.00000000000000E-0001  0.00000000000000E+0000  0.00000000000000E+0000  "
            "1.00000000000000E+0000  0.00000000000000E+0000  1.00000000000000E+0000\r\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ResourceManagerSettingsTest, EmptyColorFileGivesAllZeroAndOpaqueSurfaceWithoutMessage)
{
    // An empty colour file loads without a message, and every colour value becomes zero except the
    // surface alpha, which becomes 1.
    WriteFileBytes(SettingsFile("cs"), "");
    store.settings = DistinctSettings();
    EXPECT_TRUE(LoadColorSettings(store).ok());
    BuilderSettings expected = DistinctSettings();
    expected.ColorSettings = {};
    expected.ColorSettings.Surface.Alpha = 1.0;
    // The other settings, which live in other files, keep their values.
    ExpectSameSettings(store.settings, expected);
}

TEST_F(ResourceManagerSettingsTest, ShortAutoRotateFileReadsZeroForMissingValues)
{
    // Only the interval is present: the axis and the step read as 0, and the load still succeeds.
    WriteFileBytes(SettingsFile("ar"), "25\r\n");
    store.settings = DistinctSettings();
    EXPECT_TRUE(LoadAutoRotateSettings(store).ok());
    EXPECT_EQ(store.settings.AutoRotateInterval, 25);
    EXPECT_EQ(store.settings.AutoRotateAxis, 0);
    EXPECT_EQ(store.settings.AutoRotateStep, 0.0);
}

TEST_F(ResourceManagerSettingsTest, TheLargestValuesASettingsFileHoldsSaveAndReadBack)
{
    // Saved rounded to 15 digits, the largest double was written past the double range, and the
    // file it was read from was not read again after the save.
    WriteFileBytes(SettingsFile("ar"), "25\r\n2\r\n1.7976931348623157E308\r\n");
    WriteFileBytes(SettingsFile("dm"), "-1E9\r\n2\r\n");
    ASSERT_TRUE(LoadAutoRotateSettings(store).ok());
    ASSERT_TRUE(LoadDistanceSettings(store).ok());
    ASSERT_TRUE(SaveAutoRotateSettings(store).ok());
    ASSERT_TRUE(SaveDistanceSettings(store).ok());
    const BuilderSettings saved = store.settings;
    EXPECT_TRUE(LoadAutoRotateSettings(store).ok());
    EXPECT_TRUE(LoadDistanceSettings(store).ok());
    // The save keeps 15 significant digits, so the largest double reads back as
    // 1.79769313486231E308, which is still inside the double range.
    EXPECT_EQ(store.settings.AutoRotateStep, 1.79769313486231E308);
    // -1E9 is read and saved as -kMaxDistanceScale, the lower end of the range the error message
    // below gives.
    EXPECT_EQ(store.settings.DistanceScale, -kMaxDistanceScale);
    EXPECT_EQ(store.settings.AutoRotateInterval, saved.AutoRotateInterval);
}

// The model file keeps the distance scale and refuses one beyond kMaxDistanceScale, so the
// settings file may not bring one in: a model saved with it would not open again.
TEST_F(ResourceManagerSettingsTest, ADistanceScaleTheModelFileRefusesIsRefused)
{
    store.settings = DistinctSettings();
    WriteFileBytes(SettingsFile("dm"), "-1.7976931348623157E308\r\n2\r\n");
    const BoxStatus loaded = LoadDistanceSettings(store);
    EXPECT_FALSE(loaded.ok());
    // The box names the line, the file, the value in 15 digits and the allowed range.
    EXPECT_EQ(loaded.box, "Could Not Load Distance Measurement Settings. Line 1 of " +
                              SettingsFile("dm").string() +
                              " gives the distance scale -1.79769313486231E308; it must lie "
                              "between -1000000000 and 1000000000.");
    ExpectSameSettings(store.settings, DistinctSettings());
}

TEST_F(ResourceManagerSettingsTest, ColorFileSurfaceAlphaIsForcedOpaque)
{
    // The fifth line is the surface, whose alpha of 0.3 gets replaced. The first line carries
    // Points' alpha of 0.5.
    WriteFileBytes(SettingsFile("cs"), "0 0 0 0.5 0 0\r\n0 0 0 0 0 0\r\n0 0 0 0 0 0\r\n"
                                       "0 0 0 0 0 0\r\n0.8 0.7 0.6 0.3 0.9 1\r\n");
    ASSERT_TRUE(LoadColorSettings(store).ok());
    const ColorEntity& surface = store.settings.ColorSettings.Surface;
    EXPECT_EQ(surface.Alpha, 1.0);
    EXPECT_EQ(surface.Red, 0.8);
    EXPECT_EQ(surface.Level, 0.9);
    EXPECT_EQ(surface.Option, 1.0);
    EXPECT_EQ(store.settings.ColorSettings.Points.Alpha, 0.5) << "other alphas are kept";
}

TEST_F(ResourceManagerSettingsTest, ReadersSkipBlanksAndIgnoreTextAfterTheLastNumberOfALine)
{
    // Plain reals, extra blanks and tabs, LF-only line ends and trailing words all read.
    WriteFileBytes(SettingsFile("dm"), "  25.4 millimetres per inch\n\t2 extra 7\n");
    ASSERT_TRUE(LoadDistanceSettings(store).ok());
    EXPECT_EQ(store.settings.DistanceScale, 25.4);
    EXPECT_EQ(store.settings.DistanceUnit, 2);

    // CRLF endings with trailing words also read, and 0.5E0 is taken as a plain real.
    WriteFileBytes(SettingsFile("ar"), "25 ms\r\n 2\t y\r\n0.5E0 degrees\r\n");
    ASSERT_TRUE(LoadAutoRotateSettings(store).ok());
    EXPECT_EQ(store.settings.AutoRotateInterval, 25);
    EXPECT_EQ(store.settings.AutoRotateAxis, 2);
    EXPECT_EQ(store.settings.AutoRotateStep, 0.5);
}

TEST_F(ResourceManagerSettingsTest, ColorFileOfTheOtherProgramReadsAndWritesBackUnchanged)
{
    // The scanner writes the same layout; an opaque surface survives the builder's forced alpha.
    const std::string scannerFile =
        " 1.00000000000000E+0000  1.00000000000000E+0000  0.00000000000000E+0000  "
        "1.00000000000000E+0000  0.00000000000000E+0000  0.00000000000000E+0000\r\n"
        " 0.00000000000000E+0000  0.00000000000000E+0000  2.00000000000000E-0001  "
        "1.00000000000000E+0000  0.00000000000000E+0000  0.00000000000000E+0000\r\n"
        " 5.00000000000000E-0001  5.00000000000000E-0001  5.00000000000000E-0001  "
        "1.00000000000000E+0000  0.00000000000000E+0000  2.00000000000000E+0000\r\n"
        " 1.00000000000000E-0001  1.00000000000000E-0001  3.00000000000000E-0001  "
        "1.00000000000000E+0000  0.00000000000000E+0000  1.00000000000000E+0000\r\n"
        " 7.50000000000000E-0001  7.50000000000000E-0001  7.50000000000000E-0001  "
        "1.00000000000000E+0000  6.40000000000000E+0001  0.00000000000000E+0000\r\n";
    WriteFileBytes(SettingsFile("cs"), scannerFile);
    ASSERT_TRUE(LoadColorSettings(store).ok());
    // Surface.Level 64 comes from the fifth value on line five, and Line.Blue 0.2 from the third
    // value on line two.
    EXPECT_EQ(store.settings.ColorSettings.Surface.Level, 64.0);
    EXPECT_EQ(store.settings.ColorSettings.Line.Blue, 0.2);
    ASSERT_TRUE(SaveColorSettings(store).ok());
    // The file's surface alpha is already 1, so the forced alpha changes nothing and the saved
    // bytes match the file that was read.
    EXPECT_EQ(ReadFileBytes(SettingsFile("cs")), scannerFile);
}

TEST_F(ResourceManagerSettingsTest, SaveReplacesAnOlderLongerFile)
{
    WriteFileBytes(SettingsFile("dp"), "3\r\nold trailing text that must go\r\n");
    store.settings.RenderMode = 1;
    ASSERT_TRUE(SaveDisplayPreferences(store).ok());
    // The save replaces the whole file, so the older file's longer contents do not remain after
    // the new line.
    EXPECT_EQ(ReadFileBytes(SettingsFile("dp")), "1\r\n");
}

} // namespace
