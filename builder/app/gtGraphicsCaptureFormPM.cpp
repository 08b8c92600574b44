/*
 * Builds and drives the Graphics Capture dialog, which never reads the view itself. It only sets
 * capture fields of BuilderState (request, batch flag, format, quality, frame counter, file name);
 * the host's paint writes the pictures, and ViewPainted afterwards confirms each series frame by
 * finding its numbered file under the frames folder. A series is either previewed from its files
 * or compiled by WriteMjpegAvi into a clip, which ReadMjpegFrames loads back for play. Preview and
 * play share one QTimer, m_nextFrame and the slider; a non-empty m_frameFiles selects the preview
 * as the source. The view's repaint timer is off while frames are shown or recorded and comes back
 * on at their end or on failure.
 */
#include "builder/app/gtGraphicsCaptureFormPM.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "builder/app/BuilderHost.h"
#include "builder/commands/BuilderState.h"
#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"
#include "common/qt/WindowFlags.h"
#include "platform/video/MjpegAvi.h"

using namespace common;

namespace builder {

namespace {

// JPEG quality range of the compression spin box; the window opens at the top value.
constexpr int kMinQuality = 25;
constexpr int kMaxQuality = 100;
constexpr int kMinFrameRate = 1; // a clip needs at least one frame a second to have a clock
// The clock interval is 1000 / rate in whole milliseconds: 1 fps gives 1000 ms and 60 fps gives 16
// ms.
constexpr int kMaxFrameRate = 60;
// Width in pixels that the window keeps unless the layout's minimum is wider.
constexpr int kDesignedWidth = 263;

QSpinBox* MakeSpin(int minimum, int maximum, int value, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum); // the box puts a value beyond either end to that end
    spin->setValue(value);
    // Only the arrows change the value.
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    return spin;
}

QPushButton* MakeButton(const char* text, const char* hint, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // A null `hint` leaves the button without a tooltip.
    if (hint != nullptr)
        button->setToolTip(hint);
    return button;
}

bool EndsWithIgnoringCase(const QString& name, const QString& extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive);
}

} // namespace

