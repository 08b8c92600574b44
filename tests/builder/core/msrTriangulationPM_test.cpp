#include "builder/core/msrTriangulationPM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace builder;

namespace {

// ScanPoint and TriangleInfo are packed records: their fields may sit at odd addresses, and
// the comparison macros take references, so packed fields go through a copy.
template <class T> T Copy(T value)
{
    return value;
}

constexpr unsigned kOneThread = 1;
// More threads than most test machines have cores, so the split is exercised everywhere.
constexpr unsigned kManyThreads = 8;

// Every point present, with coordinates that tell frame and row apart.
ResourceStore MakeFullStore(int32_t frames, int32_t rows)
{
    ResourceStore store;
    store.header.ScanType = 2;
    store.header.FrameCount = frames;
    store.header.RowCount = rows;
    AllocPointGrid(store, rows);
    InitPointGrid(store, rows);
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            store.grid.At(i, j).X = 100.0 * i + j + 0.25;
            store.grid.At(i, j).Z = -1000.0 * i - j - 0.5;
        }
    }
    return store;
}

// The emitter that made a triangle, told by its corner codes.
std::string ShapeOf(const TriangleTexCoords& tex)
{
    const int32_t c0 = tex.Corner0, c1 = tex.Corner1, c2 = tex.Corner2;
    if (c0 == 1 && c1 == 2 && c2 == 2)
        return "A";
    if (c0 == 2 && c1 == 2 && c2 == 1)
        return "B";
    if (c0 == 2 && c1 == 1 && c2 == 1)
        return "CA";
    if (c0 == 1 && c1 == 2 && c2 == 1)
        return "CB";
    return "?";
}

// "f<frame> <shape><row of the cell>" for every triangle before the end mark, in list order.
std::vector<std::string> Signatures(const ResourceStore& store)
{
    std::vector<std::string> out;
    const int32_t count = CountTriangles(store);
    for (int32_t t = 0; t < count; ++t) {
        const auto index = static_cast<std::size_t>(t);
        const TriangleVertices& v = store.model.ModelVertices[index];
        const auto row = static_cast<int32_t>(std::min({v.Y0, v.Y1, v.Y2}));
        out.push_back("f" + std::to_string(store.model.TriangleInfos[index].Frame) + " " +
                      ShapeOf(store.model.TexCoords[index]) + std::to_string(row));
    }
    return out;
}

using Strings = std::vector<std::string>;

void ExpectCorner(const ResourceStore& store, double x, double y, double z, int32_t frame,
                  int32_t row, const std::string& where)
{
    const ScanPoint& p = store.grid.At(frame, row);
    EXPECT_EQ(x, Copy(p.X)) << where;
    EXPECT_EQ(y, static_cast<double>(row)) << where;
    EXPECT_EQ(z, Copy(p.Z)) << where;
}

TEST(Triangulate, ThreeFramesOfFiveRowsGiveEighteenTrianglesInOrder)
{
    ResourceStore store = MakeFullStore(3, 5);

    EXPECT_EQ(Triangulate(store), 18);

    EXPECT_EQ(CountTriangles(store), 18);
    EXPECT_EQ(Signatures(store),
              (Strings{"f0 A0", "f0 B0", "f0 A1", "f0 B1", "f0 A2", "f0 B2", "f1 A0", "f1 B0",
                       "f1 A1", "f1 B1", "f1 A2", "f1 B2", "f2 CA0", "f2 CB0", "f2 CA1", "f2 CB1",
                       "f2 CA2", "f2 CB2"}));
    // The model is sized for the grid, with room for the end mark behind the triangles.
    EXPECT_EQ(store.model.ModelVertices.size(), static_cast<std::size_t>(ModelCapacity(store)));
    EXPECT_TRUE(store.model.ModelAllocated);
    EXPECT_EQ(Copy(store.model.TriangleInfos[18].Frame), kNothing);
    EXPECT_EQ(store.model.ModelVertices[18].X0, kNothingValue);
}

// Corners (frame, row) of each emitter for cell (i, j) = (1, 2) of a 3-frame grid, or
// (2, 2) for the closing ones, with the codes they must carry.
struct EmitterCase {
    const char* name;
    void (*emit)(ResourceStore&, int32_t, int32_t, int32_t);
    int32_t i;
    std::pair<int32_t, int32_t> corners[3];
    int32_t codes[3];
};

