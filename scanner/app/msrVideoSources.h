#pragma once

#include <memory>

#include "platform/video/CameraSource.h"
#include "scanner/app/msrVideoGrabber.h"

namespace platform {
class IoBoard;
}

namespace scanner {

// The scanner's two camera sources: the capture devices of "/dev", or, with the simulated rig,
// cameras filming the simulated board's turntable.
struct VideoSources {
    std::unique_ptr<platform::CameraSource> camera1;
    std::unique_ptr<platform::CameraSource> camera2;
};

// With `simulated`, `board` must be the simulated board (and outlive the sources); without a
// simulated board the real devices are used.
VideoSources CreateVideoSources(bool simulated, platform::IoBoard* board);

// The picture settings applied by the video layer's adjustments (nothing for neutral ones).
FrameAdjuster PictureAdjuster();

} // namespace scanner
