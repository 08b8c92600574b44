#pragma once

#include <cstdint>

namespace scanner {

// The video source a scan session reads: camera 1 or the player.
class SessionVideo {
public:
    virtual ~SessionVideo() = default;
    // Camera 1's frame delivery (burst capture): off drops the frames already on their way.
    virtual void SetFrameDelivery(bool on) = 0;
    // Live video and the player stop for the review.
    virtual void CloseVideoMode() = 0;
    virtual void PausePlayer() = 0;
    virtual int64_t PlayerSliderPosition() = 0;
    // Seeks the player to `frame` and grabs it; the frame comes back through the session's
    // frame sink.
    virtual void GrabPlayerFrame(int64_t frame) = 0;
};

} // namespace scanner
