/*
 * Connects the core's video (`ScannerVideo`, reached through `Units()`) with the Qt windows of the
 * main screen. Display calls from the core are passed on to the main screen, its review part, the
 * progress window or the tool forms in `m_video`. Button presses on those forms arrive through the
 * private host overrides and go to the core's commands, devices, player, transcoding or camera
 * objects. The constructor makes this object the host of each of the six forms in `m_video`, and
 * the destructor clears them again. `SetVideo` must come before any form event that reaches
 * `Units()`, because only close reports check for a missing video. The window-close and checkbox
 * connections use `m_closeReports` as their context, so they stop when this object is destroyed.
 */
#include "scanner/app/msrMainVideo.h"

#include <filesystem>
#include <utility>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/SaveTypeNames.h"
#include "common/qt/QtConvert.h"
#include "common/qt/StretchedImage.h"
#include "common/qt/WindowClosed.h"
#include "scanner/acquisition/msrScannerCore.h"
#include "scanner/acquisition/windows/dcSetDevicesFormPM.h"
#include "scanner/acquisition/windows/dcVideoCapturePanelFormPM.h"
#include "scanner/acquisition/windows/msrSetDeviceFormPM.h"
#include "scanner/acquisition/windows/msrVideoEnhancementsFormPM.h"
#include "scanner/acquisition/windows/msrVideoPlayerPanelFormPM.h"
#include "scanner/acquisition/windows/msrVideoWidgets.h"
#include "scanner/acquisition/windows/vtrTranscodeVideoFormPM.h"
#include "scanner/app/msrDialogAnswer.h"
#include "scanner/app/msrMainFormHooks.h"
#include "scanner/app/msrMainReview.h"
#include "scanner/app/msrMainScreen.h"
#include "shared/DesktopServices.h"

using namespace common;

