/*
 * Rebuilds a scan file through the builder and compares each stored point's distance from the
 * rig's offset axis with the rig's radius for that row. It returns the largest difference and the
 * number of points compared.
 */
#include "bench/MeshRadiusCheck.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "builder/core/rmResourceManagerPM.h"

using namespace common;

Result<double> MeshRadiusError(const std::string& scanFile, const scanner::RigSettings& rig,
                               int32_t& points)
{
    // Reset first so that every failure return reports 0 points.
    points = 0;
    builder::ResourceStore store;
    builder::ModelMeasures measures;
    const Status built = builder::BuildModelFromScanFile(store, scanFile, measures).status;
    if (!built.ok)
        return {0.0, built};
    double worst = 0.0;
    for (int32_t f = 0; f < store.header.FrameCount; ++f) {
        for (int32_t row = 0; row < store.header.RowCount; ++row) {
            const builder::ScanPoint& p = store.grid.At(f, row);
            const std::optional<double> radius = scanner::RigRadius(rig, row);
            // Points marked kNothingValue and rows without a rig radius are skipped and not
            // counted.
            if (p.X == builder::kNothingValue || !radius)
                continue;
            // Distance is measured in the X-Z plane. A point at (offsetX+3, offsetZ+4) lies 5 from
            // the axis, so a radius of 4.5 gives an error of 0.5.
            worst = std::max(worst,
                             std::fabs(std::hypot(p.X - rig.offsetX, p.Z - rig.offsetZ) - *radius));
            ++points;
        }
    }
    if (points == 0)
        return {0.0, Status::Fail(scanFile + " holds no point of the object.")};
    return {worst, Status::Ok()};
}
