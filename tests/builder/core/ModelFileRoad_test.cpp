/*
 * Tests BuildModelFromModelFile, which unpacks a model file into a ResourceStore, loads it,
 * triangulates it, centres it on the origin and sets face normals. It reports each step to an
 * observer and returns a ModelFileLoad together with a refusal box. RingModel and SaveModel write
 * a small four-frame column with ExportFile. PackedModelText packs any text the way the writer
 * does, so damaged files can be made. BuildShown sends a refused file's box into a
 * RecordingMessageSink, as the builder shows it. Two tables cover files that stop before
 * triangulation and files refused with a reason; the second table reads each file in a child
 * process through RunReaderInChild.
 */
#include "builder/core/ModelFileRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "builder/core/clsExportDispatcherPM.h"
#include "builder/core/ioFilePakagingPM.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ModelFileSamples.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/OutsideFiles.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

namespace fs = std::filesystem;

// Four frames at 90 degrees each make one full turn, so the last frame closes against the first;
// the triangle count and the x and z tables below are built on this count.
constexpr int32_t kRingFrames = 4;
constexpr int32_t kRingRows = 5;     // from an image 5 high and 4 wide
constexpr double kRingRadius = 10.0; // model units

// A column of four sides: every grid point present, frame f at angle f x 90 degrees on a
// circle of kRingRadius around the turntable axis, with one soften history row to replay.
ResourceStore RingModel()
{
    // Only the sizes are changed from SmallModel; PointCount is set to 4 x 5 = 20 so that it
    // matches a grid in which every point is present.
    ResourceStore store = SmallModel();
    store.header.FrameCount = kRingFrames;
    store.header.ImageHeight = kRingRows;
    store.header.ImageWidth = 4;
    store.header.RowCount = kRingRows;
    store.header.PointCount = kRingFrames * kRingRows;
    // The grid is allocated for kRingRows rows before it is initialised, and only then are the
    // points set.
    AllocPointGrid(store, kRingRows);
    InitPointGrid(store, kRingRows);
    // Frame f lies at (x[f], z[f]): frame 0 at (10, 0), frame 1 at (0, 10), frame 2 at (-10, 0)
    // and frame 3 at (0, -10).
    const double x[kRingFrames] = {kRingRadius, 0, -kRingRadius, 0};
    const double z[kRingFrames] = {0, kRingRadius, 0, -kRingRadius};
    for (int32_t f = 0; f < kRingFrames; ++f)
        for (int32_t r = 0; r < kRingRows; ++r)
            SetPoint(store, f, r, x[f], z[f], 1);
    // The history is cleared before its first slot is set to 1 followed by -1s; the first test
    // expects SoftenHistoryLength 1 after the build.
    ClearSoftenHistory(store);
    store.SoftenHistory[0] = {1, -1, -1, -1, -1};
    return store;
}

fs::path SaveModel(const ResourceStore& store, const fs::path& target)
{
    // EXPECT rather than ASSERT, so a failed save still returns the path and the test then fails
    // at the read.
    ExportRun run;
    const Status saved = ExportFile(target, ExportJob{store, {}, false}, run.context);
    EXPECT_TRUE(saved.ok) << saved.message;
    return target;
}

// A model file whose packed text is `text`, as the writer would pack it.
fs::path PackedModelText(const std::string& text, const fs::path& target)
{
    // The writer's packing is applied with PackText; on failure packed.value is still written, so
    // the test fails later at the read.
    const Result<std::string> packed = PackText(text, 1);
    EXPECT_TRUE(packed.status.ok) << packed.status.message;
    WriteFileBytes(target, packed.value);
    return target;
}

// Runs the road; the box of a refused file goes to `messages`, as the builder shows it.
ModelFileLoad BuildShown(ResourceStore& store, const fs::path& file, RecordingMessageSink& messages,
                         ModelMeasures& measures, const BuildStepObserver& observer = {},
                         unsigned threads = common::kAllCores)
{
    // On every reading, the refusal is ok exactly when the load did not fail; BuildShown checks
    // this for every test.
    ModelFileReading reading = BuildModelFromModelFile(store, file, measures, observer, threads);
    EXPECT_EQ(reading.refusal.ok(), reading.load != ModelFileLoad::Failed);
    (void)ShowBox(messages, reading.refusal);
    return reading.load;
}

