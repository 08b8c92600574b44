#include "scanner/acquisition/compute/msrScanCompile.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "builder/core/msrScanBuildRoadPM.h"
#include "common/NumberFormat.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/rigsim/SyntheticRig.h"
#include "tests/scanner/acquisition/compute/FrameTestSupport.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

using namespace scanner;

namespace {

constexpr int kLevel = 20; // threshold 60: well above the rig's background (24), below its line
constexpr int32_t kFrames = 48; // raw-scan frames; the stop frame is one more

// The rebuilt radius may differ from the true one by the line's quantisation (well below half a
// pixel), by the builder's pre-smoothing of a gently curved profile, and for JPEG frames by the
// codec's ringing around the line; one pixel bounds all three.
constexpr double kRadiusTolerance = 1.0;

RigSettings Rig()
{
    RigSettings s;
    s.frames = kFrames;
    // The rig's object is offset to (8, -5) in X and Z, and ExpectRadiiMatch measures radii from
    // that point.
    s.offsetX = 8;
    s.offsetZ = -5;
    s.speckleSpacing = 9;
    return s;
}

CompileJob Job(const std::filesystem::path& folder, const std::string& extension = "")
{
    CompileJob job;
    job.frameFolder = folder;
    // An empty extension matches the bitmap frames, which WriteRigFrames saves with no extension.
    job.frameExtension = extension;
    job.settings.IsolationLevel = kLevel;
    job.settings.CenterMark = Rig().centerMark;
    job.StartMarker = 0;
    // Markers 0 and kFrames give 48 raw-scan frames, while frame 48 is read as well, as
    // FramesProcessed shows.
    job.StopMarker = kFrames;
    return job;
}

RsdWriteSettings RsdSettings(const CompileResult& result, const CompileJob& job)
{
    RsdWriteSettings w;
    // The frame size comes from the compile, so turned frames put their stored size in the header.
    w.FrameWidth = result.FrameWidth;
    w.FrameHeight = result.FrameHeight;
    w.CameraAngle = Rig().cameraAngle;
    w.CenterMark = job.settings.CenterMark;
    w.StartMarker = job.StartMarker;
    w.StopMarker = job.StopMarker;
    return w;
}

// Frames 0..kFrames of the rig into `folder` as lossless bitmap files or JPEG files.
void WriteRigFrames(const std::filesystem::path& folder, bool jpeg, bool texture = false,
                    bool turnedCcw = false)
{
    std::filesystem::create_directories(folder);
    // Writes kFrames + 1 files, because the compile reads the stop frame too.
    for (int32_t i = 0; i <= kFrames; ++i) {
        FrameBitmap f = texture ? RenderTextureFrame(Rig(), i) : RenderLaserFrame(Rig(), i);
        if (turnedCcw)
            f = TurnFrame(f, false);
        // File names are the bare frame number, with ".jpg" added only for JPEG frames.
        const std::filesystem::path path = folder / (std::to_string(i) + (jpeg ? ".jpg" : ""));
        ASSERT_TRUE(
            (jpeg ? SaveJpegFile(f, path, kFrameStoreJpegQuality) : SaveBmpFile(f, path)).ok);
    }
}

// Compiles `job` and writes the raw scan to `target`; returns the frame size through `result`.
void CompileToFile(const CompileJob& job, const std::filesystem::path& target, unsigned threads,
                   CompileResult& result)
{
    ScannerStore store;
    FrameBitmap strip;
    // The strip is not used here; only the grid goes to the file.
    const Status compiled = CompileFrameStore(job, store, strip, result, threads);
    ASSERT_TRUE(compiled.ok) << compiled.message;
    const Status written = WriteRsdFile(store, RsdSettings(result, job), target);
    ASSERT_TRUE(written.ok) << written.message;
}

// The raw scan file a perfect compile of the rig writes, from the drawn line alone.
std::string ExpectedRawScan()
{
    const RigSettings rig = Rig();
    std::string lines;
    int32_t points = 0;
    for (int32_t i = 0; i < kFrames; ++i) {
        for (int32_t row = 0; row < rig.height; ++row) {
            const std::optional<double> c = RigExpectedCentroid(rig, i, row, 3 * kLevel);
            // Rows with no centroid, or with one that rounds to 0, are left out of the expected
            // file.
            if (!c || RoundHalfUp(*c) == 0)
                continue;
            // Each line holds X to eight significant digits, then the row, then the frame.
            lines +=
                FormatGeneral8(*c) + " " + std::to_string(row) + " " + std::to_string(i) + "\r\n";
            ++points;
        }
    }
    // RsdSettings sets no source name, so the header ends in "Unknown Video Device".
    return "2 " + std::to_string(rig.height) + " " + std::to_string(rig.width) + " 0 " +
           std::to_string(rig.cameraAngle) + " " + std::to_string(rig.centerMark) + " " +
           std::to_string(kFrames) + " " + std::to_string(points) + " Unknown Video Device\r\n" +
           lines;
}

// Every rebuilt point lies at the rig's radius of its row from the object's own axis.
void ExpectRadiiMatch(const std::filesystem::path& scanFile)
{
    ResourceStore store;
    ModelMeasures measures;
    const Status built = BuildModelFromScanFile(store, scanFile, measures, {}, 1).status;
    ASSERT_TRUE(built.ok) << built.message;
    const RigSettings rig = Rig();
    int32_t checked = 0;
    for (int32_t i = 0; i < kFrames; ++i) {
        for (int32_t row = 0; row < rig.height; ++row) {
            const ScanPoint& p = store.grid.At(i, row);
            const double x = p.X;
            const double z = p.Z;
            const std::optional<double> radius = RigRadius(rig, row);
            // Rows outside the rig's object must stay empty after the build.
            if (!radius) {
                EXPECT_EQ(x, kNothingValue) << "frame " << i << " row " << row;
                continue;
            }
            ASSERT_NE(x, kNothingValue) << "frame " << i << " row " << row;
            // The distance is measured from the object's own axis at (offsetX, offsetZ), not from
            // the origin.
            EXPECT_NEAR(std::hypot(x - rig.offsetX, z - rig.offsetZ), *radius, kRadiusTolerance)
                << "frame " << i << " row " << row;
            ++checked;
        }
    }
    // This count proves the check covered every row from topRow to bottomRow in each frame.
    EXPECT_EQ(checked, kFrames * (rig.bottomRow - rig.topRow + 1));
}

TEST(CompileFrameStore, RigScanIsByteExactAndRebuildsTheTrueRadius)
{
    TempDir dir;
    WriteRigFrames(dir / "frames", false);
    std::filesystem::create_directories(dir / "data");
    CompileResult result;
    CompileToFile(Job(dir / "frames"), dir / "data" / "slm", 1, result);
    // The stop frame is read too, hence kFrames + 1.
    EXPECT_EQ(result.FramesProcessed, kFrames + 1);
    EXPECT_EQ(ReadFileBytes(dir / "data" / "slm"), ExpectedRawScan());
    ExpectRadiiMatch(dir / "data" / "slm");

    // Spread over threads, the file is the same.
    CompileToFile(Job(dir / "frames"), dir / "data" / "threads", 4, result);
    EXPECT_EQ(ReadFileBytes(dir / "data" / "threads"), ReadFileBytes(dir / "data" / "slm"));
}

TEST(CompileFrameStore, JpegFramesRebuildTheTrueRadius)
{
    TempDir dir;
    WriteRigFrames(dir / "export", true);
    CompileResult result;
    // JPEG frames are checked by radius only: the codec shifts the centroids, so the bytes are not
    // compared with ExpectedRawScan.
    CompileToFile(Job(dir / "export", ".jpg"), dir / "slm", kAllCores, result);
    ExpectRadiiMatch(dir / "slm");
}

TEST(CompileFrameStore, TurnedFramesCompileAsTheUprightOnes)
{
    TempDir dir;
    WriteRigFrames(dir / "upright", false);
    WriteRigFrames(dir / "turned", false, false, true);
    CompileResult upright;
    CompileToFile(Job(dir / "upright"), dir / "a", 2, upright);
    CompileJob turned = Job(dir / "turned");
    // The turned frames are compiled with Orientation set to CW, after which the stored width
    // equals the upright height.
    turned.settings.Orientation = FrameOrientation::CW;
    CompileResult turnedResult;
    CompileToFile(turned, dir / "b", 2, turnedResult);
    EXPECT_EQ(turnedResult.FrameWidth, upright.FrameHeight);
    const std::string a = ReadFileBytes(dir / "a");
    const std::string b = ReadFileBytes(dir / "b");
    // The header names the stored frame size; the data lines must be the same.
    EXPECT_EQ(a.substr(a.find("\r\n")), b.substr(b.find("\r\n")));
    // The turned header begins "2 320 240", the stored height and width.
    EXPECT_EQ(b.substr(0, b.find(" 0 ")), "2 320 240");
}

TEST(CompileFrameStore, TextureStripTakesTheCentreColumnOfEachFrame)
{
    TempDir dir;
    WriteRigFrames(dir / "frames", false, true);
    CompileJob job = Job(dir / "frames");
    job.settings.kind = ScanKind::Texture;
    ScannerStore store;
    FrameBitmap strip;
    CompileResult result;
    ASSERT_TRUE(CompileFrameStore(job, store, strip, result, 3).ok);
    // The strip has one column per raw-scan frame, 48, so the stop frame adds no column.
    ASSERT_EQ(strip.width, kFrames);
    ASSERT_EQ(strip.height, Rig().height);
    int32_t coloured = 0;
    for (int32_t i = 0; i < kFrames; ++i) {
        const FrameBitmap frame = RenderTextureFrame(Rig(), i);
        for (int32_t y = 0; y < strip.height; ++y) {
            // Column i of the strip must equal column centerMark of frame i, pixel for pixel.
            EXPECT_EQ(Get(strip, i, y), Get(frame, Rig().centerMark, y)) << i << "," << y;
            // Grey(40) pixels count as uncoloured; the coloured ones must total more than 100 per
            // frame.
            coloured += Get(strip, i, y) != Grey(40);
        }
    }
    EXPECT_GT(coloured, kFrames * 100) << "the object must reach the sampled column";
    EXPECT_FALSE(store.PointGridAllocated) << "a texture compile leaves the grid alone";
}

TEST(CompileFrameStore, RefusesBadMarkersMissingAndOddFrames)
{
    TempDir dir;
    WriteRigFrames(dir / "frames", false);
    ScannerStore store;
    FrameBitmap strip;
    CompileResult result;
    CompileJob job = Job(dir / "frames");
    // Stop marker 5 leaves too few frames.
    job.StopMarker = 5;
    EXPECT_EQ(CompileFrameStore(job, store, strip, result).message, "Insufficiant Frame Spread");
    // A stop marker equal to the start is refused with a different message.
    job.StopMarker = 0;
    EXPECT_EQ(CompileFrameStore(job, store, strip, result).message,
              "Start Frame Or Stop Frame Not Set Correctly");
    job.StopMarker = kMaxScannerFrames + 1;
    EXPECT_FALSE(CompileFrameStore(job, store, strip, result).ok) << "more frames than the grid";

    // Frame 7 is removed and frame 9 is replaced by a 10 by 10 frame. Even with 4 threads, the
    // message must name frame 7.
    std::filesystem::remove(dir / "frames" / "7");
    ASSERT_TRUE(SaveBmpFile(MakeFrame(10, 10), dir / "frames" / "9").ok);
    const Status missing = CompileFrameStore(Job(dir / "frames"), store, strip, result, 4);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find((dir / "frames" / "7").string()), std::string::npos)
        << "the first failing frame in frame order: " << missing.message;
    // With frame 7 back as another 10 by 10 frame, the message gives that odd size as 10x10.
    ASSERT_TRUE(SaveBmpFile(MakeFrame(10, 10), dir / "frames" / "7").ok);
    EXPECT_NE(CompileFrameStore(Job(dir / "frames"), store, strip, result, 4).message.find("10x10"),
              std::string::npos);
}

