/*
 * Runs the two preview roads over one shared list of steps. GeometrySteps builds a RoadStep for
 * each stage, whose lambdas capture the caller's store, calls and measures by reference, so the
 * list must be used within the call that built it. Each road reports a step, runs it under Guarded
 * so that std exceptions become failed Statuses, and on the first failure frees the model through
 * Failed and returns that step's box. Optional callbacks go through Call or local lambdas that
 * skip empty functions.
 */
#include "scanner/preview/msrPreviewBuild.h"

#include <new>
#include <system_error>
#include <utility>

#include "common/RawScanFormat.h"
#include "scanner/acquisition/compute/msrBuild3DDataPM.h"
#include "scanner/acquisition/compute/msrPatchDataPM.h"
#include "scanner/acquisition/compute/msrPreSmoothDataPM.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/acquisition/compute/msrSurfaceNormalsPM.h"
#include "scanner/acquisition/compute/msrTriangulationPM.h"

using namespace common;

namespace scanner {

namespace {

// An empty callback is skipped silently.
void Call(const std::function<void(const std::string&)>& f, const std::string& text)
{
    if (f)
        f(text);
}

Status Call(const std::function<Status()>& f)
{
    // An empty step counts as success, so a missing graphics or display call does not stop the
    // road.
    return f ? f() : Status::Ok();
}

// One step of a road: its text for status panel 1, its text and percent for the progress window
// (compiled road only) and its work.
struct RoadStep {
    const char* status;
    const char* progress;
    int percent;
    std::function<Status()> run;
};

// The geometry shared by both roads, from gap patching to the face normals, then the display.
std::vector<RoadStep> GeometrySteps(ScannerStore& store, const PreviewRoadCalls& calls,
                                    PreviewMeasures& measures, unsigned threads)
{
    // The order matters: CenterModel needs the triangles Triangulate made, and the normals follow
    // the centring, which mirrors y and reorders corners. Percents rise from 10 to 85.
    return {
        {" Patching Open Areas  ", "Patching Open Areas", 10,
         [&store] {
             PatchData(store);
             return Status::Ok();
         }},
        {" Smoothing Data ", "Smoothing Data", 20,
         [&store] {
             PreSmooth(store, true, false);
             return Status::Ok();
         }},
        {" Building 3D Data ", "Building 3D Data", 30,
         [&store, threads] { return Build3DData(store, threads); }},
        {" Triangulating 3D Data ", "Triangulating 3D Data", 40,
         [&store] {
             // Triangulate's result is taken as the number of triangles made; zero fails the road
             // here.
             if (Triangulate(store) > 0)
                 return Status::Ok();
             return Status::Fail("The scan holds no surface to show: no triangle could be made "
                                 "from its points.");
         }},
        {" Reseting Model Around Origin ", "Reseting Model Around Origin", 50,
         [&store, &measures, threads] {
             // `measures` is written only when the road reaches this step; earlier failures leave
             // the zeros the road set.
             measures = CenterModel(store, threads);
             return Status::Ok();
         }},
        {" Setting Surface Normals ", "Setting Surface Normals", 60,
         [&store, threads] {
             ComputeFaceNormals(store, threads);
             return Status::Ok();
         }},
        {" Setting Up Graphics Mode ", "Setting Up Graphics Mode", 70,
         [&calls] { return Call(calls.setUpGraphicsMode); }},
        {" Preparing to Display 3D Model ", "Preparing to Display 3D Model", 85,
         [&calls] { return Call(calls.prepareDisplay); }},
    };
}

// Runs `work`; an exception from the libraries (no memory above all) becomes a failed Status.
template <class Work> Status Guarded(Work&& work)
{
    try {
        // A successful work's Status passes unchanged; exceptions not derived from std::exception
        // are not caught here.
        return work();
    } catch (const std::bad_alloc&) {
        return Status::Fail("Not enough memory to build the preview.");
    } catch (const std::exception& e) {
        return Status::Fail(e.what());
    }
}

BoxStatus Failed(ScannerStore& store, const char* box, Status reason)
{
    // No half-built model stays behind for the view to draw.
    FreeModel(store);
    // The box text is the title and `reason` supplies the detail.
    return BoxStatus::Fail(box, MessageIcon::Warning, std::move(reason));
}

} // namespace

BoxStatus BuildFromScan(ScannerStore& store, const std::filesystem::path& fileName,
                        const PreviewRoadCalls& calls, PreviewMeasures& measures, unsigned threads)
{
    // Reset first, so any failure leaves zero measures behind.
    measures = {};
    // Both the grid and the list from any earlier scan are freed before loading.
    FreePointGrid(store);
    FreeModel(store);
    Call(calls.status, " Loading RSD File  ");
    // `refused` separates LoadRawScan's own failure from an exception Guarded caught: both leave
    // `loaded` failed, but only a refusal uses the loader's text as the box.
    bool refused = false;
    int32_t pointsRead = 0;
    Status loaded = Guarded([&] {
        Status s = LoadRawScan(store, fileName, &pointsRead);
        refused = !s.ok;
        return s;
    });
    if (refused) {
        // The refusal is the box, and no grid is left: the road ends here.
        FreePointGrid(store);
        return BoxStatus::Fail(loaded.message, MessageIcon::Warning);
    }
    // Reached only through an exception during loading: the box is kScanPreviewFailedText and the
    // exception text is the reason.
    if (!loaded.ok)
        return Failed(store, kScanPreviewFailedText, loaded);
    // Read after loading, from the header LoadRawScan filled.
    const int32_t declaredPoints = store.header.PointCount;
    for (const RoadStep& step : GeometrySteps(store, calls, measures, threads)) {
        Call(calls.status, step.status);
        Status done = Guarded(step.run);
        if (!done.ok)
            return Failed(store, kScanPreviewFailedText, done);
    }
    Call(calls.status, " Build Completed ");
    // A header declaring 1000 points with 800 read still ends in Ok, and `incomplete` is called
    // after " Build Completed ".
    if (pointsRead < declaredPoints)
        Call(calls.incomplete, IncompleteScanText(pointsRead, declaredPoints));
    return BoxStatus::Ok();
}

BoxStatus BuildFromCompiledScan(ScannerStore& store, const std::filesystem::path& dataRoot,
                                const PreviewRoadCalls& calls, PreviewMeasures& measures,
                                unsigned threads)
{
    measures = {};
    std::error_code error;
    // The error_code overload does not throw; an error while checking counts as missing.
    if (!std::filesystem::exists(dataRoot / "data" / "slm", error))
        return BoxStatus::Fail(kCompiledDataMissingText, MessageIcon::Warning);
    auto progress = [&calls](const std::string& caption, const std::string& step, int percent) {
        if (calls.progress)
            calls.progress(caption, step, percent);
    };
    auto close = [&calls] {
        if (calls.closeProgress)
            calls.closeProgress();
    };
    progress("Preview Scan Build", "Preview Scan Build Started", 0);
    // The progress window is already open here, so it is closed before failing.
    if (!store.PointGridAllocated) {
        close();
        return Failed(store, kCompiledPreviewFailedText,
                      Status::Fail("No compiled scan is in memory."));
    }
    for (const RoadStep& step : GeometrySteps(store, calls, measures, threads)) {
        Call(calls.status, step.status);
        // Status panel 1 and then the progress window name each step before it runs.
        progress("Preview Scan Build Progress", step.progress, step.percent);
        Status done = Guarded(step.run);
        if (!done.ok) {
            close();
            return Failed(store, kCompiledPreviewFailedText, done);
        }
    }
    Call(calls.status, " Preview Build Completed ");
    progress("Preview Scan Build Progress", "Preview Build Completed", 100);
    // The progress window is closed on success as well as on each failure path.
    close();
    return BoxStatus::Ok();
}

} // namespace scanner
