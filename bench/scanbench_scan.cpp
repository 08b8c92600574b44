/*
 * Runs a scan on the simulated rig and prints its measurements as tab-separated name and value
 * lines. ReadSetup turns the options into a SimulatedScanSetup, and RunSimulatedScan captures and
 * compiles into the --out data root. RunScan then checks what was written. A texture scan is
 * checked by loading the strip file data/st. A geometry scan is checked by measuring the radius
 * error of data/slm against the rig the session reports.
 */
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/MeshRadiusCheck.h"
#include "bench/ScanbenchCommands.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/rigsim/SimulatedScanSession.h"

using namespace scanner;

namespace {

double PeakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes, so dividing by 1024 gives mebibytes, and 204800 prints 200.0.
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Fills setup from the options, and on the first bad one returns false with error set. --simulated
// and --out are required before any number is read.
bool ReadSetup(const BenchArguments& args, SimulatedScanSetup& setup, std::string& error)
{
    if (!args.Option("simulated")) {
        error = "scan runs on the simulated rig only: pass --simulated";
        return false;
    }
    const std::string* out = args.Option("out");
    if (!out) {
        error = "scan needs --out DIR";
        return false;
    }
    // Appends a slash to --out, so "runs/a" becomes "runs/a/".
    setup.dataRoot = std::filesystem::path(*out).string() + "/";
    setup.width = 640;
    setup.height = 480;
    setup.cameraFramesPerSecond = 30.0;
    int32_t memory = 0;
    int32_t fps = 30;
    int32_t threads = 0;
    if (!ReadIntOption(args, "steps", 200, 2000, setup.steps, error) ||
        !ReadIntOption(args, "width", 16, 8192, setup.width, error) ||
        !ReadIntOption(args, "height", 16, 8192, setup.height, error) ||
        !ReadIntOption(args, "memory", 1, 1 << 20, memory, error) ||
        !ReadIntOption(args, "format", 1, 3, setup.frameFormat, error) ||
        !ReadIntOption(args, "fps", 0, 1000, fps, error) ||
        !ReadIntOption(args, "settle", 0, 10000, setup.settleMs, error) ||
        !ReadIntOption(args, "threads", 0, 1024, threads, error) ||
        !ReadIntOption(args, "step-rate", 1, 254, setup.usbStepRate, error))
        return false;
    // Combined with the 200 to 2000 range, this leaves ten choices: 200, 400, and so on up to
    // 2000.
    if (setup.steps % 200 != 0) {
        error = "--steps must be a multiple of 200 (the Process Settings' choices)";
        return false;
    }
    // A memory of 0 selects onDisc, and any other value is also kept as memoryMB.
    setup.onDisc = memory == 0;
    setup.memoryMB = memory;
    // fps replaces the 30.0 set above, and a value of 0 is accepted.
    setup.cameraFramesPerSecond = fps;
    setup.threads = static_cast<unsigned>(threads);
    if (const std::string* control = args.Option("pc-control")) {
        if (*control != "on" && *control != "off") {
            error = "--pc-control is on or off";
            return false;
        }
        // Without --pc-control the setup keeps its own value.
        setup.pcControl = *control == "on";
    }
    if (const std::string* kind = args.Option("kind")) {
        if (*kind == "geometry")
            setup.scanKind = kGeometryScan;
        else if (*kind == "texture")
            setup.scanKind = kTextureScan;
        else {
            error = "--kind is geometry or texture";
            return false;
        }
    }
    return true;
}

} // namespace

int RunScan(const BenchArguments& args)
{
    SimulatedScanSetup setup;
    std::string error;
    if (!ReadSetup(args, setup, error))
        return Fail(error);
    std::error_code ec;
    // Any error from making the folder is ignored here.
    std::filesystem::create_directories(setup.dataRoot, ec);
    const SimulatedScanResult result = RunSimulatedScan(setup);
    if (!result.status.ok) {
        std::fprintf(stderr, "%s\n", result.status.message.c_str());
        // Each message the session collected is listed under the status.
        for (const std::string& text : result.messages)
            std::fprintf(stderr, "  box: %s\n", text.c_str());
        return 1;
    }
    std::printf("frames_captured\t%d\n", result.framesCaptured);
    std::printf("frames_lost\t%d\n", result.framesLost);
    std::printf("frames_repeated\t%d\n", result.framesRepeated);
    std::printf("frames_misplaced\t%d\n", result.framesMisplaced);
    std::printf("step_commands\t%lld\n", static_cast<long long>(result.stepCommands));
    std::printf("capture_ms\t%.1f\n", result.captureMs);
    std::printf("longest_stall_ms\t%.1f\n", result.longestStallMs);
    std::printf("store_write_ms\t%.1f\n", result.storeWriteMs);
    std::printf("compile_ms\t%.1f\n", result.compileMs);
    std::printf("buffer_mb\t%.1f\n", static_cast<double>(result.bufferBytes) / (1024.0 * 1024.0));
    std::printf("peak_rss_mb\t%.1f\n", PeakRssMegabytes());
    if (setup.scanKind == kTextureScan) {
        const common::Result<FrameBitmap> strip =
            LoadFrameFile(std::filesystem::path(setup.dataRoot) / "data" / "st");
        // -1 marks a strip that could not be loaded. The radius error does not apply to texture
        // scans, so it prints n/a.
        std::printf("strip_columns\t%d\n", strip.status.ok ? strip.value.width : -1);
        std::printf("radius_error_px\tn/a\n");
        return strip.status.ok ? 0 : 1;
    }
    int32_t points = 0;
    const common::Result<double> radius = MeshRadiusError(
        (std::filesystem::path(setup.dataRoot) / "data" / "slm").string(), result.rig, points);
    // points is printed before the radius status is checked, so it appears even when the
    // measurement fails.
    std::printf("points\t%d\n", points);
    if (!radius.status.ok) {
        std::fprintf(stderr, "%s\n", radius.status.message.c_str());
        return 1;
    }
    std::printf("radius_error_px\t%.3f\n", radius.value);
    return 0;
}
