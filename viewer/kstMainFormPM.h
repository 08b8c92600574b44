#pragma once

#include <future>
#include <string>
#include <vector>

#include <QImage>
#include <QMainWindow>
#include <QString>

#include "common/RunGuarded.h"
#include "viewer/kstFrameFolder.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
namespace common {
class FileBatch;
class MessageSink;
class StretchedImage;
} // namespace common

namespace viewer {

class Sleeper;
class TdocDocumentsForm;
class TmsrAboutForm;
class TppbProcessProgressBarForm;
class UrlOpener;
class ViewerDialogs;

// One decoded frame: the picture (24-bit), or a null picture and the reason it failed.
struct DecodedFrame {
    QImage picture;
    common::Status status;
};

// What the main window asks of the desktop; all are owned by the caller and outlive the window.
struct ViewerServices {
    common::MessageSink* messages = nullptr;
    ViewerDialogs* dialogs = nullptr;
    Sleeper* sleeper = nullptr;
    UrlOpener* urls = nullptr;
};

// Kestrune's main window: opens a folder of numbered JPEG frames and shows them as a turnable
// picture. A timer steps through the frames (auto-rotate), a horizontal drag turns the object by
// hand and the wheel zooms into the centre of the frame. The frames stay compressed in memory and
// are decoded one at a time. Loading and exporting run on this thread and let events through
// their progress window, so the commands that would start a second one are disabled meanwhile.
class TkstMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TkstMainForm(const ViewerServices& services, QWidget* parent = nullptr);
    ~TkstMainForm() override;

    // The windows created after this one; they must outlive it.
    void SetCompanionWindows(TppbProcessProgressBarForm* progress, TmsrAboutForm* about,
                             TdocDocumentsForm* documents);

    // Event handlers, each callable by itself (tests drive them directly).
    void FormCreate();
    void FormResize();
    void FormShow();
    void FormClose();
    void Exit1Click();
    void OpenScanFrames1Click();
    void ExportScanFrames1Click();
    void SnapShotFrame1Click();
    void Timer1Timer();
    void Image1MouseDown(Qt::MouseButton button, int x);
    void Image1MouseMove(int x);
    void Image1MouseUp(Qt::MouseButton button, int x);
    void FormMouseWheel(int delta);
    void AutoRotate1Click();
    void Harbelt1Click();
    void Documents1Click();
    void About1Click();

    // Decodes frame `index` into FrameBitmap. A frame that cannot be decoded leaves the last
    // picture in place, stops auto-rotation and is reported once per load; returns false then.
    bool DecodeFrame(int index);
    // Builds the view of FrameBitmap at the current zoom and presents it.
    void RenderZoomedFrame();
    // Shows the zoomed view when it is larger than the frame both ways, else the frame itself.
    void PresentFrame(bool zoomShown);

    // The text of status panel 0, 1 or 2.
    QString PanelText(int panel) const;
    // Says in status panel 2 what the user must know from the start (saves that go unrecorded).
    void ShowStartNotice(const std::string& text);

    // Whether a load or export is running (its progress window lets events through).
    bool LongJobRunning() const { return m_longJob; }

    // Components.
    QWidget* ScrollBox1 = nullptr;
    QWidget* Panel1 = nullptr;
    common::StretchedImage* Image1 = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    QTimer* Timer1 = nullptr;
    QMenu* File1 = nullptr;
    QMenu* View1 = nullptr;
    QMenu* Info1 = nullptr;
    QAction* OpenScanFrames1 = nullptr;
    QAction* ExportScanFrames1 = nullptr;
    QAction* SnapShotFrame1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* AutoRotate1 = nullptr;
    QAction* Harbelt1 = nullptr;
    QAction* Documents1 = nullptr;
    QAction* About1 = nullptr;

    // The loaded frames and the orbit display's state.
    std::vector<FrameBytes> Frames; // compressed, as read from the folder
    int LastFrameIndex = -1;
    int CurrentFrame = 0;
    QImage FrameBitmap; // the decoded frame on show, 24-bit
    QImage ViewBitmap;  // the frame-sized centre of the zoomed frame
    int ZoomWidth = 0;  // width of the zoomed frame, 1 .. 5 × frame width
    double FramesPerPixel = 0.0;
    int DragStartX = 0;
    int DragOffset = 0;
    bool FramesLoaded = false;
    bool ViewEnabled = false;
    bool Dragging = false;
    bool AutoRotate = true;
    QString FramesFolder; // the folder chosen last, with a trailing separator
    int DesignFrameWidth = 0;
    int DesignFrameHeight = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    common::Status LoadScanFrames();
    // Records in `exported` what it has made, for a failure to take back.
    common::Status ExportScanFrames(viewer::ExportedFrames& exported);
    // Adds frame `index` to the export's `batch` as `file`: the frame's JPEG data unchanged, or
    // the decoded frame as a GIF.
    common::Status AddExportedFrame(common::FileBatch& batch, const std::filesystem::path& file,
                                    int index, bool asGif) const;
    common::Status SaveSnapShot();
    void ReleaseFrames();
    void SetPanel(int panel, const QString& text);
    void SetLongJob(bool running);
    void CloseProgress();
    void ShowApplicationError(const std::string& text);
    void StartPrefetch(int index);
    void DropPrefetch();
    common::GuardedRunner Guarded{[this](const std::string& text) { ShowApplicationError(text); }};

    common::MessageSink& m_messages;
    ViewerDialogs& m_dialogs;
    Sleeper& m_sleeper;
    UrlOpener& m_urls;
    TppbProcessProgressBarForm* m_progress = nullptr;
    TmsrAboutForm* m_about = nullptr;
    TdocDocumentsForm* m_documents = nullptr;
    // The frame auto-rotation will show next, decoded on a worker thread while this one shows
    // the current frame. The worker reads Frames, so the frames are never changed while it runs.
    std::future<DecodedFrame> m_prefetch;
    int m_prefetchIndex = -1;
    std::vector<bool> m_decodeReported; // per frame: its decoding failure was shown
    int m_wheelRemainder = 0;           // wheel movement short of a whole step
    bool m_longJob = false;
    bool m_closeAfterJob = false; // the user confirmed closing while a job ran
    bool m_closeConfirmed = false;
};

} // namespace viewer