class EmitterTest : public ::testing::TestWithParam<EmitterCase> {};

TEST_P(EmitterTest, WritesCornersCodesAndFrame)
{
    const EmitterCase c = GetParam();
    ResourceStore store = MakeFullStore(3, 5);
    AllocModel(store);
    InitModel(store);

    c.emit(store, c.i, 2, 4);

    const TriangleVertices& v = store.model.ModelVertices[4];
    ExpectCorner(store, v.X0, v.Y0, v.Z0, c.corners[0].first, c.corners[0].second, "corner 0");
    ExpectCorner(store, v.X1, v.Y1, v.Z1, c.corners[1].first, c.corners[1].second, "corner 1");
    ExpectCorner(store, v.X2, v.Y2, v.Z2, c.corners[2].first, c.corners[2].second, "corner 2");
    const TriangleTexCoords& tex = store.model.TexCoords[4];
    EXPECT_EQ(tex.Corner0, c.codes[0]);
    EXPECT_EQ(tex.Corner1, c.codes[1]);
    EXPECT_EQ(tex.Corner2, c.codes[2]);
    EXPECT_EQ(tex.U0, kNothingValue);
    EXPECT_EQ(tex.V2, kNothingValue);
    EXPECT_EQ(Copy(store.model.TriangleInfos[4].Frame), c.i);
    EXPECT_EQ(store.model.TriangleInfos[4].Visible, 1);
    EXPECT_EQ(store.model.FaceNormals[4].NX, kNothingValue);
    // Nothing else written.
    EXPECT_EQ(Copy(store.model.TriangleInfos[3].Frame), kNothing);
    EXPECT_EQ(Copy(store.model.TriangleInfos[5].Frame), kNothing);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EmitterTest,
    ::testing::Values(
        EmitterCase{"A", EmitTriangleA, 1, {{1, 2}, {1, 3}, {2, 2}}, {1, 2, 2}},
        EmitterCase{"B", EmitTriangleB, 1, {{1, 3}, {2, 3}, {2, 2}}, {2, 2, 1}},
        EmitterCase{"ClosingA", EmitClosingTriangleA, 2, {{2, 2}, {2, 3}, {0, 2}}, {2, 1, 1}},
        EmitterCase{"ClosingB", EmitClosingTriangleB, 2, {{2, 3}, {0, 3}, {0, 2}}, {1, 2, 1}}),
    [](const auto& param) { return std::string(param.param.name); });

// Points removed from a full 3-frame, 4-row grid (cells at rows 0 and 1) and the triangles left.
struct MissingCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> missing; // (frame, row)
    Strings triangles;
};

class MissingPointTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingPointTest, SkipsCellsWithoutTheirCorners)
{
    const MissingCase c = GetParam();
    ResourceStore store = MakeFullStore(3, 4);
    for (const auto& [frame, row] : c.missing)
        store.grid.At(frame, row).X = kNothingValue;

    const int32_t count = Triangulate(store);

