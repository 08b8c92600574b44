#pragma once

#include <cstdint>
#include <string>

#include "common/Status.h"
#include "scanner/rigsim/SyntheticRig.h"

// The check that a scan of the simulated rig rebuilds the simulated object: the raw scan goes
// through the builder's open road, and each point's distance from the turntable axis is compared
// with the rig's radius of its row. The scan session's tests and `scanbench scan` use it; it
// lives beside the benchmark because it joins the two programs, which neither program does.

// The largest difference, in frame pixels, between the radius of the mesh the builder's open
// road makes of `scanFile` and the rig's radius of each row; `points` receives the points
// compared. Fails when the file does not open or has no point.
common::Result<double> MeshRadiusError(const std::string& scanFile, const scanner::RigSettings& rig,
                                       int32_t& points);