namespace scanner {

namespace {

// Shown by `TakeGraphicsSnapShot` when the file dialog fails or the preview cannot write the frame
// image.
constexpr const char* kUnableToSave = "Unable to Save Snap Shot";
// Shown by `TranscodeButton` when the state says recording is running; in that case the
// transcoding window is not opened.
constexpr const char* kNeedsPlayer =
    "Transcoding Video Requires Video Player. Open Video File First";

} // namespace

// `m_state` and `m_frames` are references into the screen's core, taken once here, so the core
// must outlive this object.
TmsrMainVideo::TmsrMainVideo(ScannerMainScreen& screen, const ScannerServices& services,
                             const ScannerWindows& windows)
    : m_screen(screen), m_services(services), m_windows(windows), m_video(windows.video),
      m_state(screen.Core().State()), m_frames(screen.Core().Frames())
{
    // Registering as host sends each form's buttons and events to the matching private override
    // below.
    m_video.setDevice->SetHost(this);
    m_video.setDevices->SetHost(this);
    m_video.capturePanel->SetHost(this);
    m_video.playerPanel->SetHost(this);
    m_video.transcode->SetHost(this);
    m_video.enhancements->SetHost(this);
    // Both calls come after the hosts are set. `KeepHideVideoChoices` dereferences the capture
    // panel at once, so that form must already exist.
    WatchToolWindowCloses();
    KeepHideVideoChoices();
}

TmsrMainVideo::~TmsrMainVideo()
{
    // Clearing every host stops the forms from calling back into this object after it is
    // destroyed.
    m_video.setDevice->SetHost(nullptr);
    m_video.setDevices->SetHost(nullptr);
    m_video.capturePanel->SetHost(nullptr);
    m_video.playerPanel->SetHost(nullptr);
    m_video.transcode->SetHost(nullptr);
    m_video.enhancements->SetHost(nullptr);
}

void TmsrMainVideo::SetVideo(ScannerVideo& video)
{
    // Stored as a pointer. Before this call `ToolWindowClosed` ignores closes, but any other
    // caller of `Units()` would dereference null.
    m_units = &video;
}

void TmsrMainVideo::HandleAppException(const std::string& text)
{
    m_screen.HandleAppException(text);
}

MessageSink& TmsrMainVideo::Messages()
{
    return *m_services.messages;
}

void TmsrMainVideo::WatchToolWindowCloses()
{
    // Null windows are skipped, so a tool window that was never created is simply not watched.
    // Each close runs `ToolWindowClosed` with the report that names the window.
    auto watch = [this](QDialog* window, std::function<void(VideoCommands&)> report) {
        if (window != nullptr)
            common::OnWindowClosed(*window, m_closeReports,
                                   [this, report] { ToolWindowClosed(report); });
    };
    watch(m_video.capturePanel,
          [](VideoCommands& commands) { commands.PanelClosed(ToolPanel::Capture); });
    watch(m_video.playerPanel,
          [](VideoCommands& commands) { commands.PanelClosed(ToolPanel::Player); });
    // `qobject_cast` gives null when the scan session panel is not a `QDialog`, and the watch
    // lambda then leaves that panel unwatched.
    watch(qobject_cast<QDialog*>(m_windows.scanSessionPanel),
          [](VideoCommands& commands) { commands.PanelClosed(ToolPanel::ScanSession); });
    // The enhancements window has no `ToolPanel` value, so its close is reported through a
    // separate command.
    watch(m_video.enhancements, [](VideoCommands& commands) { commands.EnhancementsClosed(); });
}

void TmsrMainVideo::KeepHideVideoChoices()
{
    TdcVideoCapturePanelForm& panel = *m_video.capturePanel;
    // The current box states are copied first, so the state matches the boxes even if they are
    // never toggled.
    m_state.video.HideVideo1 = panel.CheckBox1->isChecked();
    m_state.video.HideVideo2 = panel.CheckBox2->isChecked();
    // Using `m_closeReports` as the connection context removes these handlers when that member is
    // destroyed, before the windows go.
    QObject::connect(panel.CheckBox1, &QCheckBox::toggled, &m_closeReports,
                     [this](bool hidden) { m_state.video.HideVideo1 = hidden; });
    QObject::connect(panel.CheckBox2, &QCheckBox::toggled, &m_closeReports,
                     [this](bool hidden) { m_state.video.HideVideo2 = hidden; });
}

void TmsrMainVideo::ToolWindowClosed(const std::function<void(VideoCommands&)>& report)
{
    // Closes that arrive before `SetVideo` are dropped instead of dereferencing a null video.
    if (m_units == nullptr)
        return;
    // The guard's error callback passes the error text to `HandleAppException`, so a failing
    // report is handled by the main screen rather than in the close handler.
    common::RunGuarded([&] { report(Units().Commands()); },
                       [this](const std::string& text) { HandleAppException(text); });
}

void TmsrMainVideo::FormShow()
{
    Units().Devices().RefreshDeviceLists();
}

void TmsrMainVideo::ShowWindow(QWidget* window, bool shown)
{
    // A null window is ignored, so optional windows such as the progress window can be passed in
    // without checks.
    if (window == nullptr)
        return;
    if (shown) {
        // `raise()` after `show()` brings a window that is already open back to the front.
        window->show();
        window->raise();
    } else {
        window->close();
    }
}

void TmsrMainVideo::ShowVideoMarks()
{
    // Each menu check is copied from the video state. The scan session panel's check comes from
    // the commands instead, because the state holds no flag for it.
    m_screen.VideoActions().FoldVideo1->setChecked(m_state.video.FoldVideoOn);
    m_screen.VideoActions().ShowVideoCapturePanel1->setChecked(m_state.video.CapturePanelShown);
    m_screen.VideoActions().ShowVideoPlayerPanel1->setChecked(m_state.video.PlayerPanelShown);
    m_screen.VideoActions().ShowScanSessionPanel1->setChecked(
        Units().Commands().SessionPanelShown());
    SetRotationMarks(m_state.video.Rotation);
    // The flip marks come from camera 1's picture settings only.
    const VideoPicture picture = Units().Camera1().Picture();
    SetFlipMarks(picture.flipHorizontal, picture.flipVertical);
}

void TmsrMainVideo::TranscodeVideoCommand()
{
    // The codec list is refilled first. `TranscodeButton` may then show a message instead of the
    // window.
    SetCodecList(Units().Camera1().VideoCompressorList());
    TranscodeButton();
}

// ---------------------------------------------------------------------------------------------
// The main window and the review's windows

void TmsrMainVideo::ShowStatus(int panel, const std::string& text)
{
    m_screen.ShowStatus(panel, ToQString(text));
}

void TmsrMainVideo::SetWindowCaption(const std::string& caption)
{
    m_screen.Window()->setWindowTitle(ToQString(caption));
}

void TmsrMainVideo::ToggleGraphicsMode()
{
    m_screen.ToggleViewMode();
}

void TmsrMainVideo::ApplyVideoImageLayout(int frameWidth, int frameHeight)
{
    m_screen.ApplyVideoImageLayout(frameWidth, frameHeight);
}

void TmsrMainVideo::LayoutVideoPanel(VideoRotation rotation)
{
    m_screen.Review().LayoutVideoPanel(rotation);
}

void TmsrMainVideo::SetAoiRanges(VideoRotation rotation)
{
    m_screen.Review().SetAoiRanges(rotation);
}

void TmsrMainVideo::ResetCompileSettingsSliders(int frameWidth)
{
    m_screen.Review().ResetCompileSettingsSliders(frameWidth);
}

void TmsrMainVideo::SetCompileOrientation(int index)
{
    m_screen.Review().SetCompileOrientation(index);
}

void TmsrMainVideo::SetCamera1Caption(const std::string& text)
{
    m_video.capturePanel->Button4->setText(ToQString(text));
    m_video.setDevice->SetVideoCaption(ToQString(text));
}

void TmsrMainVideo::SetCamera2Caption(const std::string& text)
{
    m_video.capturePanel->Button9->setText(ToQString(text));
}

void TmsrMainVideo::SetRotationMarks(VideoRotation rotation)
{
    m_screen.VideoActions().NoRotation1->setChecked(rotation == VideoRotation::None);
    m_screen.VideoActions().CW1->setChecked(rotation == VideoRotation::CW);
    m_screen.VideoActions().CCW1->setChecked(rotation == VideoRotation::CCW);
}

void TmsrMainVideo::DrawHistogram()
{
    m_video.enhancements->DrawHistogram();
}

void TmsrMainVideo::ShowVideoImage(const DisplayPicture& picture)
{
    // The pixels are copied into the image widget, and `update()` then schedules a repaint with
    // the new picture.
    m_screen.ViewArea().Image1->CopyPicture(picture.pixels.data(), picture.width, picture.height);
    m_screen.ViewArea().Image1->update();
}

void TmsrMainVideo::Repaint()
{
    m_screen.ViewArea().Image1->update();
}

// ---------------------------------------------------------------------------------------------
// Recording

Result<std::string> TmsrMainVideo::ChooseRecordingFile(const std::string& folder)
{
    // With no chooser service a default-constructed `Result` is returned and no dialog is shown.
    // The same pattern is used by the other two choosers.
    if (!m_services.chooseRecordingFile)
        return {};
    return DialogAnswer(
        [&] { return m_services.chooseRecordingFile(m_screen.Window(), ToQString(folder)); });
}

void TmsrMainVideo::SetRecordCaptions(bool recordingRuns)
{
    // The captions name the next action: while recording runs, both the menu item and the panel
    // button offer to stop it.
    m_screen.VideoActions().RecordVideo1->setText(recordingRuns ? "Stop Recording"
                                                                : "Record Video");
    m_video.capturePanel->Button8->setText(recordingRuns ? "Stop" : "Record");
}

bool TmsrMainVideo::Camera1DeinterlaceChecked()
{
    return m_video.setDevice->DeinterlaceChecked();
}

void TmsrMainVideo::SetProgress(const std::string& caption, const std::string& status, int percent)
{
    // The progress setter is optional, so nothing happens when the windows bundle has none.
    if (m_windows.setProgress)
        m_windows.setProgress(ToQString(caption), ToQString(status), percent);
}

void TmsrMainVideo::ShowProgress()
{
    ShowWindow(m_windows.progress, true);
}

void TmsrMainVideo::CloseProgress()
{
    ShowWindow(m_windows.progress, false);
}

void TmsrMainVideo::SetPlayerFrameLabel(const std::string& text)
{
    m_video.playerPanel->Label1->setText(ToQString(text));
}

// ---------------------------------------------------------------------------------------------
// Player

Result<std::string> TmsrMainVideo::ChooseVideoFile(const std::string& folder)
{
    if (!m_services.chooseVideoFile)
        return {};
    return DialogAnswer(
        [&] { return m_services.chooseVideoFile(m_screen.Window(), ToQString(folder)); });
}

void TmsrMainVideo::SetPlayCaptions(bool running)
{
    m_screen.VideoActions().Play1->setText(running ? "Pause" : "Play");
    m_video.playerPanel->Button2->setText(running ? "Pause" : "Play");
}

void TmsrMainVideo::SetPlayerInfo(const std::string& text)
{
    m_video.playerPanel->Label2->setText(ToQString(text));
}

void TmsrMainVideo::SetCodecList(const std::vector<std::string>& codecs)
{
    FillList(*m_video.transcode->ComboBox1, codecs, -1);
}

// ---------------------------------------------------------------------------------------------
// Re-encoding

int64_t TmsrMainVideo::PlayerSliderPosition()
{
    return m_video.playerPanel->SliderPosition();
}

void TmsrMainVideo::SetPlayerSliderPosition(int64_t frame)
{
    m_video.playerPanel->SetSliderPosition(frame);
}

void TmsrMainVideo::SetPlayerFrameRange(int64_t frames)
{
    m_video.playerPanel->SetFrameRange(frames);
}

void TmsrMainVideo::SetStartLabel(const std::string& text)
{
    TvtrTranscodeVideoForm::SetFrameLabel(*m_video.transcode->Label1, ToQString(text));
}

void TmsrMainVideo::SetStopLabel(const std::string& text)
{
    TvtrTranscodeVideoForm::SetFrameLabel(*m_video.transcode->Label2, ToQString(text));
}

void TmsrMainVideo::SetTranscodeCaption(const std::string& text)
{
    m_video.transcode->Button5->setText(ToQString(text));
}

void TmsrMainVideo::SetProgressBar(int percent)
{
    m_video.transcode->ProgressBar1->setValue(percent);
}

bool TmsrMainVideo::UseCodecChecked()
{
    return m_video.transcode->CheckBox1->isChecked();
}

void TmsrMainVideo::PauseThenClose(int milliseconds)
{
    Pause(milliseconds);
    m_video.transcode->close();
}

// ---------------------------------------------------------------------------------------------
// Video menu and capture panel

void TmsrMainVideo::SetFoldMarks(bool folded)
{
    // The caption also names the next action: a folded video gets "Unfold Video" on both panels.
    const char* caption = folded ? "Unfold Video" : "Fold Video";
    m_screen.VideoActions().FoldVideo1->setChecked(folded);
    m_video.capturePanel->Button2->setText(caption);
    m_video.playerPanel->Button5->setText(caption);
}

void TmsrMainVideo::SetFlipMarks(bool horizontal, bool vertical)
{
    m_screen.VideoActions().Horizontal1->setChecked(horizontal);
    m_screen.VideoActions().Vertical1->setChecked(vertical);
}

void TmsrMainVideo::SetPanelShown(ToolPanel panel, bool shown)
{
    // Each case keeps the menu check and the window's visibility in step. A value outside the
    // three cases changes nothing.
    switch (panel) {
    case ToolPanel::Capture:
        m_screen.VideoActions().ShowVideoCapturePanel1->setChecked(shown);
        ShowWindow(m_video.capturePanel, shown);
        break;
    case ToolPanel::Player:
        m_screen.VideoActions().ShowVideoPlayerPanel1->setChecked(shown);
        ShowWindow(m_video.playerPanel, shown);
        break;
    case ToolPanel::ScanSession:
        m_screen.VideoActions().ShowScanSessionPanel1->setChecked(shown);
        ShowWindow(m_windows.scanSessionPanel, shown);
        break;
    }
}

void TmsrMainVideo::SetEnhancementsShown(bool shown)
{
    ShowWindow(m_video.enhancements, shown);
}

void TmsrMainVideo::ApplyCapturePanelLayout(bool dual)
{
    m_video.capturePanel->ApplyLayout(dual);
}

void TmsrMainVideo::UncheckHideVideo1()
{
    m_video.capturePanel->CheckBox1->setChecked(false);
}

void TmsrMainVideo::Pause(int milliseconds)
{
    // Without a sleeper service the pause returns at once, so the snapshot flash and
    // `PauseThenClose` do not wait.
    if (m_services.sleeper != nullptr)
        m_services.sleeper->Sleep(milliseconds);
}

Result<std::string> TmsrMainVideo::ChooseSnapshotFile(const std::string& folder,
                                                      const std::string& title)
{
    if (!m_services.chooseSnapshotFile)
        return {};
    return DialogAnswer([&] {
        return m_services.chooseSnapshotFile(m_screen.Window(), ToQString(folder),
                                             ToQString(title));
    });
}

// The preview's surface colour is inverted for 600 ms as a visible flash, then restored, and only
// after that does the save dialog open.
void TmsrMainVideo::TakeGraphicsSnapShot()
{
    ScannerPreview& preview = m_screen.Preview();
    preview.InvertSurfaceColor(true);
    Pause(600);
    preview.InvertSurfaceColor(false);
    const Result<std::string> chosen =
        ChooseSnapshotFile(m_state.folders.DataRoot + "frames", "Save Snap Shot Graphics Frame");
    // An ok answer with an empty file name ends here quietly, with no warning.
    if (chosen.status.ok && chosen.value.empty())
        return;
    // The chosen name is given a `.bmp` extension, which is what the preview writes.
    const std::string file = WithExtension(chosen.value, ".bmp");
    // A failed dialog and a failed save both lead to the same warning.
    if (!chosen.status.ok || !preview.SaveFrameImage(file).ok)
        Messages().ShowMessage(kUnableToSave, MessageIcon::Warning);
}

// ---------------------------------------------------------------------------------------------
// Device windows

void TmsrMainVideo::ShowDeviceWindow(DeviceWindow window)
{
    // The `static_cast` gives both branches of the conditional a common `QWidget*` type.
    ShowWindow(window == DeviceWindow::Single ? static_cast<QWidget*>(m_video.setDevice)
                                              : m_video.setDevices,
               true);
}

void TmsrMainVideo::CloseDeviceWindow(DeviceWindow window)
{
    ShowWindow(window == DeviceWindow::Single ? static_cast<QWidget*>(m_video.setDevice)
                                              : m_video.setDevices,
               false);
}

void TmsrMainVideo::SetCameraLists(DeviceWindow window, int camera, const CameraLists& lists)
{
    // The camera number matters only for the dual-device window; the single-device window has just
    // one camera's lists.
    if (window == DeviceWindow::Single)
        m_video.setDevice->SetCameraLists(lists);
    else
        m_video.setDevices->SetCameraLists(camera, lists);
}

int TmsrMainVideo::DualCamera1Selection()
{
    return m_video.setDevices->Camera1Selection();
}

void TmsrMainVideo::CameraChoice(int camera, CameraList list, int index)
{
    // Any camera number other than 1 goes to camera 2.
    if (camera == 1)
        Units().Devices().Camera1Choice(list, index);
    else
        Units().Devices().Camera2Choice(list, index);
}

void TmsrMainVideo::Camera1VideoButton()
{
    Units().Devices().Camera1VideoButton();
}

void TmsrMainVideo::DeinterlaceChanged(bool on)
{
    Units().Commands().SetDeinterlacing(on);
}

// ---------------------------------------------------------------------------------------------
// Capture panel

void TmsrMainVideo::DualCameraButton()
{
    Units().Commands().ToggleDualCamera();
}

void TmsrMainVideo::SetDeviceButton()
{
    Units().Commands().SetDeviceButton();
}

void TmsrMainVideo::FoldButton()
{
    Units().Commands().FoldButton();
}

void TmsrMainVideo::Camera1Button()
{
    Units().Commands().Camera1Button();
}

void TmsrMainVideo::Camera1ControlsButton(bool advanced)
{
    // Camera 1's controls are ignored while recording. Camera 2's button passes its request on in
    // every state.
    if (!m_state.video.Recording)
        Units().Commands().ShowCameraControls(1, advanced);
}

void TmsrMainVideo::SetFileNameButton()
{
    Units().Commands().SetFileNameButton();
}

void TmsrMainVideo::RecordButton()
{
    Units().Commands().RecordButton();
}

void TmsrMainVideo::Camera2Button()
{
    Units().Commands().Camera2Button();
}

void TmsrMainVideo::Camera2ControlsButton(bool advanced)
{
    Units().Commands().Camera2ControlsButton(advanced);
}

// ---------------------------------------------------------------------------------------------
// Player panel

void TmsrMainVideo::OpenButton()
{
    Units().Player().OpenVideoFile();
}

void TmsrMainVideo::PlayButton()
{
    Units().Player().PlayCommand();
}

void TmsrMainVideo::CloseButton()
{
    Units().Player().CloseCommand();
}

void TmsrMainVideo::TranscodeButton()
{
    // While recording, the message replaces the window. `TranscodeVideoCommand` has already
    // refilled the codecs either way.
    if (m_state.video.Recording)
        Messages().ShowMessage(kNeedsPlayer, MessageIcon::Information);
    else
        ShowWindow(m_video.transcode, true);
}

void TmsrMainVideo::PlayerFoldButton()
{
    // Folding from the player panel works only with a video file open and no recording running.
    if (m_state.video.PlayerOpen && !m_state.video.Recording)
        Units().Commands().ToggleFoldVideo();
}

void TmsrMainVideo::SliderEntered()
{
    Units().Player().SliderEntered();
}

void TmsrMainVideo::SliderMoved(int64_t position)
{
    Units().Player().SliderMoved(position);
}

// ---------------------------------------------------------------------------------------------
// Transcoding window

void TmsrMainVideo::TranscodeWindowShown()
{
    // Each time the window is shown, the progress bar is reset and the codec list is refilled from
    // camera 1.
    SetProgressBar(0);
    SetCodecList(Units().Camera1().VideoCompressorList());
    if (m_state.video.PlayerOpen) {
        // Only the file name is kept, without its folder. For example, "/data/clip.avi" gives the
        // title "Transcode Video clip.avi". With no player open, the previous title stays.
        const std::string name =
            std::filesystem::path(Units().Player().PlayerFileName()).filename().string();
        m_video.transcode->setWindowTitle(ToQString("Transcode Video " + name));
    }
}

void TmsrMainVideo::CodecChosen(int index)
{
    Units().Camera1().SelectVideoCompressor(index);
}

void TmsrMainVideo::SettingsButton()
{
    // The compressor dialog opens only while the player is closed; otherwise an explanation is
    // shown instead.
    if (m_state.video.PlayerOpen)
        Messages().ShowMessage("Compressor Settings Dialog Requires that Video Player is Closed",
                               MessageIcon::Information);
    else
        Units().Camera1().ShowDeviceDialog(DeviceDialogKind::Compressor);
}

void TmsrMainVideo::StartFrameButton()
{
    Units().Transcoding().StartFrameClick();
}

void TmsrMainVideo::StopFrameButton()
{
    Units().Transcoding().StopFrameClick();
}

void TmsrMainVideo::ResetButton()
{
    Units().Transcoding().ResetClick();
}

void TmsrMainVideo::StartStopButton()
{
    Units().Transcoding().TranscodeClick();
}

// ---------------------------------------------------------------------------------------------
// Enhancements window

VideoComponent* TmsrMainVideo::Camera(int camera)
{
    // Any number other than 2 maps to camera 1.
    return camera == 2 ? &Units().Camera2() : &Units().Camera1();
}

const FrameBitmap* TmsrMainVideo::HistogramSource(int camera)
{
    // Camera 1's enhanced frame counts only while live video or the player feeds it, and camera
    // 2's only while the second camera is on. Any other case returns null, meaning there is no
    // frame to draw a histogram from.
    if (camera == 1 && (m_state.video.LiveVideoOn || m_state.video.PlayerOpen))
        return &m_frames.EnhancedFrame1;
    if (camera == 2 && m_state.video.SecondCameraOn)
        return &m_frames.EnhancedFrame2;
    return nullptr;
}

} // namespace scanner