TEST(BuildModelFromModelFile, BuildsTheCentredModelOfTheFileWithItsNormals)
{
    TempDir dir;
    // One thread, so the measures and normals here are the reference that the multi-threaded build
    // is compared against.
    const fs::path file = SaveModel(RingModel(), dir / "ring.kmf");
    ResourceStore store;
    RecordingMessageSink messages;
    ModelMeasures measures;
    ASSERT_EQ(BuildShown(store, file, messages, measures, {}, 1), ModelFileLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());

    // Cells start at rows 0 to RowCount - 3, two triangles each, the last frame closed against
    // the first.
    ASSERT_EQ(CountTriangles(store), kRingFrames * (kRingRows - 2) * 2);
    // Corners span rows 0 to 3 before centring: offset RoundHalfUp(-1.5), height 2 x 3.
    EXPECT_EQ(measures.ModelOffsetY, -1);
    EXPECT_EQ(measures.ModelSizeY, 6);
    // X and Z span -10 to 10, which is 20 units; the size is reported as 40, twice the span, just
    // as Y's span of 3 gives 6.
    EXPECT_EQ(measures.ModelSizeX, 40);
    EXPECT_EQ(measures.ModelSizeZ, 40);
    EXPECT_EQ(measures.BoundMinX, 10);
    EXPECT_EQ(measures.BoundMaxZ, 10);
    double lowest = 1e9;
    double highest = -1e9;
    // Every vertex's height is scanned to find the extremes, and every face normal must be finite
    // and of non-zero length.
    for (int32_t t = 0; t < CountTriangles(store); ++t) {
        const TriangleVertices v = store.model.ModelVertices[static_cast<std::size_t>(t)];
        lowest = std::min({lowest, v.Y0, v.Y1, v.Y2});
        highest = std::max({highest, v.Y0, v.Y1, v.Y2});
        const FaceNormal n = store.model.FaceNormals[static_cast<std::size_t>(t)];
        ASSERT_TRUE(std::isfinite(n.NX) && std::isfinite(n.NY) && std::isfinite(n.NZ)) << t;
        EXPECT_GT(n.NX * n.NX + n.NY * n.NY + n.NZ * n.NZ, 0.0) << t;
    }
    // Rows 0..3 become heights 1..-2: negated and moved down by the offset.
    EXPECT_EQ(lowest, -2.0);
    EXPECT_EQ(highest, 1.0);
    // After the build, the normal grid is allocated and a raw backup is marked as pending.
    EXPECT_TRUE(store.NormalGridAllocated);
    EXPECT_EQ(store.SoftenHistoryLength, 1) << "the stored history was replayed";
    EXPECT_TRUE(store.header.RawBackupPending);
}

TEST(BuildModelFromModelFile, TellsEveryStepInOrderAndGivesTheSameModelOnEveryThreadCount)
{
    TempDir dir;
    const fs::path file = SaveModel(RingModel(), dir / "ring.kmf");
    std::vector<std::string> told;
    ResourceStore one;
    RecordingMessageSink messages;
    ModelMeasures measures;
    ASSERT_EQ(BuildShown(
                  one, file, messages, measures,
                  [&](int step, const BuildStepTexts& texts) {
                      // Each call's step must equal the number of earlier calls, so the steps are
                      // numbered from 0 without a gap or a repeat.
                      EXPECT_EQ(step, static_cast<int>(told.size()));
                      told.push_back(texts.statusText);
                  },
                  1),
              ModelFileLoad::LoadedGrid);
    // The texts are compared byte for byte, leading and trailing blanks included; there are six
    // steps when the build completes.
    EXPECT_EQ(told, (std::vector<std::string>{
                        " Unpacking KMF File Data  ", " Loading KMF File  ",
                        " Triangulating 3D Data ", " Reseting Model Around Origin ",
                        " Setting Surface Normals ", " Averaging Surface Normals "}));

    // The same messages and measures are reused; the second store is built on 8 threads from the
    // same file.
    ResourceStore many;
    ASSERT_EQ(BuildShown(many, file, messages, measures, {}, 8), ModelFileLoad::LoadedGrid);
    const std::size_t bytes = static_cast<std::size_t>(CountTriangles(one)) * sizeof(FaceNormal);
    ASSERT_EQ(CountTriangles(many), CountTriangles(one));
    // memcmp requires every normal to be bit for bit the same on 8 threads as on one, not merely
    // close.
    EXPECT_EQ(std::memcmp(many.model.FaceNormals.data(), one.model.FaceNormals.data(), bytes), 0);
}

