#pragma once

// The viewer's small arithmetic: rounding, progress percentages, drag and wheel steps, the
// zoomed frame's size and the window cut from its centre. Pixels throughout; frame indices
// count from 0.
namespace viewer {

// To the nearest integer, a value exactly halfway going to the even neighbour (0.5 gives 0,
// 1.5 and 2.5 give 2), the rounding of every computed size and step in the viewer.
int RoundHalfEven(double value);

// The interval a timer really runs at. Frame timers never tick faster than every 16 ms, the
// pace the orbit speed was tuned to, so shorter requests are raised to 16 ms.
int TimerIntervalMs(int requestedMs);

// Percentage of a loop over the frames 0..lastIndex after frame `index`:
// round(index / lastIndex × 100), and 100 when there is only one frame (lastIndex 0).
int ProgressPercent(int index, int lastIndex);

// Frames per pixel of horizontal drag: a drag across the whole image turns half of the frames.
// `imageWidth` in pixels; a width below 1 (a window squeezed to nothing) gives 0, no turning.
double FramesPerPixel(int lastFrameIndex, int imageWidth);

// Frame offset of a drag from `dragStartX` to `x`: round((x - dragStartX) × framesPerPixel).
int DragOffset(int x, int dragStartX, double framesPerPixel);

// Wraps a drag past either end: when currentFrame + dragOffset reaches the last frame the drag
// shows frame 0, when it reaches 0 or below it shows the last frame. `currentFrame` is in/out:
// it is rebased so that currentFrame + dragOffset is the frame to show, which is returned and is
// always within 0..lastFrameIndex.
int ApplyDragOffset(int& currentFrame, int dragOffset, int lastFrameIndex);

// The next frame of auto-rotation: one on, back to 0 after the last frame (and from any index
// outside 0..lastFrameIndex).
int NextFrame(int currentFrame, int lastFrameIndex);

// Width of the zoomed frame after one wheel step: up (delta > 0) ×1.1, at most 5 × frameWidth;
// down (delta 0 or less) ÷1.1, at least 1. Each step rounds half to even, so stepping down from
// the frame width settles at 5 (5 ÷ 1.1 rounds back to 5), from where a step up still grows.
int ZoomStep(int zoomWidth, int wheelDelta, int frameWidth);

// Height of the zoomed frame: round(zoomWidth / (frameWidth / frameHeight)); 0 for an empty frame.
int ZoomHeight(int zoomWidth, int frameWidth, int frameHeight);

// Where the frame-sized window sits in the zoomed frame: round(half the size difference).
int ViewOffset(int zoomSize, int frameSize);

// Whether the zoomed frame is shown at all: only a zoom larger than the frame in both directions
// is; any other zoom (also an empty one) shows the frame unscaled.
bool ZoomIsShown(int zoomWidth, int zoomHeight, int frameWidth, int frameHeight);

} // namespace viewer
