#pragma once

#include <cstdint>

namespace common {

// The largest side of a camera frame, in pixels, that any program of the suite takes: the frame
// files the scanner compiles and the viewer shows, and the raw scans and models made from them.
// Writers and readers share this one limit, so nothing is written that a reader then refuses;
// a file declaring more is damaged, and is refused before anything is allocated for it.
inline constexpr int32_t kMaxFrameSide = 8192;

} // namespace common