TEST(BuildModelFromModelFile, RemovesTheStaleScratchTextAndFreesTheEarlierModel)
{
    TempDir dir;
    const fs::path file = SaveModel(RingModel(), dir / "ring.kmf");
    fs::create_directories(dir / "data");
    // A stale scratch text is put where the road keeps its unpacked text, under the store's
    // DataRoot.
    WriteFileBytes(dir / "data" / "tf", "an older unpacked text");
    ResourceStore store;
    // DataRoot ends in a slash, so the scratch path below is DataRoot followed by data/tf.
    store.DataRoot = dir.Path().string() + "/";
    RecordingMessageSink messages;
    ModelMeasures measures;
    // A file that fails to open still removes the stale scratch text.
    ASSERT_EQ(BuildShown(store, dir / "missing.kmf", messages, measures), ModelFileLoad::Failed);
    EXPECT_FALSE(fs::exists(dir / "data" / "tf"));

    ASSERT_EQ(BuildShown(store, file, messages, measures), ModelFileLoad::LoadedGrid);
    // A failed build after a successful one leaves no model, point grid or normal grid allocated.
    ASSERT_EQ(BuildShown(store, dir / "missing.kmf", messages, measures), ModelFileLoad::Failed);
    EXPECT_FALSE(store.model.ModelAllocated);
    EXPECT_FALSE(store.PointGridAllocated);
    EXPECT_FALSE(store.NormalGridAllocated);
}

struct RoadEndCase {
    const char* what;
    // Writes the case's file inside the temporary folder and returns its path.
    fs::path (*makeFile)(const fs::path& dir);
    ModelFileLoad expected;
    std::size_t stepsTold; // unpacking only, or unpacking and loading
    const char* boxStart;  // the start of the one box shown; nullptr for none
};

class BuildModelFromModelFileEnds : public ::testing::TestWithParam<RoadEndCase> {};

