#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "common/Status.h"
#include "scanner/acquisition/compute/msrFrameProcessing.h"
#include "scanner/acquisition/rig/clsMemorySizeRange.h"
#include "scanner/acquisition/rig/clsProcessSettingsFile.h"
#include "scanner/acquisition/rig/pciDeviceControl.h"

class QWidget;
namespace common {
class MessageSink;
}
namespace platform {
class IoBoard;
class ParallelPort;
} // namespace platform
namespace shared {
class DesktopServices;
}

namespace scanner {

class RigClock;
class ScannerMainScreen;
class TmsrSetDeviceForm;
class TdcSetDevicesForm;
class TdcVideoCapturePanelForm;
class TmsrVideoPlayerPanelForm;
class TvtrTranscodeVideoForm;
class TmsrVideoEnhancementsForm;
class TclsCompilerSettingsForm;
class TclsClippingAreaSetForm;

// The video windows as the main window's video wiring drives them (msrMainVideo.h); the main
// window itself only passes them on.
struct ScannerVideoWindows {
    TmsrSetDeviceForm* setDevice = nullptr;
    TdcSetDevicesForm* setDevices = nullptr;
    TdcVideoCapturePanelForm* capturePanel = nullptr;
    TmsrVideoPlayerPanelForm* playerPanel = nullptr;
    TvtrTranscodeVideoForm* transcode = nullptr;
    TmsrVideoEnhancementsForm* enhancements = nullptr;
};

// The review's windows as the main window's review wiring drives them (msrMainReview.h).
struct ScannerReviewWindows {
    TclsCompilerSettingsForm* compileSettings = nullptr;
    TclsClippingAreaSetForm* areaOfInterest = nullptr;
};

// The windows the scanner's main window reaches, created after it and outliving it, with the
// few things it asks of them. The main window sees them as plain windows (it shows them) and
// these calls; it includes none of their headers.
struct ScannerWindows {
    QWidget* systemOverview = nullptr;
    QWidget* videoPlayerPanel = nullptr;
    QWidget* scanSessionPanel = nullptr;
    QWidget* setDevice = nullptr;
    QWidget* about = nullptr;
    QWidget* setDevices = nullptr;
    QWidget* videoCapturePanel = nullptr;
    QWidget* videoEnhancements = nullptr;
    QWidget* colorSettings = nullptr;
    QWidget* processSettings = nullptr;
    QWidget* compilerSettings = nullptr;
    QWidget* clippingAreaSet = nullptr;
    QWidget* deviceSettings = nullptr;
    QWidget* transcodeVideo = nullptr;
    QWidget* renovex = nullptr;
    QWidget* progress = nullptr;
    // The System Overview window's checks (run at most once a program run); empty: passed.
    std::function<bool()> allChecksPassed;
    // Graphics > Color: shows the colour window marked as opened from the Graphics menu; and,
    // on leaving graphics mode, closes it when that menu opened it. Empty: a plain window.
    std::function<void()> showColorFromGraphics;
    std::function<void()> closeColorFromGraphics;
    // The progress window's SetProgress(caption, status, percent).
    std::function<void(const QString&, const QString&, int)> setProgress;
    // The stop command to the rig's USB board (through the Device Interface Settings window).
    std::function<common::Status()> sendUsbStop;
    // Shows the Process Settings window's "Contour" choice, hidden in its design.
    std::function<void()> showContourChoice;
    ScannerVideoWindows video;
    ScannerReviewWindows review;
};

// Makes the windows the scanner shares with the builder as variants of the builder's: System
// Overview, About, Color Settings and the update-check window. `ScannerSharedWindows`
// (msrSharedWindows.h) makes the real ones; `PlaceholderSharedWindows` makes stand-ins with the
// right caption for tests of the main window alone. A maker that is left empty leaves its window
// out.
struct SharedWindowMakers {
    std::function<std::unique_ptr<QWidget>(QWidget* parent)> systemOverview;
    std::function<std::unique_ptr<QWidget>(QWidget* parent)> about;
    std::function<std::unique_ptr<QWidget>(QWidget* parent)> colorSettings;
    std::function<std::unique_ptr<QWidget>(QWidget* parent)> renovex;
    // The checks of the window `systemOverview` made; empty: passed.
    std::function<bool(QWidget* systemOverview)> allChecksPassed;
    // The `ColorWindowOpen` mark of the window `colorSettings` made (opened from Graphics >
    // Color; the window clears it when it closes); empty: the window has none.
    std::function<bool&(QWidget* colorSettings)> colorWindowOpen;
};

// What the windows after the main window are made with; the pointers outlive the windows.
struct ScannerWindowSetup {
    common::MessageSink* messages = nullptr;
    shared::DesktopServices* desktop = nullptr;
    platform::IoBoard* board = nullptr;
    platform::ParallelPort* port = nullptr;
    RigClock* clock = nullptr;
    std::string dataRoot;      // with a trailing '/'
    std::string programFolder; // with a trailing '/'
    SharedWindowMakers sharedWindows;
    // The machine's memory as the Process Settings window reads it; empty: the system's.
    MemoryProbe memory;
};

// Stand-ins for the four shared windows: System Overview, About (the shared about window with the
// scanner's name), Color Settings and the update-check window "Pelmora Update ".
SharedWindowMakers PlaceholderSharedWindows(const ScannerWindowSetup& setup);

// The sixteen windows after the main window, created once in the program's order and freed
// before the main window.
class ScannerWindowSet {
public:
    ScannerWindowSet(ScannerMainScreen& mainForm, const ScannerWindowSetup& setup);
    ~ScannerWindowSet();
    ScannerWindowSet(const ScannerWindowSet&) = delete;
    ScannerWindowSet& operator=(const ScannerWindowSet&) = delete;

    const ScannerWindows& Windows() const { return m_windows; }
    // The windows in the order they were created.
    std::vector<QWidget*> InCreationOrder() const;

private:
    QWidget* Keep(std::unique_ptr<QWidget> window);

    ScannerMainScreen& m_mainForm;
    std::vector<std::unique_ptr<QWidget>> m_owned;
    ScannerWindows m_windows;
};

} // namespace scanner
