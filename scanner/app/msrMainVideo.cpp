#include "scanner/app/msrMainVideo.h"

#include <filesystem>
#include <utility>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include "common/MessageSink.h"
#include "common/qt/QtConvert.h"
#include "common/qt/RunGuarded.h"
#include "common/qt/StretchedImage.h"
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

constexpr const char* kUnableToSave = "Unable to Save Snap Shot";
constexpr const char* kNeedsPlayer =
    "Transcoding Video Requires Video Player. Open Video File First";

} // namespace

// One camera's events, handed to the units; nothing leaves the event loop.
class TmsrMainVideo::CameraEvents : public VideoComponentEvents {
public:
    CameraEvents(TmsrMainVideo& video, int camera) : m_video(video), m_camera(camera) {}

    void FrameCaptureCompleted(FrameBitmap frame, bool success, int64_t) override
    {
        Run([&] {
            if (m_camera == 1)
                m_video.m_live.Camera1Frame(std::move(frame), success);
            else
                m_video.m_live.Camera2Frame(std::move(frame), success);
        });
    }
    void FrameProgress(int64_t frameNumber) override
    {
        if (m_camera != 1)
            return;
        Run([&] {
            m_video.m_recording.FrameProgress(frameNumber);
            // The player moves the panel's slider as it plays.
            if (m_video.m_state.PlayerOpen && !m_video.m_state.PlayerPaused)
                m_video.m_video.playerPanel->SetSliderPosition(frameNumber);
        });
    }
    void Log(const std::string& severity, const std::string& message) override
    {
        Run([&] { m_video.m_live.Log(severity, message); });
    }
    void DeviceArrivalOrRemoval(bool arrival, bool videoDevice, const std::string& name,
                                int) override
    {
        Run([&] { m_video.m_live.DeviceArrivalOrRemoval(arrival, videoDevice, name); });
    }
    void DeviceLost() override
    {
        Run([&] { m_video.m_live.DeviceLost(m_camera); });
    }
    void NoVideoDevices() override
    {
        Run([&] { m_video.m_live.NoVideoDevices(m_camera); });
    }
    void VideoDeviceSelected() override
    {
        Run([&] {
            if (m_camera == 1)
                m_video.m_devices.Camera1DeviceSelected();
            else
                m_video.m_devices.Camera2DeviceSelected();
        });
    }
    // Recording, the player and re-encoding are camera 1's.
    void DiskFull() override
    {
        Camera1([&] { m_video.m_recording.DiskFull(); });
    }
    void RecordingReadyToStart() override
    {
        Camera1([&] { m_video.m_recording.RecordingReadyToStart(); });
    }
    void RecordingStarted() override
    {
        Camera1([&] { m_video.m_recording.RecordingStarted(); });
    }
    void RecordingCompleted() override
    {
        Camera1([&] { m_video.m_recording.RecordingCompleted(); });
    }
    void CreatePreallocFileStarted() override
    {
        Camera1([&] { m_video.m_recording.CreatePreallocFileStarted(); });
    }
    void CreatePreallocFileProgress(int percent) override
    {
        Camera1([&] { m_video.m_recording.CreatePreallocFileProgress(percent); });
    }
    void CreatePreallocFileCompleted(bool success) override
    {
        Camera1([&] { m_video.m_recording.CreatePreallocFileCompleted(success); });
    }
    void CopyPreallocDataStarted() override
    {
        Camera1([&] { m_video.m_recording.CopyPreallocDataStarted(); });
    }
    void CopyPreallocDataProgress(int percent) override
    {
        Camera1([&] { m_video.m_recording.CopyPreallocDataProgress(percent); });
    }
    void CopyPreallocDataCompleted() override
    {
        Camera1([&] { m_video.m_recording.CopyPreallocDataCompleted(); });
    }
    // The recording shows what it records over the video image.
    void RecordingPreview(const FrameBitmap& frame) override
    {
        Camera1([&] {
            PictureFromFrame(frame, m_video.m_recordingPicture);
            m_video.ShowVideoImage(m_video.m_recordingPicture);
        });
    }
    void PlayerOpened() override
    {
        Camera1([&] {
            m_video.m_player.PlayerOpened();
            m_video.m_video.playerPanel->SetFrameRange(m_video.m_camera1.PlayerFrameCount());
        });
    }
    void PlayerEndOfStream() override
    {
        Camera1([&] { m_video.m_player.PlayerEndOfStream(); });
    }
    void PlayerBufferingData(bool started) override
    {
        Camera1([&] { m_video.m_player.PlayerBufferingData(started); });
    }
    void ReencodingStarted() override
    {
        Camera1([&] { m_video.m_transcoding.ReencodingStarted(); });
    }
    void ReencodingProgress(int percent) override
    {
        Camera1([&] { m_video.m_transcoding.ReencodingProgress(percent); });
    }
    void ReencodingCompleted(bool success) override
    {
        Camera1([&] { m_video.m_transcoding.ReencodingCompleted(success); });
    }

private:
    template <class Work> void Run(Work&& work) { m_video.Guarded(std::forward<Work>(work)); }
    template <class Work> void Camera1(Work&& work)
    {
        if (m_camera == 1)
            Run(std::forward<Work>(work));
    }

