/*
 * Stateless helpers for the orbit viewer: each size and step is computed in double and brought
 * back to int through RoundHalfEven, so halfway cases always go to the even neighbour.
 */
#include "viewer/kstOrbitMath.h"

#include <algorithm>
#include <cmath>

namespace viewer {

namespace {

constexpr int kMinimumTimerMs = 16; // the fastest tick the orbit speed assumes
constexpr double kZoomFactor = 1.1; // one wheel step
constexpr int kMaximumZoom = 5;     // times the frame width; beyond it the view is mush

} // namespace

int RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which nothing in the program changes from
    // the default round-to-nearest-even.
    return static_cast<int>(std::nearbyint(value));
}

int TimerIntervalMs(int requestedMs)
{
    return std::max(requestedMs, kMinimumTimerMs);
}

int ProgressPercent(int index, int lastIndex)
{
    if (lastIndex <= 0)
        return 100;
    return RoundHalfEven(static_cast<double>(index) / lastIndex * 100.0);
}

double FramesPerPixel(int lastFrameIndex, int imageWidth)
{
    if (imageWidth < 1)
        return 0.0;
    // Example: 72 frames (last index 71) on an image 355 pixels wide give 71 × 0.5 / 355 = 0.1
    // frame per pixel.
    return lastFrameIndex * 0.5 / imageWidth;
}

int DragOffset(int x, int dragStartX, double framesPerPixel)
{
    // At 0.1 frame per pixel a 25-pixel drag gives 2.5, which rounds to 2; a leftward drag gives a
    // negative offset.
    return RoundHalfEven((x - dragStartX) * framesPerPixel);
}

int ApplyDragOffset(int& currentFrame, int dragOffset, int lastFrameIndex)
{
    // Example with last index 12: currentFrame 10 and offset 5 reach 15, so currentFrame becomes
    // -5 and frame 0 is shown; the same drag grown to 6 then shows frame 1.
    if (currentFrame + dragOffset >= lastFrameIndex)
        currentFrame = -dragOffset;
    else if (currentFrame + dragOffset <= 0)
        currentFrame = lastFrameIndex - dragOffset;
    return currentFrame + dragOffset;
}

int NextFrame(int currentFrame, int lastFrameIndex)
{
    const int next = currentFrame + 1;
    return next > lastFrameIndex || next < 0 ? 0 : next;
}

int ZoomStep(int zoomWidth, int wheelDelta, int frameWidth)
{
    if (wheelDelta > 0)
        return std::min(RoundHalfEven(zoomWidth * kZoomFactor), kMaximumZoom * frameWidth);
    return std::max(RoundHalfEven(zoomWidth / kZoomFactor), 1);
}

int ZoomHeight(int zoomWidth, int frameWidth, int frameHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return 0;
    const double aspect = static_cast<double>(frameWidth) / frameHeight;
    return RoundHalfEven(zoomWidth / aspect);
}

int ViewOffset(int zoomSize, int frameSize)
{
    // A size difference of 65 gives 32.5, which rounds to 32.
    return RoundHalfEven((zoomSize - frameSize) * 0.5);
}

bool ZoomIsShown(int zoomWidth, int zoomHeight, int frameWidth, int frameHeight)
{
    return zoomWidth > frameWidth && zoomHeight > frameHeight;
}

} // namespace viewer
