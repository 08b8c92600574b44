/*
 * Builds the scanner's two camera sources and the frame adjuster the video layer runs on each
 * frame. CreateVideoSources chooses simulated cameras only when the flag is set and the board
 * really is a SimulatedIoBoard, and otherwise two V4l2Camera devices. PictureAdjuster returns a
 * lambda that copies a VideoPicture into PictureSettings and applies them only when they change
 * something.
 */
#include "scanner/app/msrVideoSources.h"

#include "platform/ioboard/SimulatedIoBoard.h"
#include "platform/video/PictureAdjust.h"
#include "platform/video/V4l2Camera.h"
#include "scanner/rigsim/SimulatedCamera.h"

namespace scanner {

VideoSources CreateVideoSources(bool simulated, platform::IoBoard* board)
{
    VideoSources sources;
    // A null or real board casts to null, so a set `simulated` flag with a real board still falls
    // back to the V4l2 devices below.
    auto* simulatedBoard = dynamic_cast<platform::SimulatedIoBoard*>(board);
    if (simulated && simulatedBoard != nullptr) {
        // Both cameras are built from PoseOfBoard of the same board.
        sources.camera1 = std::make_unique<SimulatedCamera>(PoseOfBoard(*simulatedBoard));
        sources.camera2 = std::make_unique<SimulatedCamera>(PoseOfBoard(*simulatedBoard));
    } else {
        sources.camera1 = std::make_unique<platform::V4l2Camera>();
        sources.camera2 = std::make_unique<platform::V4l2Camera>();
    }
    return sources;
}

FrameAdjuster PictureAdjuster()
{
    return [](const VideoPicture& picture, platform::VideoFrame& frame) {
        platform::PictureSettings settings;
        settings.brightness = picture.brightness;
        settings.contrast = picture.contrast;
        settings.saturation = picture.saturation;
        settings.hue = picture.hue;
        settings.grayScale = picture.grayScale;
        settings.invertColors = picture.invertColors;
        settings.flipHorizontal = picture.flipHorizontal;
        settings.flipVertical = picture.flipVertical;
        settings.deinterlace = picture.deinterlace;
        // Neutral settings skip the call, so an unadjusted frame is left exactly as captured.
        if (!settings.Neutral())
            platform::ApplyPictureSettings(settings, frame);
    };
}

} // namespace scanner