// Creates every control, fixes the window's size, connects each signal to its handler and ends
// with FormCreate, which resets the capture fields of the shared state.
TgtGraphicsCaptureForm::TgtGraphicsCaptureForm(BuilderState& state, BuilderHost& host,
                                               const BuilderServices& services, QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_state(state), m_host(host),
      m_services(services)
{
    setObjectName("gtGraphicsCaptureForm");
    setWindowTitle("Graphics Capture");

    auto* formatGroup = new QGroupBox(" Process Frames As ", this);
    RadioButton1 = new QRadioButton("BMP", formatGroup);
    RadioButton2 = new QRadioButton("JPG", formatGroup);
    // BMP is the default, matching the CaptureAsBitmap = true that FormCreate writes.
    RadioButton1->setChecked(true);
    SpinEdit2 = MakeSpin(kMinQuality, kMaxQuality, kMaxQuality, formatGroup);
    SpinEdit2->setObjectName("SpinEdit2");
    auto* formatGrid = new QGridLayout(formatGroup);
    formatGrid->addWidget(RadioButton1, 0, 0);
    formatGrid->addWidget(RadioButton2, 0, 1);
    formatGrid->addWidget(new QLabel("Compression Level", formatGroup), 1, 0);
    formatGrid->addWidget(SpinEdit2, 1, 1);

    auto* singleGroup = new QGroupBox(" Single Image Capture ", this);
    singleGroup->setToolTip("Captures a Single Frame to Specified File");
    CaptureButton = MakeButton("Capture", nullptr, singleGroup);
    (new QVBoxLayout(singleGroup))->addWidget(CaptureButton);

    auto* aviGroup = new QGroupBox(" Make AVI ", this);
    SetFileNameButton =
        MakeButton("Set File Name", "Sets the File Name and Path to Save the AVI", aviGroup);
    ClearButton = MakeButton("Clear", "Clears any Previously Batch Captured Frames", aviGroup);
    StartCaptureButton = MakeButton("Start Capture", "Starts Capturing Frames for Video", aviGroup);
    StartCaptureButton->setObjectName("StartCaptureButton");
    auto* greyPanel = new QWidget(aviGroup);
    greyPanel->setStyleSheet("background: grey");
    auto* whitePanel = new QWidget(greyPanel);
    whitePanel->setStyleSheet("background: white");
    VideoArea = new QLabel(whitePanel);
    VideoArea->setObjectName("VideoArea");
    VideoArea->setFixedSize(200, 150);
    VideoArea->setScaledContents(true); // the picture is stretched to the area
    (new QVBoxLayout(whitePanel))->addWidget(VideoArea);
    (new QVBoxLayout(greyPanel))->addWidget(whitePanel);
    TrackBar1 = new QSlider(Qt::Horizontal, aviGroup);
    // Slider positions are 1-based frame numbers (frame index + 1); the range stays 1..1 until a
    // player loads frames.
    TrackBar1->setRange(1, 1);
    TrackBar1->setPageStep(1);
    PreviewButton = MakeButton(
        "Preview", "Allows Preview Viewing of Captured Frames before Recording", aviGroup);
    CompileButton = MakeButton("Compile", "Records Captured Frames to AVI", aviGroup);
    PlayButton = MakeButton("Play", "Plays Recorded AVI", aviGroup);
    // The frame rate starts at 5 fps, which gives a 200 ms player interval.
    SpinEdit1 = MakeSpin(kMinFrameRate, kMaxFrameRate, 5, aviGroup);
    SpinEdit1->setObjectName("SpinEdit1");
    auto* aviLayout = new QGridLayout(aviGroup);
    aviLayout->addWidget(SetFileNameButton, 0, 0);
    aviLayout->addWidget(ClearButton, 0, 1);
    aviLayout->addWidget(StartCaptureButton, 0, 2);
    aviLayout->addWidget(greyPanel, 1, 0, 1, 3, Qt::AlignHCenter);
    aviLayout->addWidget(TrackBar1, 2, 0, 1, 3);
    aviLayout->addWidget(PreviewButton, 3, 0);
    aviLayout->addWidget(CompileButton, 3, 1);
    aviLayout->addWidget(PlayButton, 3, 2);
    aviLayout->addWidget(new QLabel("Frame Rate", aviGroup), 4, 0);
    aviLayout->addWidget(SpinEdit1, 4, 1);

    auto* normalGroup = new QGroupBox(" Capture Normal Map ", this);
    NormalMapButton = MakeButton("Capture", nullptr, normalGroup);
    (new QVBoxLayout(normalGroup))->addWidget(NormalMapButton);

    OKButton = new QPushButton("OK", this);
    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    // This panel holds the window's own progress texts; failures go to the main window's status
    // panel 2 instead.
    m_statusPanel = new QLabel(statusBar);
    m_statusPanel->setMinimumWidth(50);
    statusBar->addWidget(m_statusPanel, 1);
    m_status = statusBar;

    auto* layout = new QVBoxLayout(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{formatGroup, singleGroup, aviGroup, normalGroup})
        layout->addWidget(w);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    layout->addWidget(statusBar);
    // The designed width, wider only when the font needs more for the texts to show whole
    // (the row of three buttons is the widest), and the height the controls ask for: the window
    // is fixed in size.
    setFixedSize(std::max(kDesignedWidth, layout->totalMinimumSize().width()),
                 layout->totalSizeHint().height());

    // A single clock drives both the series preview and the clip play-back.
    m_playerClock = new QTimer(this);
    connect(m_playerClock, &QTimer::timeout, this, [this] { PlayerTick(); });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
    connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { SpinEdit2Change(); });
    connect(CaptureButton, &QPushButton::clicked, this, [this] { CaptureImageClick(); });
    connect(StartCaptureButton, &QPushButton::clicked, this, [this] { StartCaptureClick(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearClick(); });
    connect(SetFileNameButton, &QPushButton::clicked, this, [this] { SetFileNameClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewClick(); });
    connect(CompileButton, &QPushButton::clicked, this, [this] { CompileClick(); });
    connect(PlayButton, &QPushButton::clicked, this, [this] { PlayClick(); });
    connect(NormalMapButton, &QPushButton::clicked, this, [this] { CaptureNormalMapClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { close(); });
    // Grabbing the slider pauses a running player, so that ticks don't move the frame away from
    // the user's drag.
    connect(TrackBar1, &QSlider::sliderPressed, this, [this] {
        if (m_playing && !AviPlaybackPaused)
            TogglePlayerPause();
    });
    // The slider is 1-based and ShowFrame takes a 0-based index: position 3 shows index 2.
    connect(TrackBar1, &QSlider::sliderMoved, this,
            [this](int position) { ShowFrame(position - 1); });
    FormCreate();
}

Status TgtGraphicsCaptureForm::SetPriority(int level)
{
    if (level < 1 || level > 3)
        return Status::Ok();
    // `level - 1` indexes the table, so level 2 reads priorities[1], High.
    const ProcessPriority priorities[3] = {ProcessPriority::Normal, ProcessPriority::High,
                                           ProcessPriority::RealTime};
    return m_services.desktop->SetPriority(priorities[level - 1]);
}

bool TgtGraphicsCaptureForm::HasDirectShow()
{
    return platform::VideoLayerAvailable();
}

// Clears any pending capture request, so opening the window never triggers a picture.
void TgtGraphicsCaptureForm::FormCreate()
{
    m_state.CaptureRequested = false;
    m_state.BatchCaptureOn = false;
    m_state.CaptureAsBitmap = true;
    SpinEdit2->setValue(kMaxQuality);
    SpinEdit1->setValue(5);
    // setValue emits valueChanged only when the value actually changes, so a spin box already at
    // 100 would never reach SpinEdit2Change; this line copies the quality explicitly.
    m_state.CaptureQuality = SpinEdit2->value();
}

void TgtGraphicsCaptureForm::FormClose()
{
    StopPlayer();
    // The window's video work is over. A road that closes the window holds the view's repaints
    // itself until it ends.
    RepaintTimer(true);
}

void TgtGraphicsCaptureForm::SpinEdit1Change()
{
    // Only a clip loaded for play (m_frames filled) is retimed. The new interval is 1000 / rate
    // ms, for example 25 fps gives 40 ms.
    if (m_playing && !m_frames.empty())
        m_playerClock->setInterval(1000 / SpinEdit1->value());
}

void TgtGraphicsCaptureForm::SpinEdit2Change()
{
    // The view's capture writes JPEG pictures at this quality.
    m_state.CaptureQuality = SpinEdit2->value();
}

template <class Work>
void TgtGraphicsCaptureForm::Guarded(MessageIcon icon, const char* failureText, Work&& work)
{
    RunGuarded(std::forward<Work>(work), [this, icon, failureText](const std::string& reason) {
        Failed(icon, failureText, reason);
    });
}

void TgtGraphicsCaptureForm::Failed(MessageIcon icon, const char* failureText,
                                    const std::string& reason)
{
    // The leading space matches the spacing of the other status texts.
    m_host.ShowStatus(2, ToQString(" " + reason));
    m_services.messages->ShowMessage(failureText, icon);
}

void TgtGraphicsCaptureForm::SetStatus(const QString& text)
{
    m_statusPanel->setText(text);
}

QString TgtGraphicsCaptureForm::StatusText() const
{
    return m_statusPanel->text();
}

QString TgtGraphicsCaptureForm::FramePath(int number, const char* extension) const
{
    // Frame numbers are written without padding: frame 12 with ".jpg" becomes DataRoot +
    // "frames/12.jpg".
    return ToQString(m_state.DataRoot + "frames/") + QString::number(number) + extension;
}

bool TgtGraphicsCaptureForm::FrameExists(int number, const char* extension) const
{
    // isFile means that a folder carrying a frame's name does not count as a frame.
    return QFileInfo(FramePath(number, extension)).isFile();
}

void TgtGraphicsCaptureForm::RepaintTimer(bool on)
{
    m_host.SetRepaintTimer(on);
}

// Places a single-shot request with the batch flag off; the host's next paint writes the picture.
// "Completed" therefore means only that the request was set.
void TgtGraphicsCaptureForm::CaptureImageClick()
{
    Guarded(MessageIcon::Warning, "Saving Graphics Image Failed", [this] {
        const bool bitmap = RadioButton1->isChecked();
        m_state.CaptureAsBitmap = bitmap;
        FileDialogSetup setup;
        setup.title = "Save Graphics Image";
        setup.filter = bitmap ? "Bitmap (*.bmp)" : "JPEG (*.jpg)";
        const std::optional<QString> chosen = m_services.dialogs->ChooseSaveFile(this, setup);
        if (!chosen)
            return;
        SetStatus(" Please Standby...");
        const QString extension = bitmap ? ".bmp" : ".jpg";
        // The extension is appended unless the name already ends with it in any case: "shot.JPG"
        // stays as it is, "shot" becomes "shot.jpg".
        m_state.SnapshotFileName =
            ToStdString(EndsWithIgnoringCase(*chosen, extension) ? *chosen : *chosen + extension);
        m_state.BatchCaptureOn = false;
        m_state.CaptureRequested = true;
        SetStatus(" Completed");
    });
}

void TgtGraphicsCaptureForm::StartCaptureClick()
{
    if (!m_seriesRunning) {
        Guarded(MessageIcon::Error, "Batch Capturing of Frames Failed", [this] {
            // The view must keep repainting so the host writes frames while the series runs.
            RepaintTimer(true);
            m_state.CaptureAsBitmap = RadioButton1->isChecked();
            // Both counts start at 0; ViewPainted compares them to see whether a paint has counted
            // a new frame.
            m_state.CaptureFrameCounter = 0;
            m_seriesConfirmed = 0;
            // A leftover frame 0 of an earlier series would pass for one written now.
            QFile::remove(FramePath(0, m_state.CaptureAsBitmap ? ".bmp" : ".jpg"));
            m_state.BatchCaptureOn = true;
            m_state.CaptureRequested = true;
            m_seriesRunning = true;
            StartCaptureButton->setText("Stop");
            StartCaptureButton->setStyleSheet("color: red; font-weight: bold");
        });
        return;
    }
    Guarded(MessageIcon::Error, "Batch Capturing of Frames Failed", [this] {
        // Clearing the request fields stops the host from writing; frames already on disc stay.
        m_state.CaptureRequested = false;
        m_state.BatchCaptureOn = false;
        m_seriesRunning = false;
        StartCaptureButton->setText("Start Capture");
        StartCaptureButton->setStyleSheet(QString());
        raise();
    });
}

void TgtGraphicsCaptureForm::ViewPainted()
{
    // A counter ahead of the confirmed count means a paint has counted a frame that is not yet
    // checked.
    if (!m_seriesRunning || !m_state.BatchCaptureOn ||
        m_state.CaptureFrameCounter <= m_seriesConfirmed)
        return;
    // The paint counted a frame; it stands only when its file is there. A frame the view
    // could not write keeps its number for the next repaint, so the series has no gaps.
    const char* extension = m_state.CaptureAsBitmap ? ".bmp" : ".jpg";
    // The paint has already advanced the counter, so the frame it wrote carries the number one
    // below. For example, counter 4 means file 3.
    const int32_t written = m_state.CaptureFrameCounter - 1;
    if (!FrameExists(written, extension)) {
        m_state.CaptureFrameCounter = written;
        return;
    }
    // The next number's file is removed so that a leftover from an earlier, longer series cannot
    // pass for this series' next frame. Preview and Compile stop at the first missing number, so
    // they end at this series' last frame.
    m_seriesConfirmed = m_state.CaptureFrameCounter;
    QFile::remove(FramePath(m_seriesConfirmed, extension));
    SetStatus("Graphics Frame Captured: " + QString::number(written));
}

void TgtGraphicsCaptureForm::ClearClick()
{
    // Clearing is refused while a recording reads the folder.
    if (AviRecordingRunning)
        return;
    const char* failureText = "Clearing of Batch Frame Capture Folder Failed";
    Guarded(MessageIcon::Error, failureText, [this, failureText] {
        if (m_services.messages->AskYesNo(
                "This Operation will Clear any Previously Batch Captured Frames in the "
                "Frames Folder. Proceed?") != MessageAnswer::Yes)
            return;
        // Without a frame 0 there is no series, so nothing is deleted and no status is shown.
        if (!FrameExists(0, ".bmp") && !FrameExists(0, ".jpg"))
            return;
        SetStatus("Clearing Frames");
        // Walks the numbers from 0 until one has neither a .bmp nor a .jpg, deleting both kinds
        // for each number; files after a gap in the numbering stay.
        for (int n = 0; FrameExists(n, ".bmp") || FrameExists(n, ".jpg"); ++n) {
            for (const char* extension : {".bmp", ".jpg"}) {
                std::error_code ec;
                const std::filesystem::path file = ToPath(FramePath(n, extension));
                // An exists() query that fails reports false and skips the file. A failed remove
                // reports the reason and stops, leaving the later frames in place.
                if (std::filesystem::exists(file, ec) && !std::filesystem::remove(file, ec)) {
                    Failed(MessageIcon::Error, failureText,
                           "Cannot remove " + file.string() + ": " + ec.message() + ".");
                    return;
                }
            }
            SetStatus("Cleared Frame: " + QString::number(n));
        }
        SetStatus("Frames Cleared");
    });
}

void TgtGraphicsCaptureForm::SetFileNameClick()
{
    Guarded(MessageIcon::Warning, "Setting Graphics AVI Failed", [this] {
        FileDialogSetup setup;
        setup.title = "Set Graphics AVI File Name";
        setup.filter = "Video (*.avi)";
        const std::optional<QString> chosen = m_services.dialogs->ChooseSaveFile(this, setup);
        // Only a name ending in lowercase ".avi" is taken. Any other choice returns quietly and
        // keeps an earlier registration.
        if (!chosen || !chosen->endsWith(".avi", Qt::CaseSensitive))
            return;
        SetStatus(" Set Graphics AVI File Name");
        RecordingFileName = *chosen;
        AviFileRegistered = true;
        SetStatus(" Graphics AVI File Name Registered");
    });
}

// Returns the current counter's path and then increments the counter: with `firstSample` it gives
// frame 0 and leaves the counter at 1. The extension follows the radio buttons, not
// CaptureAsBitmap.
QString TgtGraphicsCaptureForm::NextFrameFile(bool firstSample)
{
    if (firstSample)
        m_state.CaptureFrameCounter = 0;
    const QString name =
        FramePath(m_state.CaptureFrameCounter, RadioButton1->isChecked() ? ".bmp" : ".jpg");
    ++m_state.CaptureFrameCounter;
    return name;
}

void TgtGraphicsCaptureForm::StartFrames(bool recording)
{
    const bool bitmap = RadioButton1->isChecked();
    // Only frames of the format selected now count; a JPG series is not found while BMP is
    // checked.
    if (FrameExists(0, bitmap ? ".bmp" : ".jpg")) {
        RepaintTimer(false);
        if (recording)
            RecordClip();
        else
            StartPreviewFrames();
    } else {
        m_services.messages->ShowMessage(bitmap ? "No Captured BMP Frames Found"
                                                : "No Captured JPG Frames Found",
                                         MessageIcon::Warning);
    }
}

void TgtGraphicsCaptureForm::PreviewClick()
{
    RunGuarded(
        [this] {
            if (!FrameExists(0, ".bmp") && !FrameExists(0, ".jpg")) {
                m_services.messages->ShowMessage("No Captured Frames Found", MessageIcon::Warning);
                return;
            }
            // The preview replaces the player's frames, so the next Play has to load the clip
            // again rather than resume.
            AviReopenPlayer = true;
            StartFrames(false);
        },
        [this](const std::string& reason) {
            // The preview may already have turned repaints off, so a failure turns them back on.
            RepaintTimer(true);
            Failed(MessageIcon::Error, "Previewing of Captured Frames Failed", reason);
        });
}

void TgtGraphicsCaptureForm::StartPreviewFrames()
{
    StopPlayer();
    // The series ends at the first number without a file.
    m_frameFiles.clear();
    for (QString file = NextFrameFile(true); QFileInfo(file).isFile(); file = NextFrameFile(false))
        m_frameFiles.push_back(file);
    // Emptying m_frames makes m_frameFiles the source for PlayerFrameCount and ShowFrame.
    m_frames.clear();
    m_nextFrame = 0;
    m_playing = true;
    AviPlaybackPaused = false;
    // max(1, …) keeps the slider range valid when no file is found.
    TrackBar1->setRange(1, std::max(1, PlayerFrameCount()));
    SetStatus(" Preview Started");
    m_playerClock->start(1000 / SpinEdit1->value());
}

void TgtGraphicsCaptureForm::CompileClick()
{
    if (!AviFileRegistered) {
        m_services.messages->ShowMessage("Graphics AVI File Name Not Registered",
                                         MessageIcon::Warning);
        return;
    }
    RunGuarded([this] { StartFrames(true); },
               [this](const std::string& reason) {
                   // Resetting the flag lets Clear run again after a failed recording.
                   AviRecordingRunning = false;
                   RepaintTimer(true);
                   Failed(MessageIcon::Error, "Recording Video Failed", reason);
               });
}

void TgtGraphicsCaptureForm::RecordClip()
{
    StopPlayer();
    const char* extension = RadioButton1->isChecked() ? ".bmp" : ".jpg";
    platform::MjpegAviSettings settings;
    settings.frameRate = SpinEdit1->value();
    settings.quality = SpinEdit2->value();
    AviRecordingRunning = true;
    SetStatus("Recording Initialized");
    SetStatus("Recording Started");
    // Resets the counter, so the callback's NextFrameFile calls count along with the frames the
    // writer takes. The callback always returns true.
    NextFrameFile(true);
    const Result<int> written = platform::WriteMjpegAvi(
        ToPath(ToQString(m_state.DataRoot + "frames")), extension, ToPath(RecordingFileName),
        settings, [this](int frame) {
            NextFrameFile(false);
            SetStatus(" Recording Frame: " + QString::number(frame));
            m_statusPanel->repaint(); // the recording runs without the event loop
            return true;
        });
    if (written.status.ok) {
        AviRecorded = true;
        LastRecordingFileName = RecordingFileName;
        // The next Play opens the clip just made, not the one a player may still hold.
        AviReopenPlayer = true;
        SetStatus(" Recording Completed");
    } else {
        SetStatus(" Recording Failed");
        // A full disc is recognised only from this text in the failure message.
        if (written.status.message.find("No space left on device") != std::string::npos) {
            m_services.messages->ShowMessage("Disc is Full", MessageIcon::Information);
            SetStatus(" Disc is Full");
        } else {
            m_services.messages->ShowMessage(written.status.message, MessageIcon::Warning);
        }
    }
    // PlayerEndOfStream below consumes this flag and returns without touching the status,
    // AviReopenPlayer or the repaint timer.
    AviSkipEndOfStream = true;
    AviRecordingRunning = false;
    // Repaints come back on whether the recording succeeded or failed.
    RepaintTimer(true);
    // The recording's own stream ends here; that end is not the end of a played video.
    PlayerEndOfStream();
}

void TgtGraphicsCaptureForm::PlayClick()
{
    RunGuarded(
        [this] {
            if (!AviRecorded) {
                m_services.messages->ShowMessage("No Video Recorded yet.", MessageIcon::Warning);
                return;
            }
            // While the loaded clip needs no reopening, Play acts as pause/resume. After an end of
            // stream, a preview or a new recording, AviReopenPlayer is true, so the clip is read
            // again from frame 0.
            if (!AviReopenPlayer) {
                TogglePlayerPause();
                return;
            }
            // The whole clip's JPEG frames are read into memory before play starts.
            Result<std::vector<std::vector<uint8_t>>> clip =
                platform::ReadMjpegFrames(ToPath(LastRecordingFileName));
            if (!clip.status.ok) {
                Failed(MessageIcon::Error, "Playing of Video Failed", clip.status.message);
                return;
            }
            StopPlayer();
            m_frames = std::move(clip.value);
            // Clearing the preview list makes the clip frames the player's source.
            m_frameFiles.clear();
            m_nextFrame = 0;
            m_playing = true;
            RepaintTimer(false);
            TrackBar1->setRange(1, std::max(1, PlayerFrameCount()));
            SetStatus("Video Player Started");
            m_playerClock->start(1000 / SpinEdit1->value());
            PlayButton->setText("Pause");
            AviReopenPlayer = false;
            AviPlaybackPaused = false;
        },
        [this](const std::string& reason) {
            Failed(MessageIcon::Error, "Playing of Video Failed", reason);
        });
}

void TgtGraphicsCaptureForm::TogglePlayerPause()
{
    if (AviPlaybackPaused) {
        AviPlaybackPaused = false;
        // Resuming restarts the clock only while a player is loaded; start() without an argument
        // keeps the last interval.
        if (m_playing)
            m_playerClock->start();
        PlayButton->setText("Pause");
    } else {
        AviPlaybackPaused = true;
        m_playerClock->stop();
        PlayButton->setText("Play");
        SetStatus(" Player Paused");
    }
}

int TgtGraphicsCaptureForm::PlayerFrameCount() const
{
    // The preview files win when present, otherwise the clip frames are used; the count is 0 when
    // neither is loaded.
    return static_cast<int>(m_frameFiles.empty() ? m_frames.size() : m_frameFiles.size());
}

bool TgtGraphicsCaptureForm::PlayerRunning() const
{
    return m_playing && !AviPlaybackPaused;
}

void TgtGraphicsCaptureForm::ShowFrame(int index)
{
    // An index outside the loaded frames is ignored, so a slider at 1 with nothing loaded shows
    // nothing.
    if (index < 0 || index >= PlayerFrameCount())
        return;
    QImage picture;
    if (!m_frameFiles.empty()) {
        picture.load(m_frameFiles[static_cast<std::size_t>(index)]);
    } else {
        const std::vector<uint8_t>& jpeg = m_frames[static_cast<std::size_t>(index)];
        // A file or JPEG that fails to decode leaves `picture` empty.
        picture.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG");
    }
    VideoArea->setPixmap(QPixmap::fromImage(picture));
    // m_nextFrame follows the shown frame, so a slider drag moves the point where ticking resumes.
    m_nextFrame = index + 1;
    // Keeps this programmatic move from firing the slider's signals.
    const QSignalBlocker quiet(TrackBar1);
    TrackBar1->setValue(index + 1);
}

void TgtGraphicsCaptureForm::PlayerTick()
{
    if (!m_playing || AviPlaybackPaused)
        return;
    // One frame per tick; with 3 frames the ticks show indexes 0, 1 and 2, and the fourth tick
    // ends the stream.
    if (m_nextFrame >= PlayerFrameCount()) {
        StopPlayer();
        PlayerEndOfStream();
        return;
    }
    const int frame = m_nextFrame;
    ShowFrame(frame);
    // The status shows the 0-based index while the slider shows index + 1.
    SetStatus(" Frame: " + QString::number(frame));
}

void TgtGraphicsCaptureForm::StopPlayer()
{
    m_playerClock->stop();
    m_playing = false;
    // The clip stays loaded, so Play after the end resumes from the start on the next open.
    PlayButton->setText("Play");
}

void TgtGraphicsCaptureForm::PlayerEndOfStream()
{
    // The flag is consumed once, so only the end that follows a recording is skipped.
    if (AviSkipEndOfStream) {
        AviSkipEndOfStream = false;
        return;
    }
    SetStatus("End Of Video Stream");
    // A finished clip plays again from the start.
    AviReopenPlayer = true;
    RepaintTimer(true);
}

void TgtGraphicsCaptureForm::CaptureNormalMapClick()
{
    Guarded(MessageIcon::Error, " Saving Normal Map Failed", [this] {
        // Without the normal grid there is nothing for the host to save.
        if (!m_state.store.NormalGridAllocated) {
            m_services.messages->ShowMessage(" Model Not Available To Extract Normal Map From",
                                             MessageIcon::Warning);
            return;
        }
        FileDialogSetup setup;
        setup.title = "Save Normal Map";
        setup.filter = "Normal Map Image (*.bmp)";
        const std::optional<QString> chosen = m_services.dialogs->ChooseSaveFile(this, setup);
        // Only a name ending in lowercase ".bmp" is saved; any other choice returns quietly.
        if (!chosen || !chosen->endsWith(".bmp", Qt::CaseSensitive))
            return;
        if (const Status saved = m_host.SaveNormalMap(*chosen); saved.ok)
            SetStatus(" Normal Map Saved");
        else
            Failed(MessageIcon::Error, " Saving Normal Map Failed", saved.message);
    });
}

void TgtGraphicsCaptureForm::closeEvent(QCloseEvent* event)
{
    // Every way of closing (OK, Escape through reject, the title bar) passes here, so the player
    // stops and repaints resume.
    FormClose();
    QWidget::closeEvent(event);
}

void TgtGraphicsCaptureForm::reject()
{
    // QDialog::reject would only hide the window without a close event; calling close() makes
    // Escape run closeEvent and FormClose.
    close();
}

} // namespace builder
