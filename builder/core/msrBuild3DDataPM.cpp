/*
 * Turns the store's scanned grid into 3D points by running the shared geometry steps in a fixed
 * order. When the header asks for it, the raw values are first copied into Initial and Raw. The
 * header's frame and row counts are clamped to the grid that is actually allocated.
 */
#include "builder/core/msrBuild3DDataPM.h"

#include <algorithm>
#include <string>

using namespace common;

namespace builder {

namespace {

// Frames and rows of the header that the allocated grid really holds.
int32_t UsedFrames(const ResourceStore& store)
{
    // A negative count gives 0, and a count above the allocated frames gives grid.frames;
    // FrameCount 400 on a grid of 360 frames uses 360.
    return std::clamp(store.header.FrameCount, 0, store.grid.frames);
}

int32_t UsedRows(const ResourceStore& store)
{
    return std::clamp(store.header.RowCount, 0, store.grid.rows);
}

} // namespace

Status Build3DData(ResourceStore& store, unsigned threads)
{
    ScanHeader& header = store.header;
    // Only a full scan all round the object can be closed into a model; other kinds stay raw.
    if (header.ScanType != 2)
        return Status::Ok();
    // This is checked before the backup, so a refused angle leaves RawBackupPending set and the
    // grid untouched.
    if (!CameraAngleUsable(header.CameraAngle))
        return Status::Fail("The scan's camera angle of " + std::to_string(header.CameraAngle) +
                            " degrees gives no depth; no 3D points can be built from it.");
    const int32_t frames = UsedFrames(store);
    const int32_t rows = UsedRows(store);
    if (frames == 0)
        return Status::Ok();

    if (header.RawBackupPending) {
        BackupRawGrid(store, threads);
        // The flag is cleared only after the copy, so a later call with the flag still clear keeps
        // the Initial and Raw taken here.
        header.RawBackupPending = false;
    }
    SubtractCenterMark(store.grid, frames, rows, header.CenterMark, threads);
    DivideByCameraSine(store.grid, frames, rows, header.CameraAngle, threads);
    header.AngleStep = RotateFrames(store.grid, frames, rows, threads);
    return Status::Ok();
}

void BackupRawGrid(ResourceStore& store, unsigned threads)
{
    const int32_t rowCount = UsedRows(store);
    PointGrid& grid = store.grid;
    // Frames are split among the threads, and each point is written only by the worker that owns
    // its frame.
    ParallelFor(UsedFrames(store), threads, [&](int64_t firstFrame, int64_t endFrame) {
        for (auto frame = static_cast<int32_t>(firstFrame); frame < endFrame; ++frame) {
            for (int32_t row = 0; row < rowCount; ++row) {
                ScanPoint& point = grid.At(frame, row);
                point.Initial = point.X;
                point.InitialFilledInFrame = point.FilledInFrame;
                point.InitialFilledAcrossFrames = point.FilledAcrossFrames;
                point.Raw = point.X;
                point.RawFilledInFrame = point.FilledInFrame;
                point.RawFilledAcrossFrames = point.FilledAcrossFrames;
            }
        }
    });
}

} // namespace builder
