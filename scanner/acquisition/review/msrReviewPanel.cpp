#include "scanner/acquisition/review/msrReviewPanel.h"

#include <algorithm>

namespace scanner {

namespace {

// The scroll box leaves these margins of the client area free.
constexpr int kBoxWidthMargin = 12;
constexpr int kBoxHeightMargin = 48;

void SetRanges(ScannerState& state, bool turned, bool review, CompileSettingsHost& compileHost,
               AoiWindowHost& aoiHost)
{
    const ShownFrameSize shown = ShownSize(state.FrameWidth, state.FrameHeight, turned);
    SetAoiSliderRanges(state.AoiWindow, aoiHost, shown.width, shown.height);
    // In review the slider picks a column of the stored frame; live, it may sit on the width.
    SetCenterSliderMaximum(state.CompileWindow, compileHost,
                           review ? shown.width - 1 : shown.width);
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
    return compileWindow.values.Orientation != kOrientationTexts[0];
}

VideoPanelLayout LayoutVideoPanelFor(int clientWidth, int clientHeight, ShownFrameSize shown)
{
    VideoPanelLayout layout;
    layout.boxWidth = std::max(1, clientWidth - kBoxWidthMargin);
    layout.boxHeight = std::max(1, clientHeight - kBoxHeightMargin);
    layout.image = LayoutVideoImage(layout.boxWidth, layout.boxHeight, shown.width, shown.height);
    return layout;
}

std::string ReviewFrameSizeText(ShownFrameSize shown)
{
    return " Frame Size " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
}

void SetAoiRanges(ScannerState& state, VideoRotation rotation, CompileSettingsHost& compileHost,
                  AoiWindowHost& aoiHost)
{
    SetRanges(state, LiveFrameTurned(rotation), false, compileHost, aoiHost);
}

void SetReviewRanges(ScannerState& state, CompileSettingsHost& compileHost, AoiWindowHost& aoiHost)
{
    SetRanges(state, ReviewFrameTurned(state.CompileWindow), true, compileHost, aoiHost);
}

bool AoiFormMayShow(const ScannerState& state)
{
    return state.LiveVideoOn || state.PlayerOpen || state.Reviewing;
}

FrameSettings ReviewFrameSettings(const ScannerState& state, ScanKind kind)
{
    const CompileSettingsControls& controls = state.CompileWindow.controls;
    FrameSettings settings;
    settings.IsolationLevel = controls.IsolationSlider.Position;
    settings.CenterMark = controls.CenterSlider.Position;
    settings.Orientation = OrientationFromIndex(controls.OrientationIndex);
    settings.FoldCompileFrames = controls.FoldChecked;
    settings.kind = kind;
    settings.aoi = state.AoiWindow.area;
    return settings;
}

} // namespace scanner