// A compile that shows its frames as it goes gets pictures of processed frames, the laser line
// marked green, no more than one per percentage step, and the same raw scan as one that shows
// nothing.
TEST(CompileFrameStore, ShowsProcessedFramesWithoutChangingTheResult)
{
    TempDir dir;
    WriteRigFrames(dir / "frames", false);
    std::filesystem::create_directories(dir / "data");
    CompileResult result;
    CompileToFile(Job(dir / "frames"), dir / "data" / "plain", 4, result);

    ScannerStore store;
    FrameBitmap strip;
    std::vector<FrameBitmap> shown;
    // The last argument receives the shown pictures, and the progress argument is left empty.
    const Status compiled =
        CompileFrameStore(Job(dir / "frames"), store, strip, result, 4, {},
                          [&shown](const FrameBitmap& picture) { shown.push_back(picture); });
    ASSERT_TRUE(compiled.ok) << compiled.message;
    ASSERT_TRUE(
        WriteRsdFile(store, RsdSettings(result, Job(dir / "frames")), dir / "data" / "shown").ok);
    EXPECT_EQ(ReadFileBytes(dir / "data" / "shown"), ReadFileBytes(dir / "data" / "plain"));

    ASSERT_FALSE(shown.empty());
    // At most one picture per percentage step from 0 to 100, which makes 101.
    EXPECT_LE(shown.size(), 101u);
    for (const FrameBitmap& picture : shown) {
        EXPECT_EQ(picture.width, Rig().width);
        EXPECT_EQ(picture.height, Rig().height);
        int green = 0;
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x) {
                // Three bytes per pixel. A marked pixel has 255 in the middle byte and 0 in the
                // other two.
                const uint8_t* p = picture.Row(y) + 3 * x;
                green += p[1] == 255 && p[0] == 0 && p[2] == 0;
            }
        EXPECT_GT(green, 0) << "the laser line is marked";
    }
}

TEST(CompileFrameStore, ProgressCanCancel)
{
    TempDir dir;
    WriteRigFrames(dir / "frames", false);
    ScannerStore store;
    FrameBitmap strip;
    CompileResult result;
    std::set<int> seen;
    // Runs on one thread. The callback carries on while the percentage is below 50 and cancels by
    // returning false.
    const Status cancelled =
        CompileFrameStore(Job(dir / "frames"), store, strip, result, 1, [&](int percent) {
            seen.insert(percent);
            return percent < 50;
        });
    EXPECT_FALSE(cancelled.ok);
    // No report of exactly 50 arrives; 51 is the report that cancels.
    EXPECT_EQ(*seen.rbegin(), 51) << "stopped at the first report past the limit";
    // A cancelled compile reports no frames processed.
    EXPECT_EQ(result.FramesProcessed, 0);
}

} // namespace
