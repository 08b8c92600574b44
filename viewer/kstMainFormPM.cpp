#include "viewer/kstMainFormPM.h"

#include <algorithm>
#include <string_view>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>

#include "common/FileCopy.h"
#include "common/MakerInfo.h"
#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"
#include "common/qt/StretchedImage.h"
#include "viewer/docDocumentsFormPM.h"
#include "viewer/kstImageEncode.h"
#include "viewer/kstJpegCodec.h"
#include "viewer/kstOrbitMath.h"
#include "viewer/kstResample.h"
#include "viewer/kstViewerServices.h"
#include "viewer/kstWindowPlacement.h"
#include "viewer/msrAboutFormPM.h"
#include "viewer/ppbProcessProgressBarFormPM.h"

using namespace common;

namespace viewer {

namespace {

constexpr int kFrameTimerMs = 1;       // the frame timer's nominal interval
constexpr int kProgressPauseMs = 250;  // the finished bar stays up this long
constexpr int kNegativeFlashMs = 1000; // how long a snapshot shows its negative
constexpr int kWheelStep = 120;        // angle delta of one notch of a mouse wheel
constexpr unsigned kAllCores = 0;      // the zoom shares its rows among every core
// The grey of an empty workspace behind the picture.
const QColor kWorkspaceColour(171, 171, 171);

viewer::PixelRows RowsOf(QImage& image)
{
    return {image.bits(), image.width(), image.height(), image.bytesPerLine()};
}

// Decodes one frame's bytes into a new 24-bit picture; runs on the user-interface thread or on a
// worker, touching nothing but its arguments.
DecodedFrame DecodeFrameBytes(const viewer::FrameBytes& bytes, const std::string& name)
{
    DecodedFrame decoded;
    decoded.status = viewer::DecodeJpeg(bytes, name, [&decoded](int width, int height) {
        decoded.picture = QImage(width, height, QImage::Format_RGB888);
        return RowsOf(decoded.picture);
    });
    if (!decoded.status.ok)
        decoded.picture = QImage();
    return decoded;
}

// The picture shown before any frames are loaded.
QImage PlaceholderPicture()
{
    QImage picture(640, 467, QImage::Format_RGB888);
    picture.fill(QColor(24, 24, 24));
    QPainter painter(&picture);
    painter.setPen(QColor(150, 150, 150));
    QFont font("Verdana", 20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(0, -30, 0, -30), Qt::AlignCenter, "Kestrune");
    painter.setFont(QFont("Verdana", 10));
    painter.drawText(picture.rect().adjusted(0, 40, 0, 40), Qt::AlignCenter,
                     "File > Open Scan Frames");
    return picture;
}

} // namespace

TkstMainForm::TkstMainForm(const ViewerServices& services, QWidget* parent)
    : QMainWindow(parent), m_messages(*services.messages), m_dialogs(*services.dialogs),
      m_sleeper(*services.sleeper), m_urls(*services.urls)
{
    setObjectName("kstMainForm");
    setFont(QFont("Tahoma", 8));

    ScrollBox1 = new QWidget(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setAutoFillBackground(true);
    QPalette workspace = ScrollBox1->palette();
    workspace.setColor(QPalette::Window, kWorkspaceColour);
    ScrollBox1->setPalette(workspace);
    ScrollBox1->installEventFilter(this);
    setCentralWidget(ScrollBox1);

    Panel1 = new QWidget(ScrollBox1);
    Panel1->setObjectName("Panel1");
    Panel1->setAutoFillBackground(true);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Panel1->setPalette(black);

    Image1 = new StretchedImage(Panel1);
    Image1->setObjectName("Image1");
    Image1->SetPicture(PlaceholderPicture());
    Image1->installEventFilter(this);

    const int panelWidths[3] = {125, 250, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(statusBar());
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
        if (i < 2) {
            // At least the classic width; wider where the desktop's font needs more room.
            StatusPanels[i]->setMinimumWidth(panelWidths[i]);
            statusBar()->addWidget(StatusPanels[i]);
        } else {
            // The last panel takes the rest of the bar.
            StatusPanels[i]->setMinimumWidth(panelWidths[i]);
            statusBar()->addWidget(StatusPanels[i], 1);
        }
    }

    File1 = menuBar()->addMenu("File");
    OpenScanFrames1 = File1->addAction("Open Scan Frames");
    File1->addSeparator();
    ExportScanFrames1 = File1->addAction("Export Scan Frames");
    File1->addSeparator();
    SnapShotFrame1 = File1->addAction("Snap Shot Frame");
    File1->addSeparator();
    Exit1 = File1->addAction("Exit");
    View1 = menuBar()->addMenu("View");
    AutoRotate1 = View1->addAction("Auto Rotate");
    AutoRotate1->setCheckable(true);
    AutoRotate1->setChecked(true);
    Info1 = menuBar()->addMenu("Info");
    Harbelt1 = Info1->addAction("Harbelt");
    Info1->addSeparator();
    Documents1 = Info1->addAction("Documents");
    Info1->addSeparator();
    About1 = Info1->addAction("About");

    connect(OpenScanFrames1, &QAction::triggered, this, [this] { OpenScanFrames1Click(); });
    connect(ExportScanFrames1, &QAction::triggered, this, [this] { ExportScanFrames1Click(); });
    connect(SnapShotFrame1, &QAction::triggered, this, [this] { SnapShotFrame1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(AutoRotate1, &QAction::triggered, this, [this] { AutoRotate1Click(); });
    connect(Harbelt1, &QAction::triggered, this, [this] { Harbelt1Click(); });
    connect(Documents1, &QAction::triggered, this, [this] { Documents1Click(); });
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(viewer::TimerIntervalMs(kFrameTimerMs));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    FormCreate();
    Timer1->start();
}

TkstMainForm::~TkstMainForm()
{
    DropPrefetch();
}

void TkstMainForm::SetCompanionWindows(TppbProcessProgressBarForm* progress, TmsrAboutForm* about,
                                       TdocDocumentsForm* documents)
{
    m_progress = progress;
    m_about = about;
    m_documents = documents;
}

void TkstMainForm::FormCreate()
{
    setWindowTitle("Kestrune");
    DesignFrameHeight = 467;
    DesignFrameWidth = 640;
    setMinimumSize(RoundHalfEven(DesignFrameWidth * 0.5), RoundHalfEven(DesignFrameHeight * 0.5));
    // The picture area starts 3% larger than the design frame; menu and status bar come on top.
    const int clientWidth = RoundHalfEven(DesignFrameWidth * 1.03);
    const int clientHeight = RoundHalfEven(DesignFrameHeight * 1.03);
    resize(clientWidth,
           clientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    ScrollBox1->setGeometry(0, 0, clientWidth, clientHeight);
    Panel1->setGeometry(RoundHalfEven(ScrollBox1->width() * 0.5 - DesignFrameWidth * 0.5),
                        RoundHalfEven(ScrollBox1->height() * 0.5 - DesignFrameHeight * 0.5),
                        DesignFrameWidth, DesignFrameHeight);
    Image1->setGeometry(1, 1, DesignFrameWidth - 2, DesignFrameHeight - 2);
    CentreOnDesktop(*this);
}

void TkstMainForm::FormResize()
{
    const int boxWidth = ScrollBox1->width();
    const int boxHeight = ScrollBox1->height();
    const double aspect = static_cast<double>(DesignFrameWidth) / DesignFrameHeight;
    // A maximised window leaves a wider margin around the picture.
    const double share = isMaximized() ? 0.75 : 0.9;
    int panelWidth = 0;
    int panelHeight = 0;
    if (aspect >= 1.0) {
        panelWidth = RoundHalfEven(boxWidth * share);
        panelHeight = RoundHalfEven(panelWidth / aspect);
    } else {
        panelHeight = RoundHalfEven(boxHeight * share);
        panelWidth = RoundHalfEven(panelHeight / aspect);
    }
    // The -20 lifts the picture a little above the middle, clear of the status bar's edge.
    Panel1->setGeometry(RoundHalfEven((boxWidth - panelWidth) * 0.5),
                        RoundHalfEven((boxHeight - panelHeight - 20) * 0.5), panelWidth,
                        panelHeight);
    Image1->setGeometry(1, 1, std::max(panelWidth - 2, 0), std::max(panelHeight - 2, 0));
    if (FramesLoaded)
        FramesPerPixel = viewer::FramesPerPixel(LastFrameIndex, Image1->width());
}

void TkstMainForm::FormShow() {}

void TkstMainForm::FormClose()
{
    if (FramesLoaded)
        ReleaseFrames();
    // The program ends with its main window; the small windows go with it.
    for (QWidget* window : {static_cast<QWidget*>(m_progress), static_cast<QWidget*>(m_about),
                            static_cast<QWidget*>(m_documents)})
        if (window != nullptr)
            window->close();
}

void TkstMainForm::closeEvent(QCloseEvent* event)
{
    if (m_closeConfirmed) {
        FormClose();
        event->accept();
        return;
    }
    bool confirmed = false;
    RunGuarded([&] { confirmed = m_messages.AskYesNo(" Close Kestrune?") == MessageAnswer::Yes; },
               [this](const std::string&) {
                   m_messages.ShowMessage("Closing Application Generated Runtime Errors",
                                          MessageIcon::Error);
               });
    if (!confirmed) {
        event->ignore();
        return;
    }
    if (m_longJob) {
        // The running load or export still uses the frames: stop it and close when it has
        // returned.
        m_closeAfterJob = true;
        if (m_progress != nullptr)
            m_progress->Cancelled = true;
        event->ignore();
        return;
    }
    m_closeConfirmed = true;
    FormClose();
    event->accept();
}

void TkstMainForm::Exit1Click()
{
    // The close request asks " Close Kestrune?" itself.
    close();
}

void TkstMainForm::SetLongJob(bool running)
{
    m_longJob = running;
    for (QAction* action : {OpenScanFrames1, ExportScanFrames1, SnapShotFrame1})
        action->setEnabled(!running);
    if (!running && m_closeAfterJob) {
        m_closeAfterJob = false;
        m_closeConfirmed = true;
        // After the handler that ran the job has returned, so nothing runs on freed frames.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TkstMainForm::CloseProgress()
{
    if (m_progress != nullptr && m_progress->isVisible())
        m_progress->close();
}

void TkstMainForm::ShowApplicationError(const std::string& text)
{
    m_messages.ShowMessage(text, MessageIcon::Error);
}

void TkstMainForm::SetPanel(int panel, const QString& text)
{
    StatusPanels[panel]->setText(text);
}

QString TkstMainForm::PanelText(int panel) const
{
    return StatusPanels[panel]->text();
}

void TkstMainForm::ShowStartNotice(const std::string& text)
{
    SetPanel(2, QString::fromStdString(text));
}

void TkstMainForm::ReleaseFrames()
{
    DropPrefetch();
    FrameBitmap = QImage();
    ViewBitmap = QImage();
    Frames.clear();
    Frames.shrink_to_fit();
    m_decodeReported.clear();
}

void TkstMainForm::OpenScanFrames1Click()
{
    if (m_longJob)
        return;
    SetLongJob(true);
    Status status;
    RunGuarded([&] { status = LoadScanFrames(); },
               [&](const std::string& text) { status = Status::Fail(text); });
    if (!status.ok) {
        // Nothing half-loaded stays behind: the frames read so far are released.
        FramesLoaded = false;
        ReleaseFrames();
        CloseProgress();
        // The box says the folder failed; the status bar names the frame and why.
        SetPanel(2, QString::fromStdString(status.message));
        m_messages.ShowMessage("Opening Scan Frames Failed", MessageIcon::Error);
    }
    SetLongJob(false);
}

Status TkstMainForm::LoadScanFrames()
{
    DropPrefetch();
    if (FramesLoaded) {
        FramesLoaded = false;
        ReleaseFrames();
    }
    const std::optional<QString> chosen =
        m_dialogs.ChooseFolder(this, "Select Scan Frames Folder", FramesFolder);
    if (!chosen)
        return Status::Ok();
    FramesFolder = *chosen;
    if (!FramesFolder.endsWith('/'))
        FramesFolder += '/';
    const std::filesystem::path folder = ToPath(FramesFolder);
    const int count = viewer::CountFrameFiles(folder);
    if (count == 0) {
        SetPanel(2, "No Scan Frames Found");
        return Status::Ok();
    }

    Frames.assign(static_cast<std::size_t>(count), {});
    m_decodeReported.assign(static_cast<std::size_t>(count), false);
    m_progress->SetProgress("Loading Scan Frames", "Loading Scan Frame ", 0);
    m_progress->show();
    SetPanel(1, "Loading Scan Frames...");
    m_sleeper.Sleep(kProgressPauseMs);
    LastFrameIndex = count - 1;

    for (int i = 0; i <= LastFrameIndex; ++i) {
        Result<viewer::FrameBytes> read =
            viewer::ReadFrameFile(folder / viewer::FrameFileName(i, ".jpg"));
        if (!read.status.ok)
            return read.status;
        Frames[static_cast<std::size_t>(i)] = std::move(read.value);
        SetPanel(1, QString("Loading Scan Frame %1").arg(i));
        const int percent = viewer::ProgressPercent(i, LastFrameIndex);
        m_progress->SetProgress("Loading Scan Frames",
                                QString("Loading Scan Frame %1% Completed").arg(percent), percent);
        if (m_progress->Cancelled) {
            ReleaseFrames();
            SetPanel(2, "Open Scan Frames Canceled: ");
            Timer1->start();
            return Status::Ok();
        }
    }

    SetPanel(1, QString("Total Scan Frames Loaded: %1").arg(count));
    m_progress->SetProgress("Loading Scan Frames", "Loading Scan Frame 100% Completed", 100);
    m_sleeper.Sleep(kProgressPauseMs);
    m_progress->close();

    CurrentFrame = RoundHalfEven(LastFrameIndex * 0.5);
    FramesPerPixel = viewer::FramesPerPixel(LastFrameIndex, Image1->width());
    // The middle frame sets the frame size; a frame that cannot be decoded fails the load.
    const int middle = CurrentFrame;
    const std::string name = ToStdString(FramesFolder) + viewer::FrameFileName(middle, ".jpg");
    QImage decoded;
    const Status status = viewer::DecodeJpeg(
        Frames[static_cast<std::size_t>(middle)], name, [&decoded](int width, int height) {
            decoded = QImage(width, height, QImage::Format_RGB888);
            return RowsOf(decoded);
        });
    if (!status.ok)
        return status;
    FrameBitmap = decoded;
    ViewBitmap = QImage(FrameBitmap.size(), QImage::Format_RGB888);
    ZoomWidth = FrameBitmap.width();

    FramesLoaded = true;
    RenderZoomedFrame();
    SetPanel(0, QString("Frame Size: %1 x %2").arg(FrameBitmap.width()).arg(FrameBitmap.height()));
    ViewEnabled = true;
    // Numbered frames after a missing one are not shown; the user learns where and why.
    if (const std::string gap = viewer::FrameGapText(folder, count); !gap.empty())
        SetPanel(2, QString::fromStdString(gap));
    return Status::Ok();
}

bool TkstMainForm::DecodeFrame(int index)
{
    if (index < 0 || index >= static_cast<int>(Frames.size()))
        return false;
    DecodedFrame decoded;
    if (index == m_prefetchIndex && m_prefetch.valid()) {
        m_prefetchIndex = -1;
        decoded = m_prefetch.get();
    } else {
        DropPrefetch();
        decoded =
            DecodeFrameBytes(Frames[static_cast<std::size_t>(index)],
                             ToStdString(FramesFolder) + viewer::FrameFileName(index, ".jpg"));
    }
    if (decoded.status.ok) {
        FrameBitmap = decoded.picture;
        return true;
    }
    // Reported once, with auto-rotation stopped first so the box does not come back on every
    // tick; the last good picture stays on show.
    if (AutoRotate) {
        AutoRotate = false;
        AutoRotate1->setChecked(false);
    }
    if (!m_decodeReported[static_cast<std::size_t>(index)]) {
        m_decodeReported[static_cast<std::size_t>(index)] = true;
        m_messages.ShowMessage(decoded.status.message, MessageIcon::Error);
    }
    return false;
}

void TkstMainForm::StartPrefetch(int index)
{
    DropPrefetch();
    if (index < 0 || index >= static_cast<int>(Frames.size()))
        return;
    const viewer::FrameBytes& bytes = Frames[static_cast<std::size_t>(index)];
    std::string name = ToStdString(FramesFolder) + viewer::FrameFileName(index, ".jpg");
    try {
        m_prefetch = std::async(std::launch::async, [&bytes, name = std::move(name)] {
            DecodedFrame decoded = DecodeFrameBytes(bytes, name);
            return decoded;
        });
        m_prefetchIndex = index;
    } catch (const std::system_error&) {
        // No thread to be had: the frame is decoded when it is shown, as without a prefetch.
    }
}

void TkstMainForm::DropPrefetch()
{
    m_prefetchIndex = -1;
    if (!m_prefetch.valid())
        return;
    try {
        m_prefetch.get();
    } catch (...) {
        // A frame nobody will show; whatever went wrong with it is of no interest.
    }
}

void TkstMainForm::RenderZoomedFrame()
{
    const int width = FrameBitmap.width();
    const int height = FrameBitmap.height();
    const int zoomHeight = viewer::ZoomHeight(ZoomWidth, width, height);
    // Only a zoom larger than the frame both ways is ever shown, and then only its frame-sized
    // centre: that part alone is computed, with the values the whole zoomed frame would have.
    const bool shown = viewer::ZoomIsShown(ZoomWidth, zoomHeight, width, height);
    if (shown) {
        if (ViewBitmap.size() != FrameBitmap.size() || !ViewBitmap.isDetached())
            ViewBitmap = QImage(FrameBitmap.size(), QImage::Format_RGB888);
        QImage& source = FrameBitmap;
        viewer::ResampleZoomWindowParallel(
            RowsOf(source), ZoomWidth, zoomHeight, viewer::ViewOffset(ZoomWidth, width),
            viewer::ViewOffset(zoomHeight, height), RowsOf(ViewBitmap), kAllCores);
    }
    PresentFrame(shown);
}

void TkstMainForm::PresentFrame(bool zoomShown)
{
    Image1->SetPicture(zoomShown ? ViewBitmap : FrameBitmap);
    Image1->update();
}

void TkstMainForm::Timer1Timer()
{
    if (!FramesLoaded || !AutoRotate)
        return;
    Guarded([this] {
        CurrentFrame = viewer::NextFrame(CurrentFrame, LastFrameIndex);
        if (DecodeFrame(CurrentFrame))
            RenderZoomedFrame();
        SetPanel(1, QString("Displaying Frame %1 of %2").arg(CurrentFrame).arg(LastFrameIndex));
        // The next tick's frame decodes on a worker meanwhile, so a tick costs little more than
        // the zoom and the paint.
        if (AutoRotate)
            StartPrefetch(viewer::NextFrame(CurrentFrame, LastFrameIndex));
    });
}

void TkstMainForm::Image1MouseDown(Qt::MouseButton button, int x)
{
    if (button == Qt::LeftButton && ViewEnabled) {
        Dragging = true;
        DragStartX = x;
        DragOffset = 0;
    }
    Timer1->stop();
}

void TkstMainForm::Image1MouseMove(int x)
{
    if (!Dragging || !FramesLoaded || !ViewEnabled)
        return;
    Guarded([this, x] {
        DragOffset = viewer::DragOffset(x, DragStartX, FramesPerPixel);
        const int shown = viewer::ApplyDragOffset(CurrentFrame, DragOffset, LastFrameIndex);
        SetPanel(1, QString("Displaying Frame %1 of %2").arg(shown).arg(LastFrameIndex));
        if (DecodeFrame(shown))
            RenderZoomedFrame();
    });
}

void TkstMainForm::Image1MouseUp(Qt::MouseButton button, int /*x*/)
{
    // Only a drag that started here moves the frame: a button pressed while the view was
    // disabled (during an export) would otherwise add the previous drag's offset a second time.
    if (button == Qt::LeftButton && ViewEnabled && Dragging) {
        Dragging = false;
        CurrentFrame += DragOffset;
    } else if (button == Qt::LeftButton && ViewEnabled) {
        Dragging = false;
    }
    Timer1->start();
}

void TkstMainForm::FormMouseWheel(int delta)
{
    Timer1->stop();
    if (FramesLoaded && ViewEnabled && !FrameBitmap.isNull()) {
        Guarded([this, delta] {
            ZoomWidth = viewer::ZoomStep(ZoomWidth, delta, FrameBitmap.width());
            RenderZoomedFrame();
        });
    }
    Timer1->start();
}

void TkstMainForm::wheelEvent(QWheelEvent* event)
{
    // One zoom step per notch of a mouse wheel; the finer steps of a touchpad add up to notches.
    // Sideways scrolling does not zoom.
    const int delta = event->angleDelta().y();
    event->accept();
    if (delta == 0)
        return;
    m_wheelRemainder += delta;
    while (m_wheelRemainder >= kWheelStep) {
        m_wheelRemainder -= kWheelStep;
        FormMouseWheel(kWheelStep);
    }
    while (m_wheelRemainder <= -kWheelStep) {
        m_wheelRemainder += kWheelStep;
        FormMouseWheel(-kWheelStep);
    }
}

bool TkstMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBox1 && event->type() == QEvent::Resize) {
        Guarded([this] { FormResize(); });
        return false;
    }
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            Image1MouseDown(mouse->button(), qRound(mouse->position().x()));
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            Image1MouseMove(qRound(mouse->position().x()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            Image1MouseUp(mouse->button(), qRound(mouse->position().x()));
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TkstMainForm::AutoRotate1Click()
{
    AutoRotate = !AutoRotate;
    AutoRotate1->setChecked(AutoRotate);
}

void TkstMainForm::Harbelt1Click()
{
    if (Status opened = m_urls.Open(kMakerHomePage); !opened.ok)
        ShowSystemError(m_messages, opened.message);
}

void TkstMainForm::Documents1Click()
{
    if (m_documents != nullptr)
        m_documents->show();
}

void TkstMainForm::About1Click()
{
    if (m_about != nullptr)
        m_about->show();
}

void TkstMainForm::ExportScanFrames1Click()
{
    if (m_longJob)
        return;
    Timer1->stop();
    SetLongJob(true);
    Status status;
    viewer::ExportedFrames exported;
    RunGuarded([&] { status = ExportScanFrames(exported); },
               [&](const std::string& text) { status = Status::Fail(text); });
    Timer1->start();
    if (!status.ok) {
        CloseProgress();
        // Half an export is no export: what it wrote goes. The box says the export failed; the
        // status bar says why and what became of the frames written.
        std::string reason = status.message;
        if (const std::string removed = viewer::RemoveExportedFrames(exported); !removed.empty())
            reason += " " + removed;
        SetPanel(2, QString::fromStdString(reason));
        m_messages.ShowMessage("Scan Frames Export Failed", MessageIcon::Error);
    }
    ViewEnabled = true;
    SetLongJob(false);
}

Status TkstMainForm::ExportScanFrames(viewer::ExportedFrames& exported)
{
    if (!FramesLoaded) {
        SetPanel(2, "No Frames Loaded to Export");
        return Status::Ok();
    }
    ViewEnabled = false;
    SaveDialogSetup setup;
    setup.title = "Save Scan Frames";
    setup.types = QStringList{"JPG (*.jpg)", "GIF (*.gif)"};
    setup.initialName = "*.jpg";
    // The name is the folder to make; the type is the frames' format.
    setup.nameFollowsType = false;
    const std::optional<SaveChoice> choice = m_dialogs.ChooseSaveFile(this, setup);
    if (!choice)
        return Status::Ok();
    const std::filesystem::path folder = ToPath(choice->fileName);
    // An existing folder is left alone, without a word: the user picks another name.
    if (!viewer::CreateNewFolder(folder).ok)
        return Status::Ok();
    const bool asGif = choice->typeIndex == 1;
    exported.folder = folder;
    exported.extension = asGif ? ".gif" : ".jpg";

    m_progress->SetProgress("Exporting Scan Frames", "Exporting Scan Frame ", 0);
    m_progress->show();
    SetPanel(1, "Exporting Scan Frames...");
    // Each frame goes to a file beside its name, without a name of its own where the file system
    // allows, and the set takes its names together at the end: a program killed meanwhile leaves
    // no part of the set in the folder to be taken for the whole.
    common::FileBatch batch;
    const auto publish = [&batch, &exported](int count) {
        exported.count = count; // a failure takes back whichever of them took their names
        return batch.Commit();
    };
    for (int i = 0; i <= LastFrameIndex; ++i) {
        if (Status added = AddExportedFrame(
                batch, folder / viewer::FrameFileName(i, exported.extension), i, asGif);
            !added.ok)
            return added;
        SetPanel(1, QString("Exporting Scan Frame %1").arg(i));
        const int percent = viewer::ProgressPercent(i, LastFrameIndex);
        m_progress->SetProgress("Exporting Scan Frames",
                                QString("Exporting Scan Frame %1% Completed").arg(percent),
                                percent);
        if (m_progress->Cancelled) {
            SetPanel(2, "Export Canceled: ");
            // The frames written before the cancel stay, as one set.
            return publish(i + 1);
        }
    }
    if (Status published = publish(LastFrameIndex + 1); !published.ok)
        return published;
    SetPanel(1, QString("Total Scan Frames Exported: %1").arg(LastFrameIndex + 1));
    m_progress->SetProgress("Exporting Scan Frames", "Exportin Scan Frame 100% Completed", 100);
    m_sleeper.Sleep(kProgressPauseMs);
    m_progress->close();
    return Status::Ok();
}

Status TkstMainForm::AddExportedFrame(common::FileBatch& batch, const std::filesystem::path& file,
                                      int index, bool asGif) const
{
    const auto asText = [](const viewer::FrameBytes& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    const viewer::FrameBytes& frame = Frames[static_cast<std::size_t>(index)];
    if (!asGif)
        return batch.AddBytes(file, asText(frame));
    const std::string name = ToStdString(FramesFolder) + viewer::FrameFileName(index, ".jpg");
    viewer::Bitmap24 decoded;
    if (Status s = viewer::DecodeJpeg(frame, name, decoded); !s.ok)
        return s;
    const Result<viewer::FrameBytes> gif = viewer::EncodeGif(viewer::RowsOf(decoded));
    if (!gif.status.ok)
        return gif.status;
    return batch.AddBytes(file, asText(gif.value));
}

void TkstMainForm::SnapShotFrame1Click()
{
    if (m_longJob)
        return;
    Timer1->stop();
    SetLongJob(true);
    Status status;
    RunGuarded([&] { status = SaveSnapShot(); },
               [&](const std::string& text) { status = Status::Fail(text); });
    if (!status.ok) {
        // The box says the snapshot failed; the status bar says why.
        SetPanel(2, QString::fromStdString(status.message));
        m_messages.ShowMessage("Scan Frame Snap Shot Failed", MessageIcon::Error);
    }
    Timer1->start();
    SetLongJob(false);
}

Status TkstMainForm::SaveSnapShot()
{
    if (!FramesLoaded) {
        SetPanel(2, "No Frames Loaded");
        return Status::Ok();
    }
    const int index = CurrentFrame >= 0 && CurrentFrame <= LastFrameIndex ? CurrentFrame : 0;
    const viewer::FrameBytes& frame = Frames[static_cast<std::size_t>(index)];
    const std::string name = ToStdString(FramesFolder) + viewer::FrameFileName(index, ".jpg");
    QImage decoded;
    if (Status s = viewer::DecodeJpeg(frame, name,
                                      [&decoded](int width, int height) {
                                          decoded = QImage(width, height, QImage::Format_RGB888);
                                          return RowsOf(decoded);
                                      });
        !s.ok)
        return s;

    // The negative flashes for a moment to show which frame is taken.
    QImage negative = decoded.copy();
    viewer::InvertPixels(RowsOf(negative));
    Image1->SetPicture(negative);
    Image1->repaint();
    m_sleeper.Sleep(kNegativeFlashMs);
    Image1->SetPicture(decoded);
    Image1->repaint();

    SaveDialogSetup setup;
    setup.title = "Snap Shot Frame";
    setup.types = QStringList{"JPG (*.jpg)", "BMP (*.bmp)", "GIF (*.gif)"};
    const std::optional<SaveChoice> choice = m_dialogs.ChooseSaveFile(this, setup);
    if (!choice)
        return Status::Ok();
    const std::filesystem::path target = ToPath(choice->fileName);
    Status written;
    switch (choice->typeIndex) {
    case 1: {
        Result<viewer::FrameBytes> bmp = viewer::EncodeBmp(RowsOf(decoded));
        written = bmp.status.ok ? viewer::WriteWholeFile(target, bmp.value) : bmp.status;
        break;
    }
    case 2: {
        Result<viewer::FrameBytes> gif = viewer::EncodeGif(RowsOf(decoded));
        written = gif.status.ok ? viewer::WriteWholeFile(target, gif.value) : gif.status;
        break;
    }
    default:
        // The frame's own JPEG data, unchanged.
        written = viewer::WriteWholeFile(target, frame);
        break;
    }
    if (!written.ok)
        return written;
    SetPanel(1, "Snap Shot Scan Frame Saved");
    return Status::Ok();
}

} // namespace viewer