    EXPECT_EQ(Signatures(store), c.triangles);
    EXPECT_EQ(count, static_cast<int32_t>(c.triangles.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingPointTest,
    ::testing::Values(
        MissingCase{"NothingMissing",
                    {},
                    {"f0 A0", "f0 B0", "f0 A1", "f0 B1", "f1 A0", "f1 B0", "f1 A1", "f1 B1",
                     "f2 CA0", "f2 CB0", "f2 CA1", "f2 CB1"}},
        // The last row never carries a cell, so its points do not matter.
        MissingCase{"LastRowMissing",
                    {{0, 3}, {1, 3}, {2, 3}},
                    {"f0 A0", "f0 B0", "f0 A1", "f0 B1", "f1 A0", "f1 B0", "f1 A1", "f1 B1",
                     "f2 CA0", "f2 CB0", "f2 CA1", "f2 CB1"}},
        // P(i+1, j+1) of cell (0, 0): triangle A only; the point also ends the cells that
        // use it as P(i+1, j), P(i, j+1) or P(i, j).
        MissingCase{
            "DiagonalCornerMissing", {{1, 1}}, {"f0 A0", "f2 CA0", "f2 CB0", "f2 CA1", "f2 CB1"}},
        // P(i, j+1) of cell (0, 0): no triangle there; the closing cell (2, 0) loses B only.
        MissingCase{"UpperCornerMissing", {{0, 1}}, {"f1 A0", "f1 B0", "f1 A1", "f1 B1", "f2 CA0"}},
        MissingCase{"NextFrameCornerMissing",
                    {{1, 0}},
                    {"f0 A1", "f0 B1", "f1 A1", "f1 B1", "f2 CA0", "f2 CB0", "f2 CA1", "f2 CB1"}},
        MissingCase{"FrameZeroEmptyGivesNoClosingStrip",
                    {{0, 0}, {0, 1}, {0, 2}, {0, 3}},
                    {"f1 A0", "f1 B0", "f1 A1", "f1 B1"}},
        MissingCase{"LastFrameEmpty",
                    {{2, 0}, {2, 1}, {2, 2}, {2, 3}},
                    {"f0 A0", "f0 B0", "f0 A1", "f0 B1"}},
        MissingCase{
            "ClosingDiagonalMissing",
            {{0, 2}},
            {"f0 A0", "f0 B0", "f1 A0", "f1 B0", "f1 A1", "f1 B1", "f2 CA0", "f2 CB0", "f2 CA1"}}),
    [](const auto& param) { return std::string(param.param.name); });

// Points marked deleted (Keep 0) in a full 3-frame, 4-row grid and the triangles built hidden.
struct HideCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> deleted; // (frame, row)
    Strings hidden;
};

class HideRuleTest : public ::testing::TestWithParam<HideCase> {};

TEST_P(HideRuleTest, HidesTrianglesDeletedOnTheirOwnFrame)
{
    const HideCase c = GetParam();
    ResourceStore store = MakeFullStore(3, 4);
    for (const auto& [frame, row] : c.deleted)
        store.grid.At(frame, row).Keep = 0;

    Triangulate(store);

    const Strings all = Signatures(store);
    ASSERT_EQ(all.size(), 12u);
    Strings hidden;
    for (std::size_t t = 0; t < all.size(); ++t) {
        if (store.model.TriangleInfos[t].Visible == 0)
            hidden.push_back(all[t]);
        else
            EXPECT_EQ(store.model.TriangleInfos[t].Visible, 1) << all[t];
    }
    EXPECT_EQ(hidden, c.hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HideRuleTest,
    ::testing::Values(
        HideCase{"NothingDeleted", {}, {}},
        // Both triangles of the cell have their corners on rows 0 and 1.
        HideCase{"BothRowsOfTheCell", {{0, 0}, {0, 1}}, {"f0 A0", "f0 B0"}},
        HideCase{"OneRowOnly", {{0, 0}}, {}},
        // Corners taken from frame 1 are looked up in frame 0 for frame 0's triangles, so
        // deleting them in frame 1 hides frame 1's cell only.
        HideCase{"NextFrameRows", {{1, 0}, {1, 1}}, {"f1 A0", "f1 B0"}},
        // The closing strip looks at the last frame, not at frame 0 where its other corners lie.
        HideCase{"LastFrameRows", {{2, 1}, {2, 2}}, {"f2 CA1", "f2 CB1"}},
        HideCase{"FrameZeroRowsDoNotHideClosingStrip", {{0, 1}, {0, 2}}, {"f0 A1", "f0 B1"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Triangulate, EmptyScanStillEndsTheList)
{
    ResourceStore store = MakeFullStore(3, 5);
    for (ScanPoint& p : store.grid.points)
        p.X = kNothingValue;

    EXPECT_EQ(Triangulate(store), 0);

    ASSERT_FALSE(store.model.TriangleInfos.empty());
    EXPECT_EQ(Copy(store.model.TriangleInfos[0].Frame), kNothing);
    EXPECT_EQ(store.model.ModelVertices[0].X0, kNothingValue);
    EXPECT_EQ(CountTriangles(store), 0);
}

TEST(Triangulate, NoFramesStillEndsTheList)
{
    ResourceStore store = MakeFullStore(0, 5);
    EXPECT_EQ(Triangulate(store), 0);
    ASSERT_FALSE(store.model.TriangleInfos.empty());
    EXPECT_EQ(Copy(store.model.TriangleInfos[0].Frame), kNothing);
}

TEST(Triangulate, ReplacesAnEarlierModel)
{
    ResourceStore store = MakeFullStore(3, 5);
    Triangulate(store);
    for (int32_t j = 0; j < 5; ++j)
        store.grid.At(1, j).X = kNothingValue;

    EXPECT_EQ(Triangulate(store), 6); // only the closing strip is left

    EXPECT_EQ(CountTriangles(store), 6);
    EXPECT_EQ(Copy(store.model.TriangleInfos[6].Frame), kNothing);
    EXPECT_EQ(store.model.ModelVertices[7].X0, kNothingValue);
}

TEST(SweepGrid, LengthensAModelSizedForFewerPoints)
{
    ResourceStore store = MakeFullStore(3, 5);
    // A header that claims no points and a model of a single entry.
    store.model.ModelVertices.resize(1, TriangleVertices{});
    store.model.FaceNormals.resize(1, FaceNormal{});
    store.model.TexCoords.resize(1, TriangleTexCoords{});
    store.model.TriangleInfos.resize(1, TriangleInfo{});

    EXPECT_EQ(SweepGrid(store), 18);

    EXPECT_EQ(store.model.TriangleInfos.size(), 19u);
    EXPECT_EQ(store.model.FaceNormals.size(), 19u);
    EXPECT_EQ(Copy(store.model.TriangleInfos[18].Frame), kNothing);
    EXPECT_EQ(Signatures(store).front(), "f0 A0");
}

TEST(CountFrameTriangles, MatchesTheSweep)
{
    ResourceStore store = MakeFullStore(3, 5);
    store.grid.At(1, 3).X = kNothingValue;
    EXPECT_EQ(CountFrameTriangles(store, 0), 5); // row 2's cell loses B, which needs P(1, 3)
    EXPECT_EQ(CountFrameTriangles(store, 1), 4); // row 2's cell needs P(1, 3) for both
    EXPECT_EQ(CountFrameTriangles(store, 2), 6);
    EXPECT_EQ(Triangulate(store), 15);
}

bool SameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

TEST(Triangulate, ManyThreadsGiveTheModelOfOne)
{
    constexpr int32_t kFrames = 211, kRows = 97; // odd sizes: chunks of unequal length
    ResourceStore one = MakeFullStore(kFrames, kRows);
    uint32_t seed = 2024;
    for (ScanPoint& p : one.grid.points) {
        seed = seed * 1664525u + 1013904223u; // fixed-seed LCG: varied, reproducible holes
        if (seed % 9 == 0)
            p.X = kNothingValue;
        if (seed % 5 == 0)
            p.Keep = 0;
    }
    ResourceStore many = one;

    const int32_t count = Triangulate(one, kOneThread);
    ASSERT_EQ(Triangulate(many, kManyThreads), count);
    ASSERT_GT(count, kFrames * kRows); // enough triangles that every thread wrote some

    ASSERT_EQ(one.model.ModelVertices.size(), many.model.ModelVertices.size());
    for (std::size_t t = 0; t < one.model.ModelVertices.size(); ++t) {
        const TriangleVertices& a = one.model.ModelVertices[t];
        const TriangleVertices& b = many.model.ModelVertices[t];
        const TriangleTexCoords& ta = one.model.TexCoords[t];
        const TriangleTexCoords& tb = many.model.TexCoords[t];
        ASSERT_TRUE(SameBits(a.X0, b.X0) && SameBits(a.Y0, b.Y0) && SameBits(a.Z0, b.Z0) &&
                    SameBits(a.X1, b.X1) && SameBits(a.Y1, b.Y1) && SameBits(a.Z1, b.Z1) &&
                    SameBits(a.X2, b.X2) && SameBits(a.Y2, b.Y2) && SameBits(a.Z2, b.Z2))
            << "triangle " << t;
        ASSERT_TRUE(ta.Corner0 == tb.Corner0 && ta.Corner1 == tb.Corner1 &&
                    ta.Corner2 == tb.Corner2 && SameBits(ta.U0, tb.U0))
            << "triangle " << t;
        ASSERT_EQ(Copy(one.model.TriangleInfos[t].Frame), Copy(many.model.TriangleInfos[t].Frame))
            << t;
        ASSERT_EQ(one.model.TriangleInfos[t].Visible, many.model.TriangleInfos[t].Visible) << t;
    }
}

} // namespace
