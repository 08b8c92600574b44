#pragma once

#include <cstdint>

#include "scanner/acquisition/compute/msrFrameBitmap.h"

namespace scanner {

// The video source a scan session reads: camera 1 or the player. Every member has a default
// for a session without video: nothing runs, nothing shows, the player stands at frame 0.
class SessionVideo {
public:
    virtual ~SessionVideo() = default;
    // Camera 1's frame delivery (burst capture): off drops the frames already on their way.
    virtual void SetFrameDelivery(bool /*on*/) {}
    // The video image shows a frame the session stored.
    virtual void ShowCapturedFrame(const FrameBitmap& /*frame*/) {}
    // Live video and the player stop for the review.
    virtual void CloseVideoMode() {}
    virtual void PausePlayer() {}
    virtual int64_t PlayerSliderPosition() { return 0; }
    // Seeks the player to `frame` and grabs it; the frame comes back through the session's
    // frame sink.
    virtual void GrabPlayerFrame(int64_t /*frame*/) {}
};

} // namespace scanner