    TmsrMainVideo& m_video;
    int m_camera;
};

TmsrMainVideo::TmsrMainVideo(ScannerMainScreen& screen, const ScannerServices& services,
                             const ScannerWindows& windows, VideoComponent& camera1,
                             VideoComponent& camera2)
    : m_screen(screen), m_services(services), m_windows(windows), m_video(windows.video),
      m_camera1(camera1), m_camera2(camera2), m_state(screen.Core().State()),
      m_frames(screen.Core().Frames()),
      m_live(m_state, m_frames, screen.Core().FrameSink(), camera1, camera2, *this, Messages()),
      m_recording(m_state, camera1, m_live, *this, Messages()),
      m_player(m_state, camera1, m_live, *this, *this, Messages()),
      m_transcoding(m_state, camera1, m_player, *this, Messages()),
      m_commands(m_state, m_frames, camera1, camera2, m_live, m_recording, m_player, *this, *this,
                 Messages()),
      m_devices(m_state, camera1, camera2, m_live, *this, Messages()),
      m_events1(std::make_unique<CameraEvents>(*this, 1)),
      m_events2(std::make_unique<CameraEvents>(*this, 2))
{
    m_video.setDevice->SetHost(this);
    m_video.setDevices->SetHost(this);
    m_video.capturePanel->SetHost(this);
    m_video.playerPanel->SetHost(this);
    m_video.transcode->SetHost(this);
    m_video.enhancements->SetHost(this);
    m_camera1.SetEvents(m_events1.get());
    m_camera2.SetEvents(m_events2.get());
}

TmsrMainVideo::~TmsrMainVideo()
{
    m_camera1.SetEvents(nullptr);
    m_camera2.SetEvents(nullptr);
    m_video.setDevice->SetHost(nullptr);
    m_video.setDevices->SetHost(nullptr);
    m_video.capturePanel->SetHost(nullptr);
    m_video.playerPanel->SetHost(nullptr);
    m_video.transcode->SetHost(nullptr);
    m_video.enhancements->SetHost(nullptr);
}

template <class Work> void TmsrMainVideo::Guarded(Work&& work)
{
    RunGuarded(std::forward<Work>(work),
               [this](const std::string& text) { m_screen.HandleAppException(text); });
}

MessageSink& TmsrMainVideo::Messages()
{
    return *m_services.messages;
}

void TmsrMainVideo::FormShow()
{
    m_devices.RefreshDeviceLists();
}

void TmsrMainVideo::ShowWindow(QWidget* window, bool shown)
{
    if (window == nullptr)
        return;
    if (shown) {
        window->show();
        window->raise();
    } else {
        window->close();
    }
}

void TmsrMainVideo::ShowVideoMarks()
{
    m_screen.VideoActions().FoldVideo1->setChecked(m_state.FoldVideoOn);
    m_screen.VideoActions().ShowVideoCapturePanel1->setChecked(m_state.CapturePanelShown);
    m_screen.VideoActions().ShowVideoPlayerPanel1->setChecked(m_state.PlayerPanelShown);
    m_screen.VideoActions().ShowScanSessionPanel1->setChecked(m_commands.SessionPanelShown());
    SetRotation(m_choices.rotation);
    const VideoPicture picture = m_camera1.Picture();
    SetFlipMarks(picture.flipHorizontal, picture.flipVertical);
}

