#include "scanner/rigsim/SimulatedScanSession.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "bench/MeshRadiusCheck.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "tests/support/TempDir.h"

using namespace scanner;

namespace {

struct ScanCase {
    const char* name;
    int scanKind;
    bool onDisc;
    int frameFormat;
    bool pcControl = true;
};

class SimulatedScan : public ::testing::TestWithParam<ScanCase> {};

// Initialize, Start, a full turn of the simulated turntable, Stop, markers on the whole turn and
// Compile, all through the scanner's core: the raw scan rebuilds the simulated object within a
// pixel and its preview model wraps the object, and a texture scan's strip has one column per
// compiled frame.
TEST_P(SimulatedScan, AFullTurnCompilesToTheSimulatedObject)
{
    const ScanCase& c = GetParam();
    TempDir dir;
    SimulatedScanSetup setup;
    setup.dataRoot = dir.Path().string() + "/";
    setup.steps = 200;
    setup.scanKind = c.scanKind;
    setup.onDisc = c.onDisc;
    setup.frameFormat = c.frameFormat;
    setup.memoryMB = 256;
    setup.threads = 2;
    setup.pcControl = c.pcControl;
    setup.buildPreview = c.scanKind != kTextureScan;
    const SimulatedScanResult result = RunSimulatedScan(setup);
    ASSERT_TRUE(result.status.ok) << result.status.message << "\n"
                                  << ::testing::PrintToString(result.messages);
    EXPECT_EQ(result.framesCaptured, 200);
    EXPECT_EQ(result.framesRepeated, 0);
    EXPECT_EQ(result.framesMisplaced, 0);
    EXPECT_EQ(CountStoredFrames(setup.dataRoot), 200);
    EXPECT_EQ(result.StopMarker - result.StartMarker, 199);
    // A PC-controlled turn steps the table after each stored frame but the last; a free-running
    // one (turned by hand) sends the board no step at all.
    if (c.pcControl)
        EXPECT_GT(result.stepCommands, 199);
    else
        EXPECT_EQ(result.stepCommands, 0);

    if (c.scanKind == kTextureScan) {
        const common::Result<FrameBitmap> strip = LoadFrameFile(dir / "data/st");
        ASSERT_TRUE(strip.status.ok) << strip.status.message;
        EXPECT_EQ(strip.value.width, result.StopMarker - result.StartMarker);
        EXPECT_EQ(strip.value.height, setup.height);
        EXPECT_FALSE(std::filesystem::exists(dir / "data/slm"));
        return;
    }
    int32_t points = 0;
    const common::Result<double> error =
        MeshRadiusError((dir / "data/slm").string(), result.rig, points);
    ASSERT_TRUE(error.status.ok) << error.status.message;
    EXPECT_LE(error.value, 1.0);
    // Every row the object covers, in every kept frame.
    EXPECT_EQ(points, 199 * (result.rig.bottomRow - result.rig.topRow + 1));
    // The preview joins neighbouring rows of neighbouring frames all round: two triangles for
    // each step between the object's rows in every frame, give or take the rows the gap patching
    // adds at its ends.
    const int32_t spans = result.rig.bottomRow - result.rig.topRow;
    EXPECT_GE(result.previewTriangles, 2 * 199 * spans);
    EXPECT_LE(result.previewTriangles, 2 * 199 * (spans + 2));
}

INSTANTIATE_TEST_SUITE_P(
    Session, SimulatedScan,
    ::testing::Values(
        ScanCase{"GeometryOnDisc", kGeometryScan, true, kUncompressedFrames},
        ScanCase{"GeometryInMemory", kGeometryScan, false, kUncompressedFrames},
        ScanCase{"GeometryCompressedInMemory", kGeometryScan, false, kCompressedFrames},
        ScanCase{"GeometryClippedInMemory", kGeometryScan, false, kClippedFrames},
        ScanCase{"TextureOnDisc", kTextureScan, true, kUncompressedFrames},
        ScanCase{"TextureInMemory", kTextureScan, false, kUncompressedFrames},
        ScanCase{"GeometryTurnedByHand", kGeometryScan, true, kUncompressedFrames, false}),
    [](const ::testing::TestParamInfo<ScanCase>& param) { return std::string(param.param.name); });

} // namespace
