#pragma once

#include "builder/core/rmResourceManagerPM.h"

namespace common {
class ProgressSink;
}

namespace builder {

// Smoothing of the raw laser values (X) of the store's point grid, before the 3D build: 3-point
// and 5-point means along the rows of a frame (vertical) and across frames (horizontal, wrapping
// round the turntable), and a blend back toward the values of the first build (Initial). The
// build from a raw scan pre-smooths with the two 3-point kernels; the Smooth Surfaces window
// runs any of the five passes on the current model and can undo the last apply. The kernels are
// the templates of geometry/GridKernels.h, which the scanner's preview and the normal softening
// share.
//
// Every routine covers frames 0..FrameCount-1 and rows 0..RowCount-1 of the allocated grid.
// Missing points (kNothingValue) stay missing. The kernels never touch the fill flags.

// The passes the Smooth Surfaces window's check boxes select.
struct SmoothPasses {
    bool horizontalLow = false;
    bool horizontalHigh = false;
    bool verticalLow = false;
    bool verticalHigh = false;
    bool subtractData = false; // "Subtract Data": blend toward Initial
};

// low: SmoothVerticalLow then SmoothHorizontalLow; then high: SmoothVerticalHigh then
// SmoothHorizontalHigh. The build calls it with (true, false) after gap patching.
void PreSmooth(ResourceStore& store, bool low, bool high);

// One apply of the Smooth Surfaces window. With at least one pass selected: X := Raw (so the
// passes start from the raw values, not from the 3D coordinates), Undo := Raw, the selected
// passes in the order vertical low, horizontal low, vertical high, horizontal high, subtract
// data, and Raw := X, each value with its fill flags. Progress starts at 0 and rises after each
// pass by RoundHalfUp((100 div n) * 0.5) for n selected passes (50, 25, 17, 13, 10); the caller's
// rebuild takes the bar to 100. Returns false, changing nothing but reporting 0, when no pass is
// selected. The sink's cancel flag is not polled: the passes are short and an apply must finish
// to keep Raw and Undo in step.
bool ApplySmooth(ResourceStore& store, const SmoothPasses& passes, common::ProgressSink& progress);

// Undo of the last apply: X and Raw := Undo, each with Undo's fill flags, so the next rebuild
// (after an adjustment or another apply) does not bring the undone smoothing back.
void RestoreGridValues(ResourceStore& store);

// The kernels on X (see geometry/GridKernels.h for the exact neighbour rules).
void SmoothVerticalLow(ResourceStore& store);
void SmoothHorizontalLow(ResourceStore& store);
void SmoothVerticalHigh(ResourceStore& store);
void SmoothHorizontalHigh(ResourceStore& store);

// "Subtract Data": X := (2 Initial + 3 X) / 5 where both are present; other points stay.
void BlendInitialValues(ResourceStore& store);

// Undo := Raw, with its fill flags.
void BackupGridValues(ResourceStore& store);

// Raw := X, with its fill flags.
void KeepGridValues(ResourceStore& store);

} // namespace builder
