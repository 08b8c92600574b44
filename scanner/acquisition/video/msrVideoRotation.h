#pragma once

namespace scanner {

// The Video menu's rotation of live frames.
enum class VideoRotation { None, CW, CCW };

} // namespace scanner
