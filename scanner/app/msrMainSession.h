#pragma once

#include "scanner/acquisition/msrScannerCore.h"
#include "scanner/app/msrScannerServices.h"
#include "scanner/app/msrScannerWindows.h"

class QTimer;

namespace scanner {

class ScannerMainScreen;

// The scan session's screen in the main window: status panels, boxes, the progress window and the
// image; the rig's clock for the session's pauses; the player feed's timer `clsFrameSpark`
// (1 ms); the review's windows and the preview. Made by the main
// window once it has its windows, it attaches itself to the window's core, whose own video the
// session reads; the preview is reached through the main window when a step needs it, so it may
// come later or not at all.
class TmsrMainSession : private SessionScreen {
public:
    TmsrMainSession(ScannerMainScreen& screen, const ScannerServices& services,
                    const ScannerWindows& windows);
    ~TmsrMainSession() override;
    TmsrMainSession(const TmsrMainSession&) = delete;
    TmsrMainSession& operator=(const TmsrMainSession&) = delete;

private:
    // SessionScreen.
    void ShowProgress() override;
    void SetProgress(const std::string& caption, const std::string& status, int percent) override;
    void CloseProgress() override;
    void ShowStatus(int panel, const std::string& text) override;
    void WithdrawStatus(int panel, const std::string& text) override;
    void PumpEvents() override;
    common::MessageSink& Messages() override;
    void Sleep(int milliseconds) override;
    void SetFrameSparkTimer(bool on) override;
    void ShowReviewImage(const FrameBitmap& image) override;
    void MoveReviewSlider(int32_t position) override;
    void SetCompileWindowTimer(bool on) override;
    void LayoutReviewPanel() override;
    void SetReviewRanges() override;
    void ShowCompileWindow() override;
    void ToggleGraphicsMode() override;
    void InitVideoMode() override;
    void BuildFromCompiledScan(const ScannerStore& compiled) override;
    void ShowTexturePreview(const FrameBitmap& strip) override;

    void ShowImage(const FrameBitmap& image);
    ScanSession& Session();

    ScannerMainScreen& m_screen;
    ScannerServices m_services;
    ScannerWindows m_windows;
    QTimer* m_frameSpark = nullptr;
};

} // namespace scanner
