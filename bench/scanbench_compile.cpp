/*
 * Implements the compile bench command, which turns a folder of numbered frame files into a scan
 * result and reports how long that took. RunCompile checks the required options, works out how the
 * frames are named and how many there are, and fills a CompileJob and its FrameSettings from the
 * options. CompileFrameStore then fills a scanner store, a strip bitmap and a result. A texture
 * scan saves the strip as a BMP, and any other kind writes an RSD file from the result's frame
 * size and the options. The printed time covers only the compile and the write, not the argument
 * checks.
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ScanbenchCommands.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/acquisition/compute/msrScanCompile.h"

using namespace common;

using namespace scanner;

namespace {

constexpr const char* kUsage =
    "usage: scanbench compile FRAMES_DIR --angle A --center C --level T [--start S] [--stop E] "
    "[--kind geometry|contour|texture] [--orientation none|cw|ccw] "
    "[--aoi LEFT,TOP,RIGHT,BOTTOM] [--threads N] --out FILE";

// Reads comma-separated whole numbers from 0 to 100000 and accepts exactly four, so
// "10,20,300,400" gives left 10, top 20, right 300 and bottom 400. On any failure aoi is left as
// it was, because it is assigned only at the end.
bool ParseAoi(const std::string& text, AreaOfInterest& aoi)
{
    std::vector<int32_t> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        int32_t v = 0;
        // On the last piece comma is npos, so comma - start is huge and substr takes the rest of
        // the text.
        if (!ParseInt(text.substr(start, comma - start), 0, 100000, v))
            return false;
        values.push_back(v);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (values.size() != 4)
        return false;
    // The initializer lists LEFT, RIGHT, TOP and BOTTOM in that order, followed by true.
    aoi = {values[0], values[2], values[1], values[3], true};
    return true;
}

} // namespace

int RunCompile(const BenchArguments& args)
{
    const std::string* angle = args.Option("angle");
    const std::string* center = args.Option("center");
    const std::string* level = args.Option("level");
    const std::string* out = args.Option("out");
    if (args.positional.size() != 1 || angle == nullptr || center == nullptr || level == nullptr ||
        out == nullptr)
        return Fail(kUsage);

    CompileJob job;
    job.frameFolder = args.positional[0];
    // The exported frame-folder form ("0.jpg") or the frame store's ("0").
    std::error_code ec;
    // A folder with "0.jpg" gets the .jpg extension, and one with a bare "0" keeps the default.
    // With neither, the command stops before any option is checked.
    if (std::filesystem::exists(job.frameFolder / "0.jpg", ec))
        job.frameExtension = ".jpg";
    else if (!std::filesystem::exists(job.frameFolder / "0", ec))
        return Fail("no frame 0 (\"0.jpg\" or \"0\") in " + job.frameFolder.string());
    int32_t frameTotal = 0;
    // Counts consecutive frames from 0 until FramePath names no file, so with frames 0 to 9 and 11
    // present frameTotal is 10 and frame 11 is never seen.
    while (std::filesystem::exists(FramePath(job, frameTotal), ec))
        ++frameTotal;

    int32_t cameraAngle = 0;
    if (!ParseInt(*angle, 1, 90, cameraAngle))
        return Fail("--angle must be a whole number from 1 to 90");
    FrameSettings& settings = job.settings;
    if (!ParseInt(*center, 0, 100000, settings.CenterMark))
        return Fail("--center must be a whole number of 0 or more");
    if (!ParseInt(*level, 1, 255, settings.IsolationLevel))
        return Fail("--level must be a whole number from 1 to 255");
    job.StartMarker = 0;
    // By default the whole run is compiled, so ten frames give markers 0 and 9. --start and --stop
    // replace these only within 0 to 100000, and they are not checked against frameTotal here.
    job.StopMarker = frameTotal - 1;
    if (const std::string* s = args.Option("start"); s && !ParseInt(*s, 0, 100000, job.StartMarker))
        return Fail("--start must be a frame number");
    if (const std::string* s = args.Option("stop"); s && !ParseInt(*s, 0, 100000, job.StopMarker))
        return Fail("--stop must be a frame number");
    if (const std::string* kind = args.Option("kind")) {
        if (*kind == "geometry")
            settings.kind = ScanKind::Geometry;
        else if (*kind == "contour")
            settings.kind = ScanKind::Contour;
        else if (*kind == "texture")
            settings.kind = ScanKind::Texture;
        else
            return Fail("--kind must be geometry, contour or texture");
    }
    if (const std::string* o = args.Option("orientation")) {
        if (*o == "none")
            settings.Orientation = FrameOrientation::NoRotation;
        else if (*o == "cw")
            settings.Orientation = FrameOrientation::CW;
        else if (*o == "ccw")
            settings.Orientation = FrameOrientation::CCW;
        else
            return Fail("--orientation must be none, cw or ccw");
    }
    if (const std::string* a = args.Option("aoi"); a && !ParseAoi(*a, settings.aoi))
        return Fail("--aoi must be LEFT,TOP,RIGHT,BOTTOM in whole pixels");
    int32_t threads = 0;
    if (const std::string* t = args.Option("threads"); t && !ParseInt(*t, 1, 1024, threads))
        return Fail("--threads must be a whole number from 1 to 1024");

    const auto started = std::chrono::steady_clock::now();
    ScannerStore store;
    FrameBitmap strip;
    CompileResult result;
    // threads stays 0 when --threads is absent, and that 0 is passed on unchanged.
    if (Status compiled =
            CompileFrameStore(job, store, strip, result, static_cast<unsigned>(threads));
        !compiled.ok)
        return Fail(compiled.message);
    // The camera angle is used only on the RSD branch, so it is still required for a texture
    // compile even though it goes unused there.
    if (settings.kind == ScanKind::Texture) {
        if (Status saved = SaveBmpFile(strip, *out); !saved.ok)
            return Fail(saved.message);
    } else {
        RsdWriteSettings rsd;
        rsd.FrameWidth = result.FrameWidth;
        rsd.FrameHeight = result.FrameHeight;
        rsd.CameraAngle = cameraAngle;
        rsd.CenterMark = settings.CenterMark;
        rsd.StartMarker = job.StartMarker;
        rsd.StopMarker = job.StopMarker;
        if (Status written = WriteRsdFile(store, rsd, *out); !written.ok)
            return Fail(written.message);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    // fps is frames processed divided by the elapsed seconds, so 250 frames in 500.0 ms prints
    // 500.0.
    std::printf("frames\t%d\ntotal_ms\t%.1f\nfps\t%.1f\n", result.FramesProcessed, ms,
                result.FramesProcessed * 1000.0 / ms);
    return 0;
}
