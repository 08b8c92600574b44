/*
 * Works out the ranges of the area of interest and the centre slider from the video's frame size
 * and whether the frame is turned. It also lays out the video panel, builds the review status
 * text, and gathers the compile window's controls into the settings a review frame is processed
 * with. Live video and review share SetRanges. They differ only in how "turned" is decided and in
 * the centre slider's maximum, so both ranges must be set again whenever the frame size or the
 * turn changes.
 */
#include "scanner/acquisition/review/msrReviewPanel.h"

#include <algorithm>

namespace scanner {

namespace {

// The scroll box leaves these margins of the client area free.
constexpr int kBoxWidthMargin = 12;
constexpr int kBoxHeightMargin = 48;

// Example: a 640x480 frame that is turned is shown as 480x640, so the area of interest gets 480 by
// 640 and the centre slider's maximum is 479 in review and 480 live.
void SetRanges(const VideoState& video, bool turned, bool review,
               CompileSettingsState& compileWindow, AoiWindowState& aoiWindow,
               CompileSettingsHost& compileHost, AoiWindowHost& aoiHost)
{
    const ShownFrameSize shown = ShownSize(video.FrameWidth, video.FrameHeight, turned);
    SetAoiSliderRanges(aoiWindow, aoiHost, shown.width, shown.height);
    // In review the slider picks a column of the stored frame; live, it may sit on the width.
    SetCenterSliderMaximum(compileWindow, compileHost, review ? shown.width - 1 : shown.width);
}

} // namespace

ShownFrameSize ShownSize(int32_t frameWidth, int32_t frameHeight, bool turned)
{
    return turned ? ShownFrameSize{frameHeight, frameWidth}
                  : ShownFrameSize{frameWidth, frameHeight};
}

bool LiveFrameTurned(VideoRotation rotation)
{
    return rotation != VideoRotation::None;
}

bool ReviewFrameTurned(const CompileSettingsState& compileWindow)
{
    // Reads the stored orientation text, not the chosen list item, and any text other than "No
    // Rotation" counts as turned.
    return compileWindow.values.Orientation != kOrientationTexts[0];
}

VideoPanelLayout LayoutVideoPanelFor(int clientWidth, int clientHeight, ShownFrameSize shown)
{
    VideoPanelLayout layout;
    // The margins are taken off and the result is floored at 1, so a client area smaller than its
    // margins, say 10x40, still gives LayoutVideoImage a 1x1 box.
    layout.boxWidth = std::max(1, clientWidth - kBoxWidthMargin);
    layout.boxHeight = std::max(1, clientHeight - kBoxHeightMargin);
    layout.image = LayoutVideoImage(layout.boxWidth, layout.boxHeight, shown.width, shown.height);
    return layout;
}

std::string ReviewFrameSizeText(ShownFrameSize shown)
{
    return " Frame Size " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
}

void SetAoiRanges(const VideoState& video, VideoRotation rotation,
                  CompileSettingsState& compileWindow, AoiWindowState& aoiWindow,
                  CompileSettingsHost& compileHost, AoiWindowHost& aoiHost)
{
    SetRanges(video, LiveFrameTurned(rotation), false, compileWindow, aoiWindow, compileHost,
              aoiHost);
}

void SetReviewRanges(const VideoState& video, CompileSettingsState& compileWindow,
                     AoiWindowState& aoiWindow, CompileSettingsHost& compileHost,
                     AoiWindowHost& aoiHost)
{
    SetRanges(video, ReviewFrameTurned(compileWindow), true, compileWindow, aoiWindow, compileHost,
              aoiHost);
}

bool AoiFormMayShow(const VideoState& video, const SessionState& session)
{
    return video.LiveVideoOn || video.PlayerOpen || session.Reviewing;
}

FrameSettings ReviewFrameSettings(const CompileSettingsState& compileWindow,
                                  const AoiWindowState& aoiWindow, ScanKind kind)
{
    // Reads the controls rather than the stored values, so a slider moved since the last save
    // already applies to the next processed frame.
    const CompileSettingsControls& controls = compileWindow.controls;
    FrameSettings settings;
    settings.IsolationLevel = controls.IsolationSlider.Position;
    settings.CenterMark = controls.CenterSlider.Position;
    settings.Orientation = OrientationFromIndex(controls.OrientationIndex);
    settings.FoldCompileFrames = controls.FoldChecked;
    settings.kind = kind;
    settings.aoi = aoiWindow.area;
    return settings;
}

} // namespace scanner
