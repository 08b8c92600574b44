#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/FramePixels.h"

namespace scanner {

// Camera frames of a simulated scanning rig, for tests and the simulated camera: a surface of
// revolution standing on the turntable, crossed by a vertical laser plane through the turntable
// axis, seen by a camera at a known angle to that plane. Everything is in image pixels; the
// camera is orthographic, so a point at distance rho from the axis along the laser plane shows
// at column centerMark + rho * sin(cameraAngle), in the row of its height.
//
// Frame i shows the turntable turned by i * 360 / frames degrees. The object's own axis may
// stand off the turntable axis by (offsetX, offsetZ), given in the object's coordinates; after
// the scanner's 3D build every point then lies at distance RigRadius(row) from that offset.

struct RigSettings {
    int32_t width = 320; // frame size, pixels
    int32_t height = 240;
    int32_t frames = 100;     // turntable steps per revolution
    int32_t cameraAngle = 30; // degrees between camera and laser plane
    int32_t centerMark = 150; // image column of the turntable axis
    int32_t topRow = 20;      // the object covers rows topRow..bottomRow
    int32_t bottomRow = 220;
    double baseRadius = 60; // radius profile: base + amplitude * sin(2 pi (row - top) / period)
    double waveAmplitude = 12;
    double wavePeriod = 120;
    double offsetX = 0; // object axis off the turntable axis, object coordinates
    double offsetZ = 0;
    int32_t lineHalfWidth = 2;  // the laser line lights about 2 * halfWidth + 1 columns
    int32_t linePeak = 250;     // red value at the line's centre
    int32_t speckleSpacing = 0; // > 0: one isolated bright pixel every that many rows, off the line
};

// A frame as blue, green, red bytes, rows from the top, packed without padding: the camera's own
// frame.
using RigImage = common::FrameBitmap;

// Radius of the object at `row`, or nothing where the object does not reach.
std::optional<double> RigRadius(const RigSettings& settings, int32_t row);

// The exact (sub-pixel) column where the laser line crosses `row` in frame `frame`, or nothing
// where the object does not reach.
std::optional<double> RigLaserColumn(const RigSettings& settings, int32_t frame, int32_t row);

// One lit pixel of the laser line.
struct RigLinePixel {
    int32_t column = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// The pixels the laser line lights in `row` of `frame`, left to right: a smooth bell around the
// exact column, so its brightness centroid lies close to that column.
std::vector<RigLinePixel> RigLinePixels(const RigSettings& settings, int32_t frame, int32_t row);

// The centroid a laser-line extraction with threshold T finds in `row`: sum(column x b) / sum(b)
// over the line's pixels with b = red + green + blue > T, from the drawn values alone; nothing
// where no pixel exceeds T. The background never exceeds kRigBackgroundMax; speckles are removed
// by the speckle filter and are not counted here.
std::optional<double> RigExpectedCentroid(const RigSettings& settings, int32_t frame, int32_t row,
                                          int32_t threshold);

// Highest brightness (red + green + blue) of the laser frames' background texture.
inline constexpr int32_t kRigBackgroundMax = 24;

// A laser frame: the dark background (brightness at most kRigBackgroundMax), the line, and the
// speckles when speckleSpacing asks for them (single pixels of brightness 600 whose eight
// neighbours are background).
RigImage RenderLaserFrame(const RigSettings& settings, int32_t frame);

// A lamp-lit frame of the same pose: the object's visible side with a colour pattern fixed to
// its surface, shaded by its angle to the camera, on a dark grey background.
RigImage RenderTextureFrame(const RigSettings& settings, int32_t frame);

} // namespace scanner
