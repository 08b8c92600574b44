#pragma once

#include <cstdint>
#include <string>

#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/review/clsAreaOfInterestRules.h"
#include "scanner/acquisition/review/clsCompileSettingsRules.h"
#include "scanner/acquisition/video/msrLiveVideo.h"

namespace scanner {

// The main window's rules for the video panel in live video and in review, and for the ranges of
// the area of interest and the compile window's centre slider, over the video's frame size and the
// two review windows' state.

// A frame's size as shown: width and height change places when it is turned.
struct ShownFrameSize {
    int32_t width = 0;
    int32_t height = 0;
};
ShownFrameSize ShownSize(int32_t frameWidth, int32_t frameHeight, bool turned);

// Live video is turned when the Video menu's "90 CW" or "90 CCW" is checked; a reviewed frame
// when the compile orientation is anything but "No Rotation".
bool LiveFrameTurned(VideoRotation rotation);
bool ReviewFrameTurned(const CompileSettingsState& compileWindow);

// The scroll box fills the main window's client area but for its margins (its width less 12, its
// height less 48); the video image keeps the shown frame's aspect inside it (LayoutVideoImage).
struct VideoPanelLayout {
    int boxWidth = 1;
    int boxHeight = 1;
    VideoImageLayout image;
};
VideoPanelLayout LayoutVideoPanelFor(int clientWidth, int clientHeight, ShownFrameSize shown);

// Status panel 0 in review: " Frame Size " + width + "x" + height of the shown frame.
std::string ReviewFrameSizeText(ShownFrameSize shown);

// Live video and player start, and the Video menu's rotation items: the area of interest's ranges
// for the live frame as shown, and the centre slider's maximum at its width.
void SetAoiRanges(const VideoState& video, VideoRotation rotation,
                  CompileSettingsState& compileWindow, AoiWindowState& aoiWindow,
                  CompileSettingsHost& compileHost, AoiWindowHost& aoiHost);
// Stop, recompile and the compile orientation: the same for the reviewed frame, with the centre
// slider's maximum at its last column.
void SetReviewRanges(const VideoState& video, CompileSettingsState& compileWindow,
                     AoiWindowState& aoiWindow, CompileSettingsHost& compileHost,
                     AoiWindowHost& aoiHost);

// The area of interest window opens while live video or the player is on or a session is in
// review.
bool AoiFormMayShow(const VideoState& video, const SessionState& session);

// The settings a review or compile frame is processed with: the compile window's sliders,
// orientation item and fold box, and the area of interest.
FrameSettings ReviewFrameSettings(const CompileSettingsState& compileWindow,
                                  const AoiWindowState& aoiWindow, ScanKind kind);

} // namespace scanner