// Files the road does not build: it ends with the read's result, and nothing is triangulated.
TEST_P(BuildModelFromModelFileEnds, WithoutAModel)
{
    // The observer only counts its calls, and the box is checked by its start alone because the
    // rest names the file.
    const RoadEndCase& c = GetParam();
    TempDir dir;
    std::size_t steps = 0;
    ResourceStore store;
    RecordingMessageSink messages;
    ModelMeasures measures;
    EXPECT_EQ(BuildShown(store, c.makeFile(dir.Path()), messages, measures,
                         [&](int, const BuildStepTexts&) { ++steps; }),
              c.expected);
    EXPECT_EQ(steps, c.stepsTold);
    if (c.boxStart == nullptr) {
        EXPECT_TRUE(messages.entries.empty());
    } else {
        ASSERT_EQ(messages.entries.size(), 1u);
        // rfind with position 0 returns 0 only when the text begins with boxStart.
        EXPECT_EQ(messages.entries[0].text.rfind(c.boxStart, 0), 0u) << messages.entries[0].text;
        EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    }
    // No case reaches triangulation, so the store holds no triangle.
    EXPECT_EQ(CountTriangles(store), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BuildModelFromModelFileEnds,
    ::testing::Values(RoadEndCase{"missing file",
                                  [](const fs::path& dir) { return dir / "missing.kmf"; },
                                  ModelFileLoad::Failed, 1, "Opening of KMF file Failed\r\n"},
                      RoadEndCase{"text that is not packed",
                                  [](const fs::path& dir) {
                                      WriteFileBytes(dir / "plain.kmf", kSmallModelText);
                                      return dir / "plain.kmf";
                                  },
                                  ModelFileLoad::Failed, 1, "Opening of KMF file Failed\r\n"},
                      RoadEndCase{"text cut short",
                                  [](const fs::path& dir) {
                                      return PackedModelText(
                                          std::string(kSmallModelText).substr(0, 40),
                                          dir / "cut.kmf");
                                  },
                                  ModelFileLoad::Failed, 2, "Opening of KMF file Failed. "},
                      RoadEndCase{"scan type that is not built",
                                  [](const fs::path& dir) {
                                      return PackedModelText("10 4 1 1\r\n", dir / "t4.kmf");
                                  },
                                  ModelFileLoad::AcceptedWithoutGrid, 2, nullptr}),
    [](const ::testing::TestParamInfo<RoadEndCase>& param) {
        // Cases are named by their index, Case0 to Case3, rather than by `what`.
        return "Case" + std::to_string(param.index);
    });

struct RefusedModelFile {
    const char* what;
    // Writes the refused file at the given path.
    std::function<void(const fs::path&)> make;
    std::string box; // "<file>" stands for the file's path
};

// Lets gtest print a case by its description when the case fails.
std::ostream& operator<<(std::ostream& os, const RefusedModelFile& c)
{
    return os << c.what;
}

// Packs the small model's text with its first `from` replaced by `to`.
std::function<void(const fs::path&)> PacksSmallModelWith(std::string from, std::string to)
{
    // from and to are captured by value, so the returned function keeps them after this call
    // returns.
    return [from, to](const fs::path& file) {
        std::string text = kSmallModelText;
        // from must occur in kSmallModelText: if find returns npos, replace throws
        // std::out_of_range.
        text.replace(text.find(from), from.size(), to);
        PackedModelText(text, file);
    };
}

class BuildModelFromModelFileRefuses : public ::testing::TestWithParam<RefusedModelFile> {};

// A model whose point lay at 1E10 or whose header held 1.797e308 opened as " Build Completed "
// with an empty view, and a named pipe under the model's name hung the open. Each is refused
// with the reason, in the raw scan reader's words. In a child process, so a reader that waits on
// the pipe fails instead of hanging the tests.
TEST_P(BuildModelFromModelFileRefuses, WithTheReason)
{
    const RefusedModelFile& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "model.kmf";
    // The file is made in the parent, and only the build runs in the child.
    c.make(file);
    const ChildReading read = RunReaderInChild([&] {
        ResourceStore store;
        ModelMeasures measures;
        // The child reports the load as an integer followed by the box, so both are compared in a
        // single string.
        const ModelFileReading reading = BuildModelFromModelFile(store, file, measures);
        return std::to_string(static_cast<int>(reading.load)) + " " + reading.refusal.box;
    });
    // finished is false when the child did not end on its own; read.stopped then says why.
    ASSERT_TRUE(read.finished) << read.stopped;
    std::string box = c.box;
    box.replace(box.find("<file>"), 6, file.string());
    EXPECT_EQ(read.text, std::to_string(static_cast<int>(ModelFileLoad::Failed)) + " " + box);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BuildModelFromModelFileRefuses,
    ::testing::Values(
        RefusedModelFile{"a point at 1E10", PacksSmallModelWith("12.5 17", "1E10 17"),
                         "Opening of KMF file Failed. Line 12 of <file> gives the value "
                         "10000000000; it must lie between -1000000000 and 1000000000."},
        RefusedModelFile{"a point's z at -1E10", PacksSmallModelWith("-3.25 5", "-1E10 5"),
                         "Opening of KMF file Failed. Line 12 of <file> gives the value "
                         "-10000000000; it must lie between -1000000000 and 1000000000."},
        RefusedModelFile{"a distance scale of 1.797e308",
                         PacksSmallModelWith(" 1.00000000000000E+0000 2", " 1.797e308 2"),
                         "Opening of KMF file Failed. Line 4 of <file> gives the distance scale "
                         "1.797E308; it must lie between -1000000000 and 1000000000."},
        RefusedModelFile{"a surface colour of 1.797e308",
                         PacksSmallModelWith("48 168 48 255 12 0", "48 168 1.797e308 255 12 0"),
                         "Opening of KMF file Failed. Line 5 of <file> gives the surface colour "
                         "value 1.797E308; it must lie between -2147483648 and 2147483647."},
        RefusedModelFile{
            "a texture radius factor of 1.797e308",
            PacksSmallModelWith("-1\r\n-1 -1", "1  1.797e308 2 2 2048 0 0 0\r\n 1\r\n-1 -1"),
            "Opening of KMF file Failed. Line 7 of <file> gives the texture radius "
            "factor 1.797E308; it must lie between -1000000000 and 1000000000."},
        RefusedModelFile{"a camera angle of 0",
                         PacksSmallModelWith("30 20 3 30 10", "30 20 3 0 10"),
                         "Opening of KMF file Failed. The header of <file> gives CameraAngle 0; it "
                         "must lie between 1 and 90."},
        RefusedModelFile{"a named pipe",
                         [](const fs::path& f) { MakeOutsideFile(OutsideFile::NamedPipe, f); },
                         "Opening of KMF file Failed\r\nCannot read <file>: it is a named pipe "
                         "(FIFO), not a regular file."},
        RefusedModelFile{"dev zero under the model's name",
                         [](const fs::path& f) { MakeOutsideFile(OutsideFile::DeviceLink, f); },
                         "Opening of KMF file Failed\r\nCannot read <file>: it is a character "
                         "device, not a regular file."}),
    CaseNameFrom<&RefusedModelFile::what>());

} // namespace
