#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "common/Status.h"

// Synthetic full scans of a surface of revolution standing on the turntable axis, for the
// benchmark and for tests that need a scan whose true shape is known.

enum class SyntheticShape { Vase, Cylinder };

struct SyntheticScanSettings {
    int32_t frames = 800;
    int32_t rows = 1280;      // image height; the rows of every frame
    int32_t imageWidth = 960; // smaller than rows, so the scan has `rows` rows per frame
    int32_t cameraAngle = 30; // degrees between camera and laser
    int32_t centerMark = 480; // image column of the turntable axis
    SyntheticShape shape = SyntheticShape::Vase;
    double radius = 200;  // pixels; the cylinder's radius, the vase's mean radius
    bool withGaps = true; // leave out a few runs of rows, as a real scan has
};

// Radius of the surface at `row`, in pixels.
double SyntheticRadius(const SyntheticScanSettings& settings, int32_t row);

// The laser column the scanner would store for (frame, row), or nothing where the scan has a gap
// or the object does not reach. The rows near the top and the bottom of the image stay empty.
std::optional<double> SyntheticLaserColumn(const SyntheticScanSettings& settings, int32_t frame,
                                           int32_t row);

// Writes the scan as a raw scan file.
common::Status WriteSyntheticRawScan(const SyntheticScanSettings& settings,
                                     const std::filesystem::path& target);