void TmsrMainVideo::TranscodeVideoCommand()
{
    SetCodecList(m_camera1.VideoCompressorList());
    TranscodeButton();
}

// ---------------------------------------------------------------------------------------------
// Live video

void TmsrMainVideo::ShowStatus(int panel, const std::string& text)
{
    m_screen.ShowStatus(panel, ToQString(text));
}

const LiveVideoChoices& TmsrMainVideo::Choices()
{
    m_choices.hideVideo1 = m_video.capturePanel->CheckBox1->isChecked();
    m_choices.hideVideo2 = m_video.capturePanel->CheckBox2->isChecked();
    m_choices.areaOfInterest = m_state.AoiWindow.area;
    return m_choices;
}

void TmsrMainVideo::ToggleGraphicsMode()
{
    m_screen.ToggleViewMode();
}

void TmsrMainVideo::ClosePlayer()
{
    if (m_state.PlayerPanelShown)
        m_commands.TogglePlayerPanel();
    m_player.ClosePlayer();
}

void TmsrMainVideo::ApplyVideoImageLayout(int frameWidth, int frameHeight)
{
    m_screen.ApplyVideoImageLayout(frameWidth, frameHeight);
}

void TmsrMainVideo::StopForTexture()
{
    if (m_state.SecondCameraOn)
        m_live.StopSecondCamera();
    if (m_state.LiveVideoOn) {
        m_live.StopLiveVideo();
        if (m_state.CapturePanelShown)
            m_commands.ToggleCapturePanel();
    }
    if (m_state.PlayerOpen)
        ClosePlayer();
}

void TmsrMainVideo::LayoutVideoPanel()
{
    m_screen.Review().LayoutVideoPanel(m_choices.rotation);
}

void TmsrMainVideo::SetAoiRanges()
{
    m_screen.Review().SetAoiRanges(m_choices.rotation);
}

void TmsrMainVideo::ResetCompileSettingsSliders(int frameWidth)
{
    m_screen.Review().ResetCompileSettingsSliders(frameWidth);
}

void TmsrMainVideo::SetCompileOrientation(int index)
{
    m_screen.Review().SetCompileOrientation(index);
}

void TmsrMainVideo::DrawCenterMarker(int32_t column)
{
    // A picture already marked there (a paused player's) is not converted again every tick.
    if (m_frames.DisplayFrame.Empty() || column == m_markedColumn)
        return;
    DrawPictureColumnMarker(m_frames.DisplayFrame, column);
    ShowVideoImage(m_frames.DisplayFrame);
    m_markedColumn = column;
}

void TmsrMainVideo::FreePreviewModel()
{
    m_screen.Core().FreePreviewModel();
}

// ---------------------------------------------------------------------------------------------
// Scan session

void TmsrMainVideo::SetSessionFrameDelivery(bool on)
{
    if (m_state.LiveVideoOn || m_state.PlayerOpen)
        m_camera1.SetFrameDelivery(on);
}

void TmsrMainVideo::ShowSessionFrame(const FrameBitmap& frame)
{
    PictureFromFrame(frame, m_sessionPicture);
    ShowVideoImage(m_sessionPicture);
    Repaint();
}

void TmsrMainVideo::CloseVideoMode()
{
    ShowStatus(1, " Closing Video Mode");
    if (m_state.PlayerOpen) {
        m_player.ClosePlayer();
        if (m_state.PlayerPanelShown)
            m_commands.TogglePlayerPanel();
    }
    if (m_state.LiveVideoOn) {
        m_live.StopLiveVideo();
        if (m_state.CapturePanelShown)
            m_commands.ToggleCapturePanel();
    }
}

void TmsrMainVideo::PauseSessionPlayer()
{
    if (m_state.PlayerOpen && !m_state.PlayerPaused)
        m_player.TogglePlayerPause();
}

int64_t TmsrMainVideo::SessionPlayerSlider()
{
    return PlayerSliderPosition();
}

