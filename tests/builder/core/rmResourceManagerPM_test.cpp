#include "builder/core/rmResourceManagerPM.h"

#include <charconv>

#include <gtest/gtest.h>

#include "common/NumberFormat.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/CaseNames.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// ----- helpers -----------------------------------------------------------------------------------

ResourceStore StoreWithGrid(int32_t frameCount, int32_t rowCount)
{
    ResourceStore store;
    store.header.FrameCount = frameCount;
    store.header.RowCount = rowCount;
    AllocPointGrid(store, rowCount);
    InitPointGrid(store, rowCount);
    return store;
}

// Appends a triangle whose corners sit at the given heights (Y, before any negation by the
// caller) and frame.
void AddTriangle(ResourceStore& store, int32_t frame, uint8_t visible, double y0 = 0, double y1 = 0,
                 double y2 = 0)
{
    TriangleVertices v;
    v.X0 = v.X1 = v.X2 = 1.0;
    v.Z0 = v.Z1 = v.Z2 = 1.0;
    v.Y0 = y0;
    v.Y1 = y1;
    v.Y2 = y2;
    store.model.ModelVertices.push_back(v);
    store.model.FaceNormals.push_back({});
    store.model.TexCoords.push_back({});
    store.model.TriangleInfos.push_back({frame, visible});
}

void EndModel(ResourceStore& store)
{
    AddTriangle(store, kNothing, 0);
    store.model.ModelVertices.back() = TriangleVertices{};
    store.model.ModelAllocated = true;
}

// Reads a field by value: ScanPoint and TriangleInfo are packed, so a reference to one of their
// doubles or ints may be misaligned.
template <class T> T Val(T value)
{
    return value;
}

bool SamePoint(const ScanPoint& a, const ScanPoint& b)
{
    return std::memcmp(&a, &b, sizeof(ScanPoint)) == 0;
}

// True when both stores hold the same header values and the same grid, byte for byte.
void ExpectSameScan(const ResourceStore& actual, const ResourceStore& expected)
{
    const ScanHeader& a = actual.header;
    const ScanHeader& e = expected.header;
    EXPECT_EQ(a.ScanType, e.ScanType);
    EXPECT_EQ(a.ImageHeight, e.ImageHeight);
    EXPECT_EQ(a.ImageWidth, e.ImageWidth);
    EXPECT_EQ(a.HeaderReserved, e.HeaderReserved);
    EXPECT_EQ(a.CameraAngle, e.CameraAngle);
    EXPECT_EQ(a.CenterMark, e.CenterMark);
    EXPECT_EQ(a.FrameCount, e.FrameCount);
    EXPECT_EQ(a.PointCount, e.PointCount);
    EXPECT_EQ(a.SourceName, e.SourceName);
    EXPECT_EQ(a.RowCount, e.RowCount);
    EXPECT_EQ(actual.PointGridAllocated, expected.PointGridAllocated);
    ASSERT_EQ(actual.grid.frames, expected.grid.frames);
    ASSERT_EQ(actual.grid.rows, expected.grid.rows);
    ASSERT_EQ(actual.grid.points.size(), expected.grid.points.size());
    EXPECT_EQ(std::memcmp(actual.grid.points.data(), expected.grid.points.data(),
                          actual.grid.points.size() * sizeof(ScanPoint)),
              0)
        << "grid contents changed";
}

// =================================================================================================
// Point grid
// =================================================================================================

TEST(ResourceManagerPointGrid, AllocSizesFromFrameCountWithMarginsAndClearsEveryPoint)
{
    const ResourceStore store = StoreWithGrid(360, 640);
    EXPECT_TRUE(store.PointGridAllocated);
    EXPECT_EQ(store.grid.frames, 370);
    EXPECT_EQ(store.grid.rows, 650);
    ASSERT_EQ(store.grid.points.size(), 370u * 650u);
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
            p.Raw = 100 * f + r;
            p.RawFilledInFrame = f == 3 ? 1 : 0;
            p.RawFilledAcrossFrames = f == 2 ? 1 : 0;
            p.Z = 7;
            p.Keep = 0;
        }
    }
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
    constexpr int32_t kOffsetY = 5;
    // Heights -7, -8.4 and -8.5 give rows 7-5, 8-5 and 9-5 (a half rounds up).
    AddTriangle(store, 2, 0, -7.0, -8.4, -8.5);
    AddTriangle(store, 1, 1, -7.0, -7.0, -7.0); // visible: stays
    // Corners off the grid (row -5 and row 995) are skipped, not written.
    AddTriangle(store, 3, 0, 0.0, -1000.0, -6.0);
    EndModel(store);
    AddTriangle(store, 0, 0, -7.0, -7.0, -7.0); // after the end mark: never walked

    MarkDeletedGridPoints(store, kOffsetY);

    int32_t cleared = 0;
    for (const ScanPoint& p : store.grid.points)
        cleared += p.Keep == 0 ? 1 : 0;
    EXPECT_EQ(store.grid.At(2, 2).Keep, 0);
    EXPECT_EQ(store.grid.At(2, 3).Keep, 0);
    EXPECT_EQ(store.grid.At(2, 4).Keep, 0);
    EXPECT_EQ(store.grid.At(3, 1).Keep, 0);
    EXPECT_EQ(cleared, 4);
}

