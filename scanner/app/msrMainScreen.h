#pragma once

#include <functional>
#include <string>

#include <QString>

#include "scanner/acquisition/compute/msrFrameBitmap.h"

class QAction;
class QScrollArea;
class QWidget;
namespace common {
class StretchedImage;
}

namespace scanner {

class ScannerCore;
class ScannerPreview;
class ScannerVideo;
class ScanFiles;
class TmsrMainReview;

// The widgets of the main window's view area: the client area, the scroll box `ScrollBox1`,
// the view panel `Panel1` in it and the video image `Image1` on the panel.
struct ScannerViewArea {
    QWidget* client = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Panel1 = nullptr;
    common::StretchedImage* Image1 = nullptr;
};

// The Video and Scan menus' items whose marks and captions the video sets.
struct ScannerVideoActions {
    QAction* FoldVideo1 = nullptr;
    QAction* NoRotation1 = nullptr;
    QAction* CW1 = nullptr;
    QAction* CCW1 = nullptr;
    QAction* Horizontal1 = nullptr;
    QAction* Vertical1 = nullptr;
    QAction* Play1 = nullptr;
    QAction* RecordVideo1 = nullptr;
    QAction* ShowVideoCapturePanel1 = nullptr;
    QAction* ShowVideoPlayerPanel1 = nullptr;
    QAction* ShowScanSessionPanel1 = nullptr;
};

// The main window as its parts (video, review, files, session, the windows it makes) see it:
// the core, the other parts, the status panels, the view area and the progress window. The main
// window implements it; the parts hold it instead of the window, so the window's header is
// included by none of them and the parts depend on each other in one direction only (review,
// then video, then files, then session).
class ScannerMainScreen {
public:
    // The parts.
    virtual ScannerCore& Core() = 0;
    virtual ScannerPreview& Preview() = 0;
    virtual TmsrMainReview& Review() = 0;
    virtual ScanFiles& Files() = 0;
    // The core's video; null without video components.
    virtual ScannerVideo* Video() = 0;

    // What the parts show.
    virtual QWidget* Window() = 0;
    virtual ScannerViewArea ViewArea() = 0;
    virtual ScannerVideoActions VideoActions() = 0;
    virtual void ShowStatus(int panel, const QString& text) = 0;
    // Clears status panel `panel` when it still shows `text`, a text whose matter is settled;
    // whatever was shown since stays.
    virtual void WithdrawStatus(int panel, const QString& text) = 0;
    // A settings file failed to load or to be written (its box, if any, has been shown): the
    // file and `reason` in status panel 2, and again once start-up has written its own texts
    // there when it failed before.
    virtual void ShowSettingsFailure(const std::string& reason) = 0;
    // Image1 shows `frame` (a reviewed frame, a texture).
    virtual void ShowFrameImage(const FrameBitmap& frame) = 0;
    // The progress window: shown (when hidden) with the caption, status line and percent; closed.
    virtual void SetProgress(const std::string& caption, const std::string& status,
                             int percent) = 0;
    virtual void CloseProgress() = 0;
    // The video panel and its image for a frameWidth x frameHeight picture.
    virtual void ApplyVideoImageLayout(int frameWidth, int frameHeight) = 0;
    // Between the 3D view and the video image, and the Graphics menu's marks.
    virtual void ToggleViewMode() = 0;
    virtual void ShowGraphicsMarks() = 0;
    virtual void HandleAppException(const std::string& text) = 0;
    // Runs a session step guarded: an exception becomes the application's error box.
    virtual void RunSessionCommand(const std::function<void()>& command) = 0;

    // The Scan menu's commands, which the Scan Session Panel's buttons run too.
    virtual void Process1Click() = 0;
    virtual void SetForRecompile() = 0;
    virtual void InitializeSession() = 0;
    virtual void StartSession() = 0;
    virtual void StopSession() = 0;
    virtual void CompileSession() = 0;
    virtual void CancelSession() = 0;
    // The windows after the main window are going: the parts that drive them let go of them.
    virtual void ForgetCompanionWindows() = 0;

protected:
    ~ScannerMainScreen() = default;
};

} // namespace scanner