void TmsrMainVideo::GrabSessionPlayerFrame(int64_t frame)
{
    m_player.GrabPlayerFrame(frame, false);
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

void TmsrMainVideo::SetRotation(VideoRotation rotation)
{
    m_choices.rotation = rotation;
    m_screen.VideoActions().NoRotation1->setChecked(rotation == VideoRotation::None);
    m_screen.VideoActions().CW1->setChecked(rotation == VideoRotation::CW);
    m_screen.VideoActions().CCW1->setChecked(rotation == VideoRotation::CCW);
}

void TmsrMainVideo::ToggleCapturePanel()
{
    m_commands.ToggleCapturePanel();
}

void TmsrMainVideo::ToggleFoldVideo()
{
    m_commands.ToggleFoldVideo();
}

void TmsrMainVideo::DrawHistogram()
{
    m_video.enhancements->DrawHistogram();
}

void TmsrMainVideo::ShowVideoImage(const DisplayPicture& picture)
{
    m_screen.ViewArea().Image1->CopyPicture(picture.pixels.data(), picture.width, picture.height);
    m_screen.ViewArea().Image1->update();
    m_markedColumn = -1; // a new picture comes without the centre marker
}

void TmsrMainVideo::Repaint()
{
    m_screen.ViewArea().Image1->update();
}

void TmsrMainVideo::RefreshDeviceLists()
{
    m_devices.RefreshDeviceLists();
}

// ---------------------------------------------------------------------------------------------
// Recording

Result<std::string> TmsrMainVideo::ChooseRecordingFile(const std::string& folder)
{
    if (!m_services.chooseRecordingFile)
        return {};
    return DialogAnswer(
        [&] { return m_services.chooseRecordingFile(m_screen.Window(), ToQString(folder)); });
}

void TmsrMainVideo::SetRecordCaptions(bool recordingRuns)
{
    m_screen.VideoActions().RecordVideo1->setText(recordingRuns ? "Stop Recording"
                                                                : "Record Video");
    m_video.capturePanel->Button8->setText(recordingRuns ? "Stop" : "Record");
}

void TmsrMainVideo::CloseSetDeviceForm()
{
    m_video.setDevice->close();
}

bool TmsrMainVideo::Camera1DeinterlaceChecked()
{
    return m_video.setDevice->DeinterlaceChecked();
}

void TmsrMainVideo::SetProgress(const std::string& caption, const std::string& status, int percent)
{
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

void TmsrMainVideo::SetWindowCaption(const std::string& caption)
{
    m_screen.Window()->setWindowTitle(ToQString(caption));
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

void TmsrMainVideo::TogglePlayerPanel()
{
    m_commands.TogglePlayerPanel();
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
    if (m_services.sleeper != nullptr)
        m_services.sleeper->Sleep(milliseconds);
}

void TmsrMainVideo::ShowSetDeviceForm()
{
    m_devices.ShowSetDeviceForm();
}

void TmsrMainVideo::ShowSetDevicesForm()
{
    m_devices.ShowSetDevicesForm();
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

void TmsrMainVideo::TakeGraphicsSnapShot()
{
    ScannerPreview& preview = m_screen.Preview();
    preview.InvertSurfaceColor(true);
    Pause(600);
    preview.InvertSurfaceColor(false);
    const Result<std::string> chosen =
        ChooseSnapshotFile(m_state.DataRoot + "frames", "Save Snap Shot Graphics Frame");
    if (chosen.status.ok && chosen.value.empty())
        return;
    // As the video snapshot: ".bmp" appended unless the name ends so already.
    const std::string file = std::filesystem::path(chosen.value).extension() == ".bmp"
                                 ? chosen.value
                                 : chosen.value + ".bmp";
    if (!chosen.status.ok || !preview.SaveFrameImage(file).ok)
        Messages().ShowMessage(kUnableToSave, MessageIcon::Warning);
}

// ---------------------------------------------------------------------------------------------
// Device windows

void TmsrMainVideo::ShowDeviceWindow(DeviceWindow window)
{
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
    if (camera == 1)
        m_devices.Camera1Choice(list, index);
    else
        m_devices.Camera2Choice(list, index);
}

void TmsrMainVideo::Camera1VideoButton()
{
    m_devices.Camera1VideoButton();
}

void TmsrMainVideo::DeinterlaceChanged(bool on)
{
    m_commands.SetDeinterlacing(on);
}

// ---------------------------------------------------------------------------------------------
// Capture panel

void TmsrMainVideo::DualCameraButton()
{
    m_commands.ToggleDualCamera();
}

void TmsrMainVideo::SetDeviceButton()
{
    m_commands.SetDeviceButton();
}

void TmsrMainVideo::FoldButton()
{
    m_commands.FoldButton();
}

void TmsrMainVideo::Camera1Button()
{
    m_commands.Camera1Button();
}

void TmsrMainVideo::Camera1ControlsButton(bool advanced)
{
    if (!m_state.Recording)
        m_commands.ShowCameraControls(1, advanced);
}

void TmsrMainVideo::SetFileNameButton()
{
    m_commands.SetFileNameButton();
}

void TmsrMainVideo::RecordButton()
{
    m_commands.RecordButton();
}

void TmsrMainVideo::Camera2Button()
{
    m_commands.Camera2Button();
}

void TmsrMainVideo::Camera2ControlsButton(bool advanced)
{
    m_commands.Camera2ControlsButton(advanced);
}

// ---------------------------------------------------------------------------------------------
// Player panel

void TmsrMainVideo::OpenButton()
{
    m_player.OpenVideoFile();
}

void TmsrMainVideo::PlayButton()
{
    m_player.TogglePlayerPause();
}

void TmsrMainVideo::CloseButton()
{
    m_player.CloseCommand();
}

void TmsrMainVideo::TranscodeButton()
{
    if (m_state.Recording)
        Messages().ShowMessage(kNeedsPlayer, MessageIcon::Information);
    else
        ShowWindow(m_video.transcode, true);
}

void TmsrMainVideo::PlayerFoldButton()
{
    if (m_state.PlayerOpen && !m_state.Recording)
        m_commands.ToggleFoldVideo();
}

void TmsrMainVideo::SliderEntered()
{
    m_player.SliderEntered();
}

void TmsrMainVideo::SliderMoved(int64_t position)
{
    m_player.SliderMoved(position);
}

// ---------------------------------------------------------------------------------------------
// Transcoding window

void TmsrMainVideo::TranscodeWindowShown()
{
    SetProgressBar(0);
    SetCodecList(m_camera1.VideoCompressorList());
    if (m_state.PlayerOpen) {
        const std::string name =
            std::filesystem::path(m_player.PlayerFileName()).filename().string();
        m_video.transcode->setWindowTitle(ToQString("Transcode Video " + name));
    }
}

void TmsrMainVideo::CodecChosen(int index)
{
    m_camera1.SelectVideoCompressor(index);
}

void TmsrMainVideo::SettingsButton()
{
    if (m_state.PlayerOpen)
        Messages().ShowMessage("Compressor Settings Dialog Requires that Video Player is Closed",
                               MessageIcon::Information);
    else
        m_camera1.ShowDeviceDialog(DeviceDialogKind::Compressor);
}

void TmsrMainVideo::StartFrameButton()
{
    m_transcoding.StartFrameClick();
}

void TmsrMainVideo::StopFrameButton()
{
    m_transcoding.StopFrameClick();
}

void TmsrMainVideo::ResetButton()
{
    m_transcoding.ResetClick();
}

void TmsrMainVideo::StartStopButton()
{
    m_transcoding.TranscodeClick();
}

// ---------------------------------------------------------------------------------------------
// Enhancements window

VideoComponent* TmsrMainVideo::Camera(int camera)
{
    return camera == 2 ? &m_camera2 : &m_camera1;
}

const FrameBitmap* TmsrMainVideo::HistogramSource(int camera)
{
    if (camera == 1 && (m_state.LiveVideoOn || m_state.PlayerOpen))
        return &m_frames.EnhancedFrame1;
    if (camera == 2 && m_state.SecondCameraOn)
        return &m_frames.EnhancedFrame2;
    return nullptr;
}

void TmsrMainVideo::EnhancementsClosed()
{
    m_state.EnhancementsShown = false;
}

} // namespace scanner
