#pragma once

#include "scanner/acquisition/msrRecordMapsPM.h"
#include "scanner/acquisition/msrScanSession.h"
#include "scanner/app/msrScannerServices.h"
#include "scanner/app/msrScannerWindows.h"

class QTimer;

namespace scanner {

class TmsrMainForm;

// The main window's scan session: the session unit wired to the main window's status panels,
// boxes and progress window, the settings windows (read at the moment of use), the rig, the
// video and the preview. The player feed's timer `clsFrameSpark` (1 ms) lives here. Made by the
// main window once it has its windows; the video and the preview are reached through the main
// window when a step needs them, so either may come later or not at all. While the session stores
// frames it holds the desktop's screen saver off, since nobody touches the computer meanwhile.
class TmsrMainSession : private ScanSessionHost {
public:
    TmsrMainSession(TmsrMainForm& form, const ScannerServices& services,
                    const ScannerWindows& windows);
    ~TmsrMainSession() override;
    TmsrMainSession(const TmsrMainSession&) = delete;
    TmsrMainSession& operator=(const TmsrMainSession&) = delete;

    // The video's frame event hands frames to the session's capture handlers from now on.
    void AttachVideo();

    ScanSession& Session() { return m_session; }
    const ScannerStore& Store() const { return m_store; }
    QTimer* FrameSpark() { return m_frameSpark; }

private:
    // SessionProgress.
    void ShowProgress() override;
    void SetProgress(const std::string& caption, const std::string& status, int percent) override;
    void CloseProgress() override;
    void ShowStatus(int panel, const std::string& text) override;
    void PumpEvents() override;

    // ScanSessionHost.
    common::MessageSink& Messages() override;
    void Sleep(int milliseconds) override;
    ProcessSettings ProcessChoices() override;
    RigState& Rig() override;
    RigServices RigAccess() override;
    int SettleTimeMs() override;
    common::Status ApplyMotorSettings() override;
    const FrameBitmap& GrabbedFrame() override;
    bool Camera2Frame(FrameBitmap& frame) override;
    void SetFrameDelivery(bool on) override;
    void ShowCapturedFrame(const FrameBitmap& frame) override;
    void CloseVideoMode() override;
    void PausePlayer() override;
    int64_t PlayerSliderPosition() override;
    void GrabPlayerFrame(int64_t frame) override;
    void SetFrameSparkTimer(bool on) override;
    void CapturingChanged(bool capturing) override;
    void ShowReviewImage(const FrameBitmap& image) override;
    void MoveReviewSlider(int32_t position) override;
    void SetCompileWindowTimer(bool on) override;
    void LayoutReviewPanel() override;
    void SetReviewRanges() override;
    void ShowCompileWindow() override;
    void ToggleGraphicsMode() override;
    void InitVideoMode() override;
    void BuildFromCompiledScan() override;
    void ShowTexturePreview(const FrameBitmap& strip) override;

    void ShowImage(const FrameBitmap& image);

    TmsrMainForm& m_form;
    ScannerServices m_services;
    ScannerWindows m_windows;
    ScannerStore m_store;
    ScanSession m_session;
    QTimer* m_frameSpark = nullptr;
    // The rig when the Device Interface Settings window is not there.
    RigState m_ownRig;
    FrameBitmap m_noFrame;
};

} // namespace scanner