TEST(ResourceManagerPointGrid, CountGridPointsCountsUsedAreaButAtLeastPointCount)
{
    ResourceStore store = StoreWithGrid(40, 30);
    for (int32_t f = 0; f < 40; ++f)
        for (int32_t r = 0; r < 25; ++r)
            store.grid.At(f, r).X = 1.0;
    // Outside frames 0..FrameCount-1 and rows 0..RowCount-1: not counted.
    store.grid.At(40, 0).X = 1.0;
    store.grid.At(0, 30).X = 1.0;

    EXPECT_EQ(CountGridPoints(store), 1000);
    EXPECT_EQ(ModelCapacity(store), 3100);
    store.header.PointCount = 1200;
    EXPECT_EQ(CountGridPoints(store), 1200);
    EXPECT_EQ(ModelCapacity(store), 3720);
}

TEST(ResourceManagerPointGrid, CountGridPointsOnAStoreWithoutGridIsPointCount)
{
    ResourceStore store;
    store.header.FrameCount = 360;
    store.header.RowCount = 640;
    store.header.PointCount = 7;
    EXPECT_EQ(CountGridPoints(store), 7);
}

// =================================================================================================
// Triangle model
// =================================================================================================

TEST(ResourceManagerModel, AnEmptyScanStillGetsAnEndMark)
{
    ResourceStore store = StoreWithGrid(5, 5);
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
    ResourceStore store = StoreWithGrid(2, 2);
    store.header.PointCount = 10; // capacity RoundHalfUp(31) = 31
    AllocModel(store);
    ASSERT_EQ(store.model.TriangleInfos.size(), 31u);
    EXPECT_EQ(store.model.ModelVertices.size(), 31u);
    EXPECT_EQ(store.model.FaceNormals.size(), 31u);
    EXPECT_EQ(store.model.TexCoords.size(), 31u);

    store.model.TriangleInfos[30] = {4, 1};
    store.model.ModelVertices[30].Y2 = 3;
    store.model.FaceNormals[30].NX = 1;
    store.model.TexCoords[30].Corner1 = 2;
    store.model.TexCoords[30].U2 = 0.5;
    InitModel(store);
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
    AddTriangle(store, 2, 1); // beyond the end mark
    EXPECT_EQ(CountTriangles(store), 3);
    EXPECT_EQ(CountVisibleTriangles(store), 2);
}

TEST(ResourceManagerModel, CountsOfAModelWithoutEndMarkStopAtItsLength)
{
    ResourceStore store;
    AddTriangle(store, 0, 1);
    AddTriangle(store, 0, 1);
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
    AllocColorMap(store, 2, 1);
    ASSERT_EQ(store.colorMap.width, 3);
    ASSERT_EQ(store.colorMap.height, 2);
    ASSERT_EQ(store.colorMap.texels.size(), 6u);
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
    store.SoftenHistory[0] = {1, -1, 1, -1, 1};
    store.SoftenHistory[127] = {1, 1, 1, 1, 1};
    store.SoftenHistoryLength = 2;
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
        store.DataRoot = dir.Path().string() + "/";
    }
    fs::path SettingsFile(const std::string& name) const { return dir.Path() / "settings" / name; }

    TempDir dir;
    ResourceStore store;
    RecordingMessageSink messages;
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
    double v = 0.01;
    for (ColorEntity* e : s.ColorSettings.All()) {
        for (double* x : {&e->Red, &e->Green, &e->Blue, &e->Alpha, &e->Level, &e->Option}) {
            *x = v;
            v += 0.03;
        }
    }
    return s;
}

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
    bool (*load)(ResourceStore&, MessageSink&);
    bool (*save)(const ResourceStore&, MessageSink&);
    const char* loadMessage;
    const char* saveMessage;
    const char* malformed; // a file with text where a number belongs
};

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
    store.settings.ColorSettings.Surface.Alpha = 1.0; // the only alpha a load can give back
    ASSERT_TRUE(c.save(store, messages));
    const std::string first = ReadFileBytes(SettingsFile(c.name));

    // Loaded into a store of zeros, the values must come back through the file alone.
    ResourceStore loaded;
    loaded.DataRoot = store.DataRoot;
    ASSERT_TRUE(c.load(loaded, messages));
    ASSERT_TRUE(c.save(loaded, messages));
    EXPECT_EQ(ReadFileBytes(SettingsFile(c.name)), first);
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(CountTemporaryFiles(dir.Path() / "settings"), 0);
}

TEST_P(ResourceManagerSettingsFileTest, MissingFileShowsTheLoadMessageAndKeepsTheValues)
{
    const SettingsFileCase c = GetParam();
    store.settings = DistinctSettings();
    EXPECT_FALSE(c.load(store, messages));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, c.loadMessage);
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    ExpectSameSettings(store.settings, DistinctSettings());
}

