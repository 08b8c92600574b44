// Compiles the real turntable frames of the shared data and builds them with the builder's road.
#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "builder/core/msrScanBuildRoadPM.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/acquisition/compute/msrScanCompile.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

using namespace scanner;

namespace {

// The frames' own description: 1232 x 1640 upright frames, a red laser right of the turntable
// axis at column about 578, camera about 35 degrees from the laser plane, 1.8 degrees a step
// (frame 200 repeats frame 0). The area of interest keeps the object's line (columns 590 to 790)
// and leaves out the trace on the housing wall (columns 305 to 530, top rows) and the one on the
// turntable floor (from row 1310 down).
constexpr int32_t kCenterMark = 578;
constexpr int32_t kCameraAngle = 35;
constexpr int32_t kLevel = 30; // red peaks of 150 to 250 on an almost black background
const AreaOfInterest kArea{560, 1000, 100, 1290, true};

// Farthest a point of the figurine may lie from the axis: the area's right edge, turned into a
// radius. A stray trace or a spike reaches beyond it or lands on the axis' wrong side.
const double kMaxRadius = (1000 - kCenterMark) / std::sin(kCameraAngle * 3.14159265358979 / 180);

TEST(RealFrames, CompileBuildsOneClosedBandOfPlausibleSize)
{
    const std::filesystem::path folder = std::filesystem::path(SHARED_DATA_DIR) / "real-frames";
    if (!std::filesystem::exists(folder / "200.jpg"))
        GTEST_SKIP() << "the shared frames are not at " << folder;
    TempDir dir;
    CompileJob job;
    job.frameFolder = folder;
    job.frameExtension = ".jpg";
    job.settings.IsolationLevel = kLevel;
    job.settings.CenterMark = kCenterMark;
    job.settings.aoi = kArea;
    job.StartMarker = 0;
    job.StopMarker = 200;
    ScannerStore scan;
    FrameBitmap strip;
    CompileResult result;
    const Status compiled = CompileFrameStore(job, scan, strip, result);
    ASSERT_TRUE(compiled.ok) << compiled.message;
    EXPECT_EQ(result.FrameWidth, 1232);
    RsdWriteSettings w;
    w.FrameWidth = result.FrameWidth;
    w.FrameHeight = result.FrameHeight;
    w.CameraAngle = kCameraAngle;
    w.CenterMark = kCenterMark;
    w.StartMarker = job.StartMarker;
    w.StopMarker = job.StopMarker;
    ASSERT_TRUE(WriteRsdFile(scan, w, dir / "slm").ok);

    ResourceStore store;
    ModelMeasures measures;
    const Status built = BuildModelFromScanFile(store, dir / "slm", measures).status;
    ASSERT_TRUE(built.ok) << built.message;
    const int32_t frames = store.header.FrameCount;
    ASSERT_EQ(frames, 200);

    // Every frame carries triangles, the closing strip from the last frame to the first included.
    std::vector<int> perFrame(static_cast<std::size_t>(frames), 0);
    const int32_t triangles = CountTriangles(store);
    for (int32_t t = 0; t < triangles; ++t)
        ++perFrame[static_cast<std::size_t>(
            store.model.TriangleInfos[static_cast<std::size_t>(t)].Frame)];
    for (int32_t i = 0; i < frames; ++i)
        EXPECT_GT(perFrame[static_cast<std::size_t>(i)], 100) << "frame " << i;

    // Each point lies on its frame's side of the axis, inside the area's reach.
    const double step = 360.0 / frames * 3.14159265358979 / 180;
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t row = 0; row < store.header.RowCount; ++row) {
            const ScanPoint& p = store.grid.At(i, row);
            const double x = p.X;
            const double z = p.Z;
            if (x == kNothingValue)
                continue;
            const double along = x * std::cos(i * step) + z * std::sin(i * step);
            ASSERT_GT(along, 0.0) << "frame " << i << " row " << row;
            ASSERT_LT(std::hypot(x, z), kMaxRadius) << "frame " << i << " row " << row;
        }
    }
    // A head figurine: taller than wide, some hundreds of pixels each way.
    EXPECT_GT(measures.ModelSizeY, 1000);
    EXPECT_LT(measures.ModelSizeY, 2 * 1290);
    EXPECT_GT(measures.ModelSizeX, 100);
    EXPECT_LT(measures.ModelSizeX, 2 * kMaxRadius);
}

} // namespace
