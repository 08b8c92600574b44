#pragma once

namespace geometry {

// Marks "nothing here" as a double: a point the scan did not measure, and a vertex, normal or
// coordinate not written yet. Both programs' grids and triangle records start out holding it, and
// every walk that looks for a missing point or the end of a list compares with it.
inline constexpr double kNothingValue = -10000.0;

} // namespace geometry