TEST_P(ResourceManagerSettingsFileTest, MalformedNumberIsReportedWithTheFileAndKeepsTheValues)
{
    const SettingsFileCase c = GetParam();
    WriteFileBytes(SettingsFile(c.name), c.malformed);
    store.settings = DistinctSettings();
    EXPECT_FALSE(c.load(store, messages));
    ASSERT_EQ(messages.entries.size(), 1u);
    const std::string& text = messages.entries[0].text;
    EXPECT_EQ(text.rfind(c.loadMessage, 0), 0u) << text;
    EXPECT_NE(text.find(SettingsFile(c.name).string()), std::string::npos) << text;
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    ExpectSameSettings(store.settings, DistinctSettings());
}

TEST_P(ResourceManagerSettingsFileTest, SaveIntoAMissingFolderShowsTheSaveMessageAndCreatesNothing)
{
    const SettingsFileCase c = GetParam();
    fs::remove(dir.Path() / "settings");
    EXPECT_FALSE(c.save(store, messages));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, c.saveMessage);
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    EXPECT_FALSE(fs::exists(dir.Path() / "settings"));
}

TEST_P(ResourceManagerSettingsFileTest, SaveOverAFolderFailsAndLeavesNoTemporaryFile)
{
    const SettingsFileCase c = GetParam();
    fs::create_directory(SettingsFile(c.name));
    EXPECT_FALSE(c.save(store, messages));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, c.saveMessage);
    EXPECT_TRUE(fs::is_directory(SettingsFile(c.name)));
    EXPECT_EQ(CountTemporaryFiles(dir.Path() / "settings"), 0);
}

TEST_P(ResourceManagerSettingsFileTest, AFolderInPlaceOfTheFileShowsTheLoadMessage)
{
    const SettingsFileCase c = GetParam();
    fs::create_directory(SettingsFile(c.name));
    EXPECT_FALSE(c.load(store, messages));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.loadMessage});
}

INSTANTIATE_TEST_SUITE_P(Files, ResourceManagerSettingsFileTest,
                         ::testing::ValuesIn(kSettingsFiles),
                         [](const auto& param) { return std::string(param.param.name); });

// Byte-exact files for given values.
struct SettingsBytesCase {
    const char* name;
    std::function<void(BuilderSettings&)> set;
    bool (*save)(const ResourceStore&, MessageSink&);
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
    c.set(store.settings);
    ASSERT_TRUE(c.save(store, messages));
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
    WriteFileBytes(SettingsFile("cs"), "");
    store.settings = DistinctSettings();
    EXPECT_TRUE(LoadColorSettings(store, messages));
    EXPECT_TRUE(messages.entries.empty());
    BuilderSettings expected = DistinctSettings();
    expected.ColorSettings = {};
    expected.ColorSettings.Surface.Alpha = 1.0;
    ExpectSameSettings(store.settings, expected);
}

TEST_F(ResourceManagerSettingsTest, ShortAutoRotateFileReadsZeroForMissingValues)
{
    WriteFileBytes(SettingsFile("ar"), "25\r\n");
    store.settings = DistinctSettings();
    EXPECT_TRUE(LoadAutoRotateSettings(store, messages));
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(store.settings.AutoRotateInterval, 25);
    EXPECT_EQ(store.settings.AutoRotateAxis, 0);
    EXPECT_EQ(store.settings.AutoRotateStep, 0.0);
}

TEST_F(ResourceManagerSettingsTest, ColorFileSurfaceAlphaIsForcedOpaque)
{
    WriteFileBytes(SettingsFile("cs"), "0 0 0 0.5 0 0\r\n0 0 0 0 0 0\r\n0 0 0 0 0 0\r\n"
                                       "0 0 0 0 0 0\r\n0.8 0.7 0.6 0.3 0.9 1\r\n");
    ASSERT_TRUE(LoadColorSettings(store, messages));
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
    ASSERT_TRUE(LoadDistanceSettings(store, messages));
    EXPECT_EQ(store.settings.DistanceScale, 25.4);
    EXPECT_EQ(store.settings.DistanceUnit, 2);

    WriteFileBytes(SettingsFile("ar"), "25 ms\r\n 2\t y\r\n0.5E0 degrees\r\n");
    ASSERT_TRUE(LoadAutoRotateSettings(store, messages));
    EXPECT_EQ(store.settings.AutoRotateInterval, 25);
    EXPECT_EQ(store.settings.AutoRotateAxis, 2);
    EXPECT_EQ(store.settings.AutoRotateStep, 0.5);
    EXPECT_TRUE(messages.entries.empty());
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
    ASSERT_TRUE(LoadColorSettings(store, messages));
    EXPECT_EQ(store.settings.ColorSettings.Surface.Level, 64.0);
    EXPECT_EQ(store.settings.ColorSettings.Line.Blue, 0.2);
    ASSERT_TRUE(SaveColorSettings(store, messages));
    EXPECT_EQ(ReadFileBytes(SettingsFile("cs")), scannerFile);
}

TEST_F(ResourceManagerSettingsTest, SaveReplacesAnOlderLongerFile)
{
    WriteFileBytes(SettingsFile("dp"), "3\r\nold trailing text that must go\r\n");
    store.settings.RenderMode = 1;
    ASSERT_TRUE(SaveDisplayPreferences(store, messages));
    EXPECT_EQ(ReadFileBytes(SettingsFile("dp")), "1\r\n");
}

// =================================================================================================
// Raw scan reader
// =================================================================================================

class LoadRawScanTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& bytes, const std::string& name = "scan.rsd")
    {
        const fs::path path = dir / name;
        WriteFileBytes(path, bytes);
        return path;
    }
    RawScanLoad Load(const std::string& bytes)
    {
        return LoadRawScan(store, Write(bytes), messages);
    }

    // A store that already holds a loaded scan, so that "unchanged" is observable.
    void LoadEarlierScan()
    {
        ASSERT_EQ(Load("2 100 120 0 45 60 3 2 Earlier\r\n1.5 0 0\r\n2.5 119 2\r\n"),
                  RawScanLoad::LoadedGrid);
        store.header.HeaderExtra = 77;
        store.header.AngleStep = 120;
        before = store;
    }

    TempDir dir;
    ResourceStore store;
    ResourceStore before;
    RecordingMessageSink messages;
};

TEST_F(LoadRawScanTest, FullHeaderFillsHeaderValuesAndKeepsTheNameWithItsBlank)
{
    std::string text = "2 480 640 0 30 320 360 51234 Cam\r\n";
    text += "312.45679 17 4\r\n87 639 359\r\n";
    ASSERT_EQ(Load(text), RawScanLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());
    const ScanHeader& h = store.header;
    EXPECT_EQ(h.ScanType, 2);
    EXPECT_EQ(h.ImageHeight, 480);
    EXPECT_EQ(h.ImageWidth, 640);
    EXPECT_EQ(h.HeaderReserved, 0);
    EXPECT_EQ(h.CameraAngle, 30);
    EXPECT_EQ(h.CenterMark, 320);
    EXPECT_EQ(h.RowCount, 640);
    EXPECT_EQ(h.FrameCount, 360);
    EXPECT_EQ(h.PointCount, 51234);
    EXPECT_EQ(h.SourceName, " Cam");
    EXPECT_TRUE(store.PointGridAllocated);
    EXPECT_EQ(store.grid.frames, 370);
    EXPECT_EQ(store.grid.rows, 650);
    EXPECT_EQ(Val(store.grid.At(4, 17).X), 312.45679);
    EXPECT_EQ(Val(store.grid.At(359, 639).X), 87.0);
}

TEST_F(LoadRawScanTest, OnlyXOfListedPointsIsSetAndALaterLineOverwrites)
{
    ASSERT_EQ(Load("2 10 8 0 30 4 5 2 \r\n312.45679 7 4\r\n1.25 7 4\r\n"), RawScanLoad::LoadedGrid);
    const ScanPoint& p = store.grid.At(4, 7);
    EXPECT_EQ(Val(p.X), 1.25);
    ScanPoint cleared;
    cleared.X = 1.25;
    EXPECT_TRUE(SamePoint(p, cleared)) << "Z, the copies and the flags stay cleared";
    int32_t present = 0;
    for (const ScanPoint& q : store.grid.points)
        present += q.X != kNothingValue ? 1 : 0;
    EXPECT_EQ(present, 1);
}

TEST_F(LoadRawScanTest, PortraitFramesGiveRowsFromTheHeight)
{
    ASSERT_EQ(Load("2 640 480 0 30 240 2 1 Cam\r\n5 639 1\r\n"), RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.RowCount, 640);
    EXPECT_EQ(store.grid.rows, 650);
    EXPECT_EQ(Val(store.grid.At(1, 639).X), 5.0);
}

struct NameCase {
    const char* headerEnd;  // the header after PointCount
    const char* sourceName; // expected SourceName; the earlier "Earlier" name when it stays
};

std::ostream& operator<<(std::ostream& os, const NameCase& c)
{
    return os << '"' << c.headerEnd << '"';
}

class LoadRawScanNameTest : public LoadRawScanTest,
                            public ::testing::WithParamInterface<NameCase> {};

TEST_P(LoadRawScanNameTest, SourceNameIsTheRestOfTheLineWithItsSeparatingBlank)
{
    LoadEarlierScan();
    const NameCase c = GetParam();
    ASSERT_EQ(Load(std::string("2 480 640 0 30 320 2 1") + c.headerEnd + "\r\n5 1 1\r\n"),
              RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.SourceName, c.sourceName);
    EXPECT_EQ(Val(store.grid.At(1, 1).X), 5.0) << "the data lines follow the header line";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadRawScanNameTest,
    ::testing::Values(NameCase{" Cam", " Cam"},
                      NameCase{" ", " "},       // empty name after the trailing blank
                      NameCase{"", " Earlier"}, // line ends after PointCount: name kept
                      NameCase{"  Two Words\tand tab ", "  Two Words\tand tab "},
                      NameCase{" Video Scan Recording", " Video Scan Recording"}));

TEST_F(LoadRawScanTest, SourceNameDoesNotGrowWhenWrittenBackAfterPointCount)
{
    // Writing the name right after PointCount, as a model file does, reads back the same name.
    ASSERT_EQ(Load("2 480 640 0 30 320 2 1 Cam\r\n"), RawScanLoad::LoadedGrid);
    const std::string name = store.header.SourceName;
    ASSERT_EQ(Load("2 480 640 0 30 320 2 1" + name + "\r\n"), RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.SourceName, name);
}

TEST_F(LoadRawScanTest, ShortHeaderTakesTheCountsFromTheDataLines)
{
    LoadEarlierScan();
    std::string text = "2 480 640 0 30 320\r\n";
    // 1000 lines over frames 0..199, five rows each, ascending as the scanner writes them.
    for (int f = 0; f < 200; ++f)
        for (int r = 0; r < 5; ++r)
            text += std::to_string(f) + "." + std::to_string(r + 1) + " " +
                    std::to_string(r * 100) + " " + std::to_string(f) + "\r\n";
    ASSERT_EQ(Load(text), RawScanLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(store.header.PointCount, 1000);
    EXPECT_EQ(store.header.FrameCount, 200);
    EXPECT_EQ(store.header.RowCount, 640);
    EXPECT_EQ(store.header.SourceName, " Earlier") << "a short header has no name";
    EXPECT_EQ(store.grid.frames, 210);
    EXPECT_EQ(Val(store.grid.At(199, 400).X), 199.5);
    EXPECT_EQ(Val(store.grid.At(0, 0).X), 0.1);
    EXPECT_EQ(CountGridPoints(store), 1000);
}

TEST_F(LoadRawScanTest, ShortHeaderWithoutDataLinesGivesOneFrameAndNoPoint)
{
    for (const char* text :
         {"2 480 640 0 30 320\r\n", "2 480 640 0 30 320", "2 480 640 0 30 320\n\n  \r\n"}) {
        ASSERT_EQ(Load(text), RawScanLoad::LoadedGrid) << text;
        EXPECT_EQ(store.header.PointCount, 0);
        EXPECT_EQ(store.header.FrameCount, 1);
        EXPECT_EQ(store.grid.frames, 11);
        EXPECT_EQ(CountGridPoints(store), 0);
    }
    AllocModel(store);
    InitModel(store);
    EXPECT_EQ(CountTriangles(store), 0);
}

TEST_F(LoadRawScanTest, ShortHeaderFixtureAgreesWithReadRawScanInfo)
{
    const fs::path path = fs::path(TEST_DATA_DIR) / "rsd" / "short_header_counts_from_lines.rsd";
    ASSERT_EQ(LoadRawScan(store, path, messages), RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.FrameCount, 5);
    EXPECT_EQ(store.header.PointCount, 3);
    EXPECT_EQ(Val(store.grid.At(4, 5).X), 12.25);

    ResourceStore counted;
    EXPECT_TRUE(ReadRawScanInfo(counted, path, messages));
    EXPECT_EQ(counted.header.FrameCount, store.header.FrameCount);
    EXPECT_EQ(counted.header.PointCount, store.header.PointCount);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(LoadRawScanTest, FullHeaderFixtureWithNameAndRepeatedPoint)
{
    const fs::path path = fs::path(TEST_DATA_DIR) / "rsd" / "full_header_with_name.rsd";
    ASSERT_EQ(LoadRawScan(store, path, messages), RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.SourceName, " Logitech Webcam");
    EXPECT_EQ(store.header.FrameCount, 3);
    EXPECT_EQ(store.header.PointCount, 5);
    EXPECT_EQ(Val(store.grid.At(0, 17).X), 99.0);
    EXPECT_EQ(Val(store.grid.At(2, 639).X), 0.75);
    EXPECT_EQ(CountGridPoints(store), 5) << "four present points, PointCount 5";
}

TEST_F(LoadRawScanTest, CtrlZEndsTheDataLines)
{
    const fs::path path = fs::path(TEST_DATA_DIR) / "rsd" / "ctrl_z_ends_data.rsd";
    ASSERT_EQ(LoadRawScan(store, path, messages), RawScanLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(Val(store.grid.At(1, 1).X), 2.5);
    EXPECT_EQ(Val(store.grid.At(1, 2).X), kNothingValue);
}

TEST_F(LoadRawScanTest, LfLineEndsAndTrailingBlankLinesAddNoPoint)
{
    ASSERT_EQ(Load("2 4 4 0 30 2 2 1 Cam\n1.5 3 1\n\n \t\r\n"), RawScanLoad::LoadedGrid);
    EXPECT_EQ(Val(store.grid.At(1, 3).X), 1.5);
    EXPECT_EQ(Val(store.grid.At(0, 0).X), kNothingValue)
        << "an empty last line is no point at 0, 0";
    EXPECT_EQ(store.header.SourceName, " Cam");
}

TEST_F(LoadRawScanTest, RestOfADataLineIsSkipped)
{
    ASSERT_EQ(Load("2 4 4 0 30 2 2 2 Cam\r\n1.5 3 1 whatever 9 9\r\n2.5 2 0\r\n"),
              RawScanLoad::LoadedGrid);
    EXPECT_EQ(Val(store.grid.At(1, 3).X), 1.5);
    EXPECT_EQ(Val(store.grid.At(0, 2).X), 2.5);
}

TEST_F(LoadRawScanTest, ShortLastLineReadsZeroForItsMissingFields)
{
    // A read at the end of the file gives 0: the value lands in frame 0.
    ASSERT_EQ(Load("2 4 4 0 30 2 2 2 Cam\r\n1.5 3"), RawScanLoad::LoadedGrid);
    EXPECT_EQ(Val(store.grid.At(0, 3).X), 1.5);
}

struct ValueCase {
    const char* text;
    double value;
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c)
{
    return os << c.text;
}

class LoadRawScanValueTest : public LoadRawScanTest,
                             public ::testing::WithParamInterface<ValueCase> {};

TEST_P(LoadRawScanValueTest, ValuesReadAsTheNearestDouble)
{
    const ValueCase c = GetParam();
    ASSERT_EQ(Load(std::string("2 4 4 0 30 2 1 1 Cam\r\n") + c.text + " 2 0\r\n"),
              RawScanLoad::LoadedGrid);
    EXPECT_EQ(Val(store.grid.At(0, 2).X), c.value);
}

// The literals on the right are rounded by the compiler, independently of the reader.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadRawScanValueTest,
    ::testing::Values(ValueCase{"312.45679", 312.45679}, ValueCase{"87", 87.0},
                      ValueCase{"-0.5", -0.5}, ValueCase{"+1.25", 1.25}, ValueCase{".5", 0.5},
                      ValueCase{"7.", 7.0}, ValueCase{"3.1245679E+002", 312.45679},
                      ValueCase{"1.5E-005", 1.5e-5}, ValueCase{"0.1", 0.1}, ValueCase{"0.3", 0.3},
                      ValueCase{"-1.1", -1.1}, ValueCase{"639.99999999999999", 639.99999999999999},
                      ValueCase{"0.30000000000000000000001", 0.30000000000000000000001},
                      ValueCase{"9007199254740993", 9007199254740993.0},
                      ValueCase{"123456789012345678901234", 123456789012345678901234.0}));

TEST_F(LoadRawScanTest, MissingFileShowsTheOpenMessageAndKeepsTheStore)
{
    LoadEarlierScan();
    EXPECT_EQ(LoadRawScan(store, dir / "absent.rsd", messages), RawScanLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Opening of cas RSD file Failed");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    ExpectSameScan(store, before);

    messages.entries.clear();
    EXPECT_EQ(LoadRawScan(store, dir.Path(), messages), RawScanLoad::Failed) << "a folder";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Opening of cas RSD file Failed"});
}

struct TypeCase {
    const char* text;
    RawScanLoad result;
    int32_t scanType; // ScanType after the load
};

std::ostream& operator<<(std::ostream& os, const TypeCase& c)
{
    return os << '"' << c.text << '"';
}

class LoadRawScanTypeTest : public LoadRawScanTest,
                            public ::testing::WithParamInterface<TypeCase> {};

TEST_P(LoadRawScanTypeTest, OnlyTypeTwoLoadsAGridOtherKnownTypesAreAcceptedUnread)
{
    LoadEarlierScan();
    const TypeCase c = GetParam();
    // The rest of the file would be refused if it were read.
    EXPECT_EQ(Load(std::string(c.text) + " 480 640 0 999 320 5 1 Cam\r\n1 2 3\r\n"), c.result);
    EXPECT_EQ(store.header.ScanType, c.scanType);
    ResourceStore expected = before;
    expected.header.ScanType = c.scanType;
    ExpectSameScan(store, expected);
    if (c.result == RawScanLoad::AcceptedWithoutGrid) {
        EXPECT_TRUE(messages.entries.empty());
    } else {
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"RSD File Version Not Supported"});
        EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LoadRawScanTypeTest,
                         ::testing::Values(TypeCase{"1", RawScanLoad::AcceptedWithoutGrid, 1},
                                           TypeCase{"3", RawScanLoad::AcceptedWithoutGrid, 3},
                                           TypeCase{"4", RawScanLoad::AcceptedWithoutGrid, 4},
                                           TypeCase{"5", RawScanLoad::AcceptedWithoutGrid, 5},
                                           TypeCase{"0", RawScanLoad::Failed, 2},
                                           TypeCase{"6", RawScanLoad::Failed, 2},
                                           TypeCase{"-2", RawScanLoad::Failed, 2}));

TEST_F(LoadRawScanTest, EmptyFileReadsTypeZeroAndIsNotSupported)
{
    EXPECT_EQ(Load(""), RawScanLoad::Failed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"RSD File Version Not Supported"});
    EXPECT_FALSE(store.PointGridAllocated);
}

// A file the reader refuses, and words its box must hold besides the file's path.
struct RefusalCase {
    const char* label;
    const char* text;
    const char* words;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c)
{
    return os << c.label;
}

class LoadRawScanRefusalTest : public LoadRawScanTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LoadRawScanRefusalTest, RefusesWithAnErrorBoxNamingTheFileAndKeepsTheStore)
{
    LoadEarlierScan();
    const RefusalCase c = GetParam();
    const fs::path path = Write(c.text, "damaged.rsd");
    EXPECT_EQ(LoadRawScan(store, path, messages), RawScanLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    const std::string& box = messages.entries[0].text;
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    EXPECT_NE(box.find(path.string()), std::string::npos) << box;
    EXPECT_NE(box.find(c.words), std::string::npos) << box;
    ExpectSameScan(store, before);
    EXPECT_EQ(store.header.HeaderExtra, 77);
    EXPECT_EQ(store.header.AngleStep, 120);
}

INSTANTIATE_TEST_SUITE_P(
    HeaderRange, LoadRawScanRefusalTest,
    ::testing::Values(
        RefusalCase{"FrameCountZero", "2 480 640 0 30 320 0 0 Cam\r\n", "FrameCount 0"},
        RefusalCase{"FrameCountAboveLimit", "2 480 640 0 30 320 2001 1 Cam\r\n1 1 1\r\n",
                    "FrameCount 2001"},
        RefusalCase{"FrameCountNegative", "2 480 640 0 30 320 -5 1 Cam\r\n", "FrameCount -5"},
        RefusalCase{"ImageHeightZero", "2 0 640 0 30 320 5 1 Cam\r\n", "ImageHeight 0"},
        RefusalCase{"ImageHeightAboveLimit", "2 8193 640 0 30 320 5 1 Cam\r\n", "ImageHeight 8193"},
        RefusalCase{"ImageWidthNegative", "2 480 -640 0 30 320 5 1 Cam\r\n", "ImageWidth -640"},
        RefusalCase{"ImageWidthAboveLimit", "2 480 9000 0 30 320\r\n", "ImageWidth 9000"},
        RefusalCase{"CameraAngleZero", "2 480 640 0 0 320 5 1 Cam\r\n", "CameraAngle 0"},
        RefusalCase{"CameraAngleAboveLimit", "2 480 640 0 91 320\r\n", "CameraAngle 91"},
        RefusalCase{"PointCountNegative", "2 480 640 0 30 320 5 -1 Cam\r\n", "PointCount -1"},
        RefusalCase{"PointCountBeyondCells", "2 4 4 0 30 2 2 9 Cam\r\n", "PointCount 9"}),
    [](const auto& param) { return std::string(param.param.label); });

INSTANTIATE_TEST_SUITE_P(
    DataLine, LoadRawScanRefusalTest,
    ::testing::Values(
        RefusalCase{"FrameNegative", "2 480 640 0 30 320 5 2 Cam\r\n1 1 1\r\n1 1 -1\r\n",
                    "frame -1"},
        RefusalCase{"FrameEqualsFrameCount", "2 480 640 0 30 320 5 1 Cam\r\n1 1 5\r\n", "frame 5"},
        RefusalCase{"FrameBeyondGridMargin", "2 480 640 0 30 320 5 1 Cam\r\n1 1 1999\r\n",
                    "frame 1999"},
        RefusalCase{"RowEqualsRowCount", "2 480 640 0 30 320 5 1 Cam\r\n1 640 1\r\n", "row 640"},
        RefusalCase{"RowNegative", "2 480 640 0 30 320 5 1 Cam\r\n1 -3 1\r\n", "row -3"},
        RefusalCase{"ShortHeaderFrameBeyondLimit", "2 480 640 0 30 320\r\n1 1 0\r\n1 1 2000\r\n",
                    "frame 2000"},
        RefusalCase{"ShortHeaderRowBeyondRows", "2 4 4 0 30 2\r\n1 4 0\r\n", "row 4"},
        RefusalCase{"ShortHeaderFramesNotAscending",
                    "2 480 640 0 30 320\r\n1 1 0\r\n1 1 7\r\n1 1 3\r\n", "frame 7"},
        RefusalCase{"ShortHeaderNegativeLastFrame", "2 480 640 0 30 320\r\n1 1 -1\r\n",
                    "frame -1"}),
    [](const auto& param) { return std::string(param.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Malformed, LoadRawScanRefusalTest,
    ::testing::Values(
        RefusalCase{"TypeNotANumber", "two 480 640 0 30 320\r\n", "\"two\" on line 1"},
        RefusalCase{"HeaderRealForInteger", "2 480.5 640 0 30 320\r\n", "\"480.5\" on line 1"},
        RefusalCase{"HeaderIntegerBeyond32Bits", "2 480 640 99999999999 30 320\r\n",
                    "\"99999999999\""},
        RefusalCase{"ValueNotANumber", "2 480 640 0 30 320 5 2 Cam\r\n1 1 1\r\n3x2.5 1 1\r\n",
                    "Invalid number \"3x2.5\" on line 3"},
        RefusalCase{"ValueWithComma", "2 480 640 0 30 320 5 1 Cam\r\n312,5 1 1\r\n", "\"312,5\""},
        RefusalCase{"ValueInfinity", "2 480 640 0 30 320 5 1 Cam\r\ninf 1 1\r\n", "\"inf\""},
        RefusalCase{"ValueOutOfDoubleRange", "2 480 640 0 30 320 5 1 Cam\r\n1E999 1 1\r\n",
                    "\"1E999\""},
        RefusalCase{"RowIsReal", "2 480 640 0 30 320 5 1 Cam\r\n312.5 1.5 1\r\n",
                    "Invalid integer \"1.5\" on line 2"},
        RefusalCase{"FrameIsText", "2 480 640 0 30 320 5 1 Cam\r\n312.5 1 f\r\n",
                    "Invalid integer \"f\""},
        // The header's counts are then read from the next line, whose first field is a real.
        RefusalCase{"BlankAfterCenterMark", "2 480 640 0 30 320 \r\n312.5 17 4\r\n",
                    "Invalid integer \"312.5\" on line 2"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(LoadRawScanTest, BlankAfterCenterMarkFixtureIsNotAShortHeader)
{
    const fs::path path = fs::path(TEST_DATA_DIR) / "rsd" / "short_header_blank_after_center.rsd";
    EXPECT_EQ(LoadRawScan(store, path, messages), RawScanLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("312.5"), std::string::npos);
    EXPECT_FALSE(store.PointGridAllocated);
}

// ----- ReadRawScanInfo ---------------------------------------------------------------------------

TEST_F(LoadRawScanTest, ReadRawScanInfoCountsLinesAndTakesTheLastFrame)
{
    const fs::path path = Write("2 480 640 0 30 320\r\n1 1 0\r\n1 2 0\r\n1 1 3\r\n");
    store.header.PointCount = 99;
    EXPECT_TRUE(ReadRawScanInfo(store, path, messages));
    EXPECT_EQ(store.header.PointCount, 3);
    EXPECT_EQ(store.header.FrameCount, 4);

    EXPECT_TRUE(ReadRawScanInfo(store, Write("2 480 640 0 30 320\r\n"), messages));
    EXPECT_EQ(store.header.PointCount, 0);
    EXPECT_EQ(store.header.FrameCount, 1);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(LoadRawScanTest, ReadRawScanInfoFailuresKeepTheCounts)
{
    store.header.FrameCount = 12;
    store.header.PointCount = 34;
    EXPECT_FALSE(ReadRawScanInfo(store, dir / "absent.rsd", messages));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"RSD File Info Retrieval Failed"});
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);

    messages.entries.clear();
    EXPECT_FALSE(
        ReadRawScanInfo(store, Write("2 480 640 0 30 320\r\n1 1 0\r\nx 1 1\r\n"), messages));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("\"x\" on line 3"), std::string::npos);
    EXPECT_EQ(store.header.FrameCount, 12);
    EXPECT_EQ(store.header.PointCount, 34);
}

} // namespace

namespace {

// Large scans are read in stretches on several threads; what they give must be exactly what one
// reader going through the file gives: every point, later lines winning, and the first faulty
// line of the file reported.
class LoadRawScanLargeTest : public LoadRawScanTest {
protected:
    static constexpr int32_t kFrames = 400;
    static constexpr int32_t kRows = 600;

    // About 5 MB of data lines, every point present, frame by frame.
    static std::string LargeScan(const std::string& extraLines = "", int32_t faultyFrame = -1,
                                 const char* faultyText = nullptr)
    {
        std::string text = "2 600 400 0 30 200 400 240000 Big\r\n";
        for (int32_t f = 0; f < kFrames; ++f) {
            for (int32_t r = 0; r < kRows; ++r) {
                if (f == faultyFrame && r == 7)
                    text += std::string(faultyText) + "\r\n";
                else
                    text += FormatGeneral8(100.0 + f * 0.25 + r * 0.001) + " " +
                            std::to_string(r) + " " + std::to_string(f) + "\r\n";
            }
        }
        return text + extraLines;
    }

    static int LineOf(int32_t frame, int32_t row) { return 2 + frame * kRows + row; }

    // The value as written to the file and read back.
    static double Written(int32_t frame, int32_t row)
    {
        const std::string text = FormatGeneral8(100.0 + frame * 0.25 + row * 0.001);
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
};

TEST_F(LoadRawScanLargeTest, ReadsEveryPointAndLaterLinesWin)
{
    // The same point appears again at the very end of the file, after a blank line.
    ASSERT_EQ(Load(LargeScan("\r\n7.5 3 2\r\n")), RawScanLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());
    for (int32_t f = 0; f < kFrames; f += 37) {
        for (int32_t r = 0; r < kRows; r += 53) {
            const double x = store.grid.At(f, r).X;
            const double expected = (f == 2 && r == 3) ? 7.5 : Written(f, r);
            ASSERT_EQ(x, expected) << "frame " << f << " row " << r;
        }
    }
    const double overwritten = store.grid.At(2, 3).X;
    EXPECT_EQ(overwritten, 7.5);
}

struct LargeFaultCase {
    int32_t frame;
    const char* text;
    const char* messagePart;
};

class LoadRawScanLargeFaultTest : public LoadRawScanLargeTest,
                                  public ::testing::WithParamInterface<LargeFaultCase> {};

TEST_P(LoadRawScanLargeFaultTest, ReportsTheFirstFaultyLineOfTheFileAndKeepsTheStore)
{
    LoadEarlierScan();
    const LargeFaultCase c = GetParam();
    // A second fault further on must not be the one reported.
    std::string text = LargeScan("abc 1 1\r\n", c.frame, c.text);
    ASSERT_EQ(Load(text), RawScanLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    const std::string& message = messages.entries[0].text;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(LineOf(c.frame, 7)) + " of "), std::string::npos)
        << message;
    EXPECT_EQ(store.header.SourceName, before.header.SourceName);
    EXPECT_EQ(store.grid.frames, before.grid.frames);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadRawScanLargeFaultTest, ::testing::Values(
    LargeFaultCase{0, "1.5 7 x", "Invalid integer"},
    LargeFaultCase{123, "12..5 7 123", "Invalid number"},
    LargeFaultCase{250, "1.5 7 400", "frame 400"},
    LargeFaultCase{399, "1.5 900 399", "row 900"}),
    CaseNameFrom<&LargeFaultCase::messagePart>());

}  // namespace
