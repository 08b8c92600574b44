#include "viewer/kstMainFormPM.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "common/MakerInfo.h"
#include "common/TemporaryJournal.h"
#include "common/qt/QtConvert.h"
#include "common/qt/StretchedImage.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ChildTest.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnfinishedWriter.h"
#include "tests/support/WindowFrame.h"
#include "tests/viewer/ViewerFakes.h"
#include "tests/viewer/ViewerTestPictures.h"
#include "viewer/docDocumentsFormPM.h"
#include "viewer/kstOrbitMath.h"
#include "viewer/kstResample.h"
#include "viewer/msrAboutFormPM.h"
#include "viewer/ppbProcessProgressBarFormPM.h"

using namespace common;

using namespace viewer;

namespace {

constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 48;

viewer::FrameBytes Bytes(const std::filesystem::path& path)
{
    const std::string text = ReadFileBytes(path);
    return viewer::FrameBytes(text.begin(), text.end());
}

QImage Decode(const viewer::FrameBytes& bytes)
{
    viewer::Bitmap24 decoded;
    EXPECT_TRUE(viewer::DecodeJpeg(bytes, "frame", decoded).ok);
    QImage image(decoded.width, decoded.height, QImage::Format_RGB888);
    for (int y = 0; y < decoded.height; ++y)
        std::memcpy(image.scanLine(y), decoded.pixels.data() + y * decoded.stride,
                    static_cast<std::size_t>(decoded.width) * 3);
    return image;
}

// Width and height of a GIF file, or {-1, -1} when it does not decode as one picture.
std::pair<int, int> GifSize(const std::filesystem::path& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr)
        return {-1, -1};
    std::pair<int, int> size{-1, -1};
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1)
        size = {gif->SWidth, gif->SHeight};
    DGifCloseFile(gif, &error);
    return size;
}

// Presses the progress window's Cancel once, as soon as the window comes up: the click waits in
// the event queue until the window lets events through.
class ClickCancelWhenShown : public QObject {
public:
    explicit ClickCancelWhenShown(TppbProcessProgressBarForm& progress) : m_progress(progress)
    {
        progress.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_clicked) {
            m_clicked = true;
            QTimer::singleShot(0, m_progress.Button1, &QPushButton::click);
        }
        return false;
    }

private:
    TppbProcessProgressBarForm& m_progress;
    bool m_clicked = false;
};

// The main window with its companions, driven without being shown: its picture area keeps the
// design size (Image1 638 pixels wide) unless a test shows it.
class MainForm : public ::testing::Test {
protected:
    MainForm()
    {
        ViewerServices services;
        services.messages = &messages;
        services.dialogs = &dialogs;
        services.sleeper = &sleeper;
        services.urls = &urls;
        form = std::make_unique<TkstMainForm>(services);
        progress = std::make_unique<TppbProcessProgressBarForm>();
        about = std::make_unique<TmsrAboutForm>(messages, urls);
        documents = std::make_unique<TdocDocumentsForm>();
        form->SetCompanionWindows(progress.get(), about.get(), documents.get());
    }

    std::filesystem::path Frames() const { return dir / "frames"; }

    // Writes frames 0..last (64 × 48) and loads them.
    void Load(int last)
    {
        std::filesystem::create_directory(Frames());
        WriteTestFrames(Frames(), 0, last, kFrameWidth, kFrameHeight);
        dialogs.folders.push_back(PathToQString(Frames()));
        form->OpenScanFrames1Click();
        ASSERT_TRUE(form->FramesLoaded) << ::testing::PrintToString(messages.Texts());
    }

    TempDir dir;
    RecordingMessageSink messages;
    FakeDialogs dialogs;
    FakeSleeper sleeper;
    FakeUrlOpener urls;
    std::unique_ptr<TkstMainForm> form;
    std::unique_ptr<TppbProcessProgressBarForm> progress;
    std::unique_ptr<TmsrAboutForm> about;
    std::unique_ptr<TdocDocumentsForm> documents;
};

TEST_F(MainForm, StartsWithTheDesignLayoutAndASixteenMillisecondTimer)
{
    EXPECT_EQ(form->windowTitle(), "Kestrune");
    EXPECT_EQ(form->Image1->geometry(), QRect(1, 1, 638, 465));
    EXPECT_EQ(form->Panel1->size(), QSize(640, 467));
    EXPECT_EQ(form->minimumSize(), QSize(320, 234));
    EXPECT_EQ(form->Timer1->interval(), 16);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->AutoRotate);
    EXPECT_TRUE(form->AutoRotate1->isChecked());
    EXPECT_FALSE(form->FramesLoaded);
    form->Timer1Timer(); // ticks without frames do nothing
    EXPECT_EQ(form->PanelText(1), "");
}

TEST_F(MainForm, LoadsUpToTheFirstGapAndStartsInTheMiddle)
{
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 0, 35, kFrameWidth, kFrameHeight);
    WriteTestFrames(Frames(), 37, 37, kFrameWidth, kFrameHeight);
    dialogs.folders.push_back(PathToQString(Frames()));
    form->OpenScanFrames1Click();

    ASSERT_TRUE(form->FramesLoaded);
    EXPECT_TRUE(form->ViewEnabled);
    EXPECT_EQ(form->Frames.size(), 36u);
    EXPECT_EQ(form->LastFrameIndex, 35);
    EXPECT_EQ(form->CurrentFrame, 18); // round(17.5), half to even
    EXPECT_EQ(form->ZoomWidth, kFrameWidth);
    EXPECT_DOUBLE_EQ(form->FramesPerPixel, 35 * 0.5 / 638);
    EXPECT_EQ(form->PanelText(0), "Frame Size: 64 x 48");
    EXPECT_EQ(form->PanelText(1), "Total Scan Frames Loaded: 36");
    EXPECT_EQ(form->Frames[35], Bytes(Frames() / "35.jpg"));
    EXPECT_EQ(form->Image1->Picture(), Decode(Bytes(Frames() / "18.jpg")));
    EXPECT_EQ(dialogs.folderTitles.at(0), "Select Scan Frames Folder");
    EXPECT_EQ(form->FramesFolder, PathToQString(Frames()) + "/");
    EXPECT_EQ(form->PanelText(2).toStdString(),
              "Frames stop at 35: " + (Frames() / "36.jpg").string() +
                  " is missing, so the 1 frame numbered after it is not loaded.");
    EXPECT_EQ(sleeper.pauses, (std::vector<int>{250, 250}));
    EXPECT_EQ(progress->windowTitle(), "Loading Scan Frames");
    EXPECT_EQ(progress->Label1->text(), "Loading Scan Frame 100% Completed");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(messages.entries.empty());

    // The next folder dialog starts where this one ended.
    form->OpenScanFrames1Click();
    EXPECT_EQ(dialogs.folderStarts.at(1), PathToQString(Frames()) + "/");
}

// Frames 0 to 49 load; what else the folder holds decides whether status panel 2 says where
// the frames stop and why. Only names as frames are written count as frames.
struct FrameGapCase {
    const char* name;
    std::vector<std::string> others; // files besides 0.jpg to 49.jpg
    const char* after;               // the panel's text after the missing frame's path
};

void PrintTo(const FrameGapCase& c, std::ostream* os)
{
    *os << c.name;
}

class MainFormFrameGap : public MainForm, public ::testing::WithParamInterface<FrameGapCase> {};

TEST_P(MainFormFrameGap, SaysWhereTheFramesStopAndWhy)
{
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 0, 49, kFrameWidth, kFrameHeight);
    for (const std::string& name : GetParam().others)
        WriteFileBytes(Frames() / name, ReadFileBytes(Frames() / "0.jpg"));
    dialogs.folders.push_back(PathToQString(Frames()));
    form->OpenScanFrames1Click();

    ASSERT_TRUE(form->FramesLoaded);
    EXPECT_EQ(form->LastFrameIndex, 49);
    EXPECT_EQ(form->PanelText(1), "Total Scan Frames Loaded: 50");
    const std::string after = GetParam().after;
    EXPECT_EQ(form->PanelText(2).toStdString(),
              after.empty() ? "" : "Frames stop at 49: " + (Frames() / "50.jpg").string() + after);
    EXPECT_TRUE(messages.entries.empty());
}

std::vector<std::string> FrameNames(int first, int last)
{
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i)
        names.push_back(std::to_string(i) + ".jpg");
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainFormFrameGap,
    ::testing::Values(
        FrameGapCase{"NothingAfterTheLastFrame", {}, ""},
        FrameGapCase{"FramesAfterAMissingOne", FrameNames(51, 99),
                     " is missing, so the 49 frames numbered after it are not loaded."},
        FrameGapCase{"OneFrameAfterAMissingOne",
                     {"60.jpg"},
                     " is missing, so the 1 frame numbered after it is not loaded."},
        FrameGapCase{"OnlyFilesNamedOtherwise",
                     {"051.jpg", "52.JPG", "+53.jpg", "54.jpg.tmp-aB3dE9", "notes.jpg", "55"},
                     ""}),
    CaseNameFrom<&FrameGapCase::name>());

TEST_F(MainForm, AFolderWithoutFrameZeroLoadsNothing)
{
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 1, 3);
    dialogs.folders.push_back(PathToQString(Frames()));
    form->OpenScanFrames1Click();
    EXPECT_FALSE(form->FramesLoaded);
    EXPECT_EQ(form->PanelText(2), "No Scan Frames Found");
    EXPECT_TRUE(sleeper.pauses.empty()); // no progress window came up
}

TEST_F(MainForm, ASingleFrameLoadsAtAHundredPercent)
{
    Load(0);
    EXPECT_EQ(form->LastFrameIndex, 0);
    EXPECT_EQ(form->CurrentFrame, 0);
    EXPECT_EQ(form->PanelText(1), "Total Scan Frames Loaded: 1");
    form->Timer1Timer();
    EXPECT_EQ(form->PanelText(1), "Displaying Frame 0 of 0");
}

TEST_F(MainForm, CancelDuringLoadingReleasesTheFrames)
{
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 0, 9);
    dialogs.folders.push_back(PathToQString(Frames()));
    // The user presses Cancel while the first frames are read; the click waits in the event
    // queue until the progress window lets events through.
    sleeper.during = [this](int pause) {
        if (pause == 0)
            QTimer::singleShot(0, progress->Button1, &QPushButton::click);
    };
    form->Timer1->stop();
    form->OpenScanFrames1Click();
    EXPECT_FALSE(form->FramesLoaded);
    EXPECT_TRUE(form->Frames.empty());
    EXPECT_EQ(form->PanelText(2), "Open Scan Frames Canceled: ");
    EXPECT_EQ(form->PanelText(1), "Loading Scan Frame 0");
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(MainForm, AMiddleFrameThatIsNoJpegFailsTheLoadAndReleasesEverything)
{
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 0, 4);
    WriteFileBytes(Frames() / "2.jpg", "not a picture");
    dialogs.folders.push_back(PathToQString(Frames()));
    form->OpenScanFrames1Click();
    EXPECT_FALSE(form->FramesLoaded);
    EXPECT_TRUE(form->Frames.empty());
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Opening Scan Frames Failed"}));
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    EXPECT_FALSE(progress->isVisible());
}

// One bad frame fails the whole folder; status panel 2 names that frame and the reason.
TEST_F(MainForm, AFrameThatFailsTheLoadIsNamedInTheStatusBar)
{
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 0, 4);
    WriteFileBytes(Frames() / "2.jpg", "not a picture");
    dialogs.folders.push_back(PathToQString(Frames()));
    form->OpenScanFrames1Click();
    EXPECT_FALSE(form->FramesLoaded);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Opening Scan Frames Failed"}));
    const std::string panel = form->PanelText(2).toStdString();
    EXPECT_NE(panel.find((Frames() / "2.jpg").string()), std::string::npos) << panel;
    EXPECT_NE(panel.find("Not a JPEG file"), std::string::npos) << panel;
}

TEST_F(MainForm, CommandsThatWouldReenterALoadAreDisabledWhileItRuns)
{
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 0, 3);
    dialogs.folders.push_back(PathToQString(Frames()));
    bool disabledDuringLoad = false;
    sleeper.during = [this, &disabledDuringLoad](int pause) {
        if (pause != 0)
            return;
        disabledDuringLoad = !form->OpenScanFrames1->isEnabled() &&
                             !form->ExportScanFrames1->isEnabled() &&
                             !form->SnapShotFrame1->isEnabled() && form->LongJobRunning();
        // A second load started now (a queued shortcut) must not run.
        form->OpenScanFrames1Click();
        form->ExportScanFrames1Click();
        form->SnapShotFrame1Click();
    };
    form->OpenScanFrames1Click();
    EXPECT_TRUE(disabledDuringLoad);
    EXPECT_EQ(dialogs.folderTitles.size(), 1u);
    EXPECT_TRUE(dialogs.saveSetups.empty());
    EXPECT_TRUE(form->FramesLoaded);
    EXPECT_EQ(form->Frames.size(), 4u);
    EXPECT_TRUE(form->OpenScanFrames1->isEnabled());
}

TEST_F(MainForm, AutoRotateWrapsFromTheLastFrameToTheFirst)
{
    Load(35);
    form->CurrentFrame = 34;
    form->Timer1Timer();
    EXPECT_EQ(form->CurrentFrame, 35);
    EXPECT_EQ(form->PanelText(1), "Displaying Frame 35 of 35");
    form->Timer1Timer();
    EXPECT_EQ(form->CurrentFrame, 0);
    EXPECT_EQ(form->PanelText(1), "Displaying Frame 0 of 35");
    EXPECT_EQ(form->Image1->Picture(), Decode(Bytes(Frames() / "0.jpg")));

    form->AutoRotate1Click();
    EXPECT_FALSE(form->AutoRotate1->isChecked());
    form->Timer1Timer();
    EXPECT_EQ(form->CurrentFrame, 0);
}

TEST_F(MainForm, AFrameThatFailsToDecodeIsReportedOnceAndStopsAutoRotation)
{
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 0, 5);
    WriteFileBytes(Frames() / "4.jpg", "broken");
    dialogs.folders.push_back(PathToQString(Frames()));
    form->OpenScanFrames1Click(); // starts on frame 2
    ASSERT_TRUE(form->FramesLoaded);
    form->Timer1Timer(); // frame 3
    const QImage lastGood = form->Image1->Picture();
    form->Timer1Timer(); // frame 4 fails
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("4.jpg"), std::string::npos);
    EXPECT_FALSE(form->AutoRotate);
    EXPECT_FALSE(form->AutoRotate1->isChecked());
    EXPECT_EQ(form->Image1->Picture(), lastGood);
    for (int i = 0; i < 5; ++i)
        form->Timer1Timer();
    // Turned on again, the rotation passes the broken frame without another box.
    form->AutoRotate1Click();
    for (int i = 0; i < 12; ++i)
        form->Timer1Timer();
    EXPECT_EQ(messages.entries.size(), 1u);
}

struct DragCase {
    int from;
    int to;
    int shown;   // frame on show during the drag
    int current; // CurrentFrame after the button is released
};
class MainFormDrag : public MainForm, public ::testing::WithParamInterface<DragCase> {};

TEST_P(MainFormDrag, TurnsByFramesPerPixelAndWrapsAtTheEnds)
{
    Load(35); // starts on frame 18; 638-pixel image: 17.5 / 638 frames per pixel
    const DragCase c = GetParam();
    form->Image1MouseDown(Qt::LeftButton, c.from);
    EXPECT_FALSE(form->Timer1->isActive());
    form->Image1MouseMove(c.to);
    EXPECT_EQ(form->PanelText(1), QString("Displaying Frame %1 of 35").arg(c.shown));
    EXPECT_EQ(form->Image1->Picture(),
              Decode(Bytes(Frames() / (std::to_string(c.shown) + ".jpg"))));
    form->Image1MouseUp(Qt::LeftButton, c.to);
    EXPECT_EQ(form->CurrentFrame, c.current);
    EXPECT_FALSE(form->Dragging);
    EXPECT_TRUE(form->Timer1->isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainFormDrag,
    ::testing::Values(DragCase{200, 300, 21, 21}, // 100 pixels: round(2.743) = 3 frames
                      DragCase{300, 200, 15, 15},
                      DragCase{0, 638, 0, 0}, // 18 + 18 reaches the last frame: frame 0 is shown
                      DragCase{638, 0, 35, 35})); // 18 - 18 reaches 0: the last frame is shown

TEST_F(MainForm, ADragWithTheViewDisabledDoesNotMoveTheFrame)
{
    Load(35);
    form->Image1MouseDown(Qt::LeftButton, 200);
    form->Image1MouseMove(300);
    form->Image1MouseUp(Qt::LeftButton, 300);
    ASSERT_EQ(form->CurrentFrame, 21);
    form->ViewEnabled = false; // as during an export
    form->Image1MouseDown(Qt::LeftButton, 200);
    form->Image1MouseMove(400);
    form->ViewEnabled = true;
    form->Image1MouseUp(Qt::LeftButton, 400);
    EXPECT_EQ(form->CurrentFrame, 21);
    // Any other button only stops and restarts the timer.
    form->Image1MouseDown(Qt::RightButton, 10);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(form->Dragging);
    form->Image1MouseUp(Qt::RightButton, 10);
    EXPECT_TRUE(form->Timer1->isActive());
}

TEST_F(MainForm, TheWheelZoomsIntoTheCentreAndBelowTheFrameWidthShowsTheFrame)
{
    Load(2); // frame 1 on show
    form->FormMouseWheel(120);
    EXPECT_EQ(form->ZoomWidth, 70); // round(64 × 1.1)
    EXPECT_TRUE(form->Timer1->isActive());
    const int zoomHeight = viewer::ZoomHeight(70, kFrameWidth, kFrameHeight);
    ASSERT_EQ(zoomHeight, 52); // 52.5 goes to the even 52
    QImage frame = Decode(Bytes(Frames() / "1.jpg"));
    QImage expected(kFrameWidth, kFrameHeight, QImage::Format_RGB888);
    viewer::ResampleZoomWindow(
        {frame.bits(), frame.width(), frame.height(), frame.bytesPerLine()}, 70, zoomHeight, 3, 2,
        {expected.bits(), expected.width(), expected.height(), expected.bytesPerLine()});
    EXPECT_EQ(form->Image1->Picture(), expected);

    form->FormMouseWheel(-120);
    form->FormMouseWheel(-120);
    EXPECT_EQ(form->ZoomWidth, 58); // 64, then round(58.18)
    EXPECT_EQ(form->Image1->Picture(), frame);
    for (int i = 0; i < 100; ++i)
        form->FormMouseWheel(120);
    EXPECT_EQ(form->ZoomWidth, 5 * kFrameWidth);
}

TEST_F(MainForm, ExportAsJpegCopiesEveryFrameByteForByte)
{
    Load(35);
    dialogs.saves.push_back(SaveChoice{PathToQString(dir / "orbit"), 0});
    form->ExportScanFrames1Click();
    ASSERT_EQ(dialogs.saveSetups.size(), 1u);
    EXPECT_EQ(dialogs.saveSetups[0].title, "Save Scan Frames");
    EXPECT_EQ(dialogs.saveSetups[0].types, (QStringList{"JPG (*.jpg)", "GIF (*.gif)"}));
    EXPECT_EQ(dialogs.saveSetups[0].initialName, "*.jpg");
    EXPECT_FALSE(dialogs.saveSetups[0].nameFollowsType);
    for (int i = 0; i <= 35; ++i)
        EXPECT_EQ(ReadFileBytes(dir / "orbit" / (std::to_string(i) + ".jpg")),
                  ReadFileBytes(Frames() / (std::to_string(i) + ".jpg")))
            << i;
    EXPECT_FALSE(std::filesystem::exists(dir / "orbit" / "36.jpg"));
    EXPECT_EQ(CountTemporaryFiles(dir / "orbit"), 0);
    EXPECT_EQ(form->PanelText(1), "Total Scan Frames Exported: 36");
    EXPECT_EQ(progress->Label1->text(), "Exportin Scan Frame 100% Completed");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(form->ViewEnabled);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(MainForm, ExportAsGifWritesDecodablePicturesOfTheFrameSize)
{
    Load(3);
    dialogs.saves.push_back(SaveChoice{PathToQString(dir / "orbit"), 1});
    form->ExportScanFrames1Click();
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(GifSize(dir / "orbit" / (std::to_string(i) + ".gif")),
                  std::make_pair(kFrameWidth, kFrameHeight))
            << i;
    EXPECT_FALSE(std::filesystem::exists(dir / "orbit" / "0.jpg"));
    EXPECT_EQ(form->PanelText(1), "Total Scan Frames Exported: 4");
}

TEST_F(MainForm, ExportIntoAnExistingFolderWritesNothingAndSaysNothing)
{
    Load(3);
    std::filesystem::create_directory(dir / "orbit");
    dialogs.saves.push_back(SaveChoice{PathToQString(dir / "orbit"), 0});
    form->ExportScanFrames1Click();
    EXPECT_TRUE(std::filesystem::is_empty(dir / "orbit"));
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(form->PanelText(1), "Total Scan Frames Loaded: 4");
    EXPECT_TRUE(form->ViewEnabled);
    EXPECT_TRUE(form->Timer1->isActive());
}

TEST_F(MainForm, CancelDuringExportKeepsTheFramesWrittenSoFar)
{
    Load(9);
    dialogs.saves.push_back(SaveChoice{PathToQString(dir / "orbit"), 0});
    // Cancel is pressed as soon as the progress window is up; the loop sees it after frame 0.
    ClickCancelWhenShown clicker(*progress);
    form->ExportScanFrames1Click();
    EXPECT_EQ(form->PanelText(2), "Export Canceled: ");
    EXPECT_TRUE(std::filesystem::exists(dir / "orbit" / "0.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "orbit" / "1.jpg"));
    EXPECT_TRUE(form->ViewEnabled);
    EXPECT_TRUE(form->Timer1->isActive());
}

// An export onto a disc that fills up: the box says the export failed, status panel 2 says why,
// and the folder it made goes, so no part of the set is left to be taken for the whole. As JPEG
// and as GIF.
TEST_F(MainForm, AnExportThatFillsTheDiscSaysWhyAndRemovesWhatItWrote)
{
    Load(99);
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type == 0 ? "JPG" : "GIF");
        const std::filesystem::path at = dir / ("disc" + std::to_string(type));
        // Ten pages: a few frames fit, a hundred do not.
        SmallFileSystem disc(at, 40 * 1024);
        if (!disc.Mounted())
            GTEST_SKIP() << "no privilege to mount a small file system";
        messages.entries.clear();
        const std::filesystem::path target = at / "orbit";
        dialogs.saves.push_back(SaveChoice{PathToQString(target), type});
        form->ExportScanFrames1Click();

        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Scan Frames Export Failed"}));
        const std::string panel = form->PanelText(2).toStdString();
        EXPECT_EQ(panel.rfind("Cannot write " + target.string() + "/", 0), 0u) << panel;
        EXPECT_NE(panel.find(": No space left on device. The folder " + target.string() +
                             " made for them was removed."),
                  std::string::npos)
            << panel;
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_TRUE(std::filesystem::is_empty(at)) << "no frame or temporary file stays";
        EXPECT_FALSE(progress->isVisible());
        EXPECT_TRUE(form->ViewEnabled);
        EXPECT_TRUE(form->Timer1->isActive());
    }
}

// The child of the test below: names the folder it works in in this variable.
constexpr const char* kKilledExportFolder = "KESTRUNE_KILLED_EXPORT_FOLDER";
constexpr int kKilledExportFrames = 150;
constexpr int kKilledAtFrame = 120;
// The child's limit of open descriptors: the export holds half of them open for frames without
// a name, and the frames beyond take recorded temporary names.
constexpr rlim_t kKilledExportDescriptors = 128;

// Loads the frames of the folder it is given and exports them as JPEG into "orbit" there,
// recording its temporary names as the program does after its start; once frame kKilledAtFrame
// is written it kills itself with SIGKILL, from the progress window's step as the user's kill
// would come.
TEST_F(MainForm, DISABLED_KilledExportChild)
{
    const char* folder = std::getenv(kKilledExportFolder);
    ASSERT_NE(folder, nullptr);
    const std::filesystem::path at(folder);
    common::RecordTemporariesIn(at / "journal");
    rlimit descriptors{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &descriptors), 0);
    descriptors.rlim_cur = kKilledExportDescriptors;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &descriptors), 0);
    dialogs.folders.push_back(PathToQString(at / "frames"));
    form->OpenScanFrames1Click();
    ASSERT_TRUE(form->FramesLoaded);
    dialogs.saves.push_back(SaveChoice{PathToQString(at / "orbit"), 0});
    // The progress window runs the event loop after every frame.
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [this] {
        if (form->PanelText(1) == QString("Exporting Scan Frame %1").arg(kKilledAtFrame))
            std::raise(SIGKILL);
    });
    killer.start(0);
    form->ExportScanFrames1Click();
    ADD_FAILURE() << "the export ended without being killed";
}

// An export killed part way leaves no frame in its folder (which would look like a whole, shorter
// set), only temporary files, and those the next start removes.
TEST_F(MainForm, AnExportKilledPartWayLeavesNoPartOfTheSet)
{
    const std::filesystem::path at = dir.Path();
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 0, kKilledExportFrames - 1, kFrameWidth, kFrameHeight);
    std::filesystem::create_directory(at / "journal");
    ::chmod((at / "journal").c_str(), 0700);
    std::filesystem::create_directory(at / "tmp"); // the child's own test folder

    const int status = RunTestInChild(
        "MainForm.DISABLED_KilledExportChild",
        {{kKilledExportFolder, at.string()}, {"TMPDIR", (at / "tmp").string()}}, at / "child.log");
    ASSERT_TRUE(EndedBySignal(status, SIGKILL)) << ReadFileBytes(at / "child.log");

    const std::filesystem::path orbit = at / "orbit";
    const std::set<std::string> left =
        std::filesystem::exists(orbit) ? NamesIn(orbit) : std::set<std::string>{};
    EXPECT_EQ(CountFrameFiles(orbit), 0);
    for (const std::string& name : left)
        EXPECT_NE(name.find(".jpg.tmp-"), std::string::npos) << name << " is no temporary file";
    // Frames beyond the descriptors held open had recorded temporary names.
    EXPECT_GT(left.size(), 0u);

    // The next start removes them.
    EXPECT_EQ(common::RemoveTemporariesOfEndedWriters(at / "journal"), left.size());
    EXPECT_TRUE(!std::filesystem::exists(orbit) || std::filesystem::is_empty(orbit));
}

TEST_F(MainForm, ExportAndSnapshotWithoutFramesOnlySaySo)
{
    form->ExportScanFrames1Click();
    EXPECT_EQ(form->PanelText(2), "No Frames Loaded to Export");
    form->SnapShotFrame1Click();
    EXPECT_EQ(form->PanelText(2), "No Frames Loaded");
    EXPECT_TRUE(dialogs.saveSetups.empty());
    EXPECT_TRUE(form->Timer1->isActive());
}

struct SnapCase {
    int typeIndex;
    const char* name;
};
class MainFormSnapshot : public MainForm, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(MainFormSnapshot, FlashesTheNegativeAndSavesTheFrameInTheChosenFormat)
{
    Load(4); // frame 2 on show
    const SnapCase c = GetParam();
    const std::filesystem::path target = dir / c.name;
    dialogs.saves.push_back(SaveChoice{PathToQString(target), c.typeIndex});
    QImage shownDuringPause;
    sleeper.during = [this, &shownDuringPause](int) { shownDuringPause = form->Image1->Picture(); };
    form->SnapShotFrame1Click();

    const QImage frame = Decode(Bytes(Frames() / "2.jpg"));
    QImage negative = frame;
    negative.invertPixels();
    EXPECT_EQ(sleeper.pauses.back(), 1000);
    EXPECT_EQ(shownDuringPause, negative);
    EXPECT_EQ(form->Image1->Picture(), frame);
    EXPECT_EQ(form->PanelText(1), "Snap Shot Scan Frame Saved");
    EXPECT_TRUE(form->Timer1->isActive());
    ASSERT_EQ(dialogs.saveSetups.size(), 1u);
    EXPECT_EQ(dialogs.saveSetups[0].title, "Snap Shot Frame");
    EXPECT_EQ(dialogs.saveSetups[0].types,
              (QStringList{"JPG (*.jpg)", "BMP (*.bmp)", "GIF (*.gif)"}));
    EXPECT_TRUE(dialogs.saveSetups[0].nameFollowsType);

    switch (c.typeIndex) {
    case 0:
        EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(Frames() / "2.jpg"));
        break;
    case 1: {
        QImage bmp(PathToQString(target), "BMP");
        ASSERT_FALSE(bmp.isNull());
        EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB888), frame);
        break;
    }
    default:
        EXPECT_EQ(GifSize(target), std::make_pair(kFrameWidth, kFrameHeight));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MainFormSnapshot,
                         ::testing::Values(SnapCase{0, "shot.jpg"}, SnapCase{1, "shot.bmp"},
                                           SnapCase{2, "shot.gif"}),
                         CaseNameFrom<&SnapCase::name>());

// A snapshot onto a disc that has turned read-only or is full: the box says the snapshot
// failed, status panel 2 names the file and the cause, and nothing is left under the name. In
// each of the three formats.
struct SnapFailureCase {
    const char* name;
    bool full; // else read-only
    int typeIndex;
    const char* cause;
};

void PrintTo(const SnapFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class MainFormSnapshotFailure : public MainForm,
                                public ::testing::WithParamInterface<SnapFailureCase> {};

TEST_P(MainFormSnapshotFailure, SaysWhyInTheStatusBar)
{
    const SnapFailureCase& c = GetParam();
    Load(4);
    const std::filesystem::path at = dir / "disc";
    SmallFileSystem disc(at, 40 * 1024);
    if (!disc.Mounted())
        GTEST_SKIP() << "no privilege to mount a small file system";
    if (c.full) {
        disc.FillUp();
    } else {
        ASSERT_TRUE(disc.MakeReadOnly());
    }
    const char* const extensions[] = {".jpg", ".bmp", ".gif"};
    const std::filesystem::path target = at / (std::string("shot") + extensions[c.typeIndex]);
    dialogs.saves.push_back(SaveChoice{PathToQString(target), c.typeIndex});
    form->SnapShotFrame1->trigger();

    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Scan Frame Snap Shot Failed"}));
    EXPECT_EQ(messages.entries.at(0).icon, MessageIcon::Error);
    const std::string panel = form->PanelText(2).toStdString();
    EXPECT_EQ(panel.rfind("Cannot ", 0), 0u) << panel;
    EXPECT_NE(panel.find(target.string() + ": " + c.cause + "."), std::string::npos) << panel;
    EXPECT_FALSE(std::filesystem::exists(target));
    // Only the filler of the full disc; no temporary file stays.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(at),
                            std::filesystem::directory_iterator{}),
              c.full ? 1 : 0);
    EXPECT_TRUE(form->Timer1->isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainFormSnapshotFailure,
    ::testing::Values(SnapFailureCase{"JpgOnAReadOnlyDisc", false, 0, "Read-only file system"},
                      SnapFailureCase{"JpgOnAFullDisc", true, 0, "No space left on device"},
                      SnapFailureCase{"BmpOnAFullDisc", true, 1, "No space left on device"},
                      SnapFailureCase{"GifOnAFullDisc", true, 2, "No space left on device"}),
    CaseNameFrom<&SnapFailureCase::name>());

// Through the real dialog: the type chosen on the empty name box stays the file's format and
// gives a name typed without extension its extension.
TEST_F(MainForm, ASnapshotNamedWithoutExtensionTakesTheChosenTypesExtension)
{
    Load(4); // frame 2 on show
    QtViewerDialogs desktop;
    dialogs.realSaveDialogs = &desktop;
    QString boxAfterTypeChoice;
    WhenFileDialogIsShown([&](QFileDialog& dialog) {
        ChooseFileType(dialog, 1); // BMP
        boxAfterTypeChoice = NameBoxText(dialog);
        TypeFileName(dialog, PathToQString(dir / "snapnoext"));
        PressFileDialogButton(dialog, QDialogButtonBox::Save);
    });
    form->SnapShotFrame1Click();

    EXPECT_EQ(boxAfterTypeChoice.toStdString(), "");
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path() != Frames())
            written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"snapnoext.bmp"});
    QImage bmp(PathToQString(dir / "snapnoext.bmp"), "BMP");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB888), Decode(Bytes(Frames() / "2.jpg")));
    EXPECT_EQ(form->PanelText(1), "Snap Shot Scan Frame Saved");
}

TEST_F(MainForm, ACancelledSnapshotSavesNothing)
{
    Load(2);
    form->SnapShotFrame1Click();
    EXPECT_EQ(form->PanelText(1), "Total Scan Frames Loaded: 3");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "frames") == false);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator{}),
              1); // only the frames folder
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(MainForm, ClosingAsksFirstAndNoKeepsTheProgramRunning)
{
    form->show();
    messages.answers = {MessageAnswer::No};
    form->Exit1Click();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, " Close Kestrune?");
    EXPECT_TRUE(messages.entries[0].question);

    messages.answers = {MessageAnswer::Yes};
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainForm, ClosingDuringALoadCancelsItAndClosesAfterwards)
{
    std::filesystem::create_directory(Frames());
    WriteTestFrames(Frames(), 0, 9);
    dialogs.folders.push_back(PathToQString(Frames()));
    form->show();
    messages.answers = {MessageAnswer::Yes};
    sleeper.during = [this](int pause) {
        if (pause == 0)
            QTimer::singleShot(0, form.get(), [this] { form->close(); });
    };
    form->OpenScanFrames1Click();
    EXPECT_TRUE(form->Frames.empty()); // cancelled and released before the window went
    EXPECT_TRUE(form->isVisible());    // closes once the handler has returned
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainForm, TheMakersPageThatWillNotOpenIsReportedInAPlainBox)
{
    form->Harbelt1Click();
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], kMakerHomePage);
    EXPECT_TRUE(messages.entries.empty());
    urls.fail = true;
    form->Harbelt1Click();
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::None);
}

TEST_F(MainForm, InfoMenuShowsTheAboutAndDocumentsWindows)
{
    form->About1Click();
    form->Documents1Click();
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(documents->isVisible());
}

// The main window has every button; the progress window, which its job or Cancel closes, has
// none; the Documents window offers the window menu and the close box; the About window has no
// frame.
TEST_F(MainForm, EachWindowHasTheTitleBarOfItsKind)
{
    const struct {
        const char* window;
        QWidget* widget;
        WindowFrame frame;
    } cases[] = {
        {"Main", form.get(), frames::kMainWindow},
        {"Progress", progress.get(), frames::kCaptionOnly},
        {"About", about.get(), frames::kBorderlessOnTop},
        {"Documents", documents.get(), frames::kFixedWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // Shown, as the About window takes its size as it is shown.
        EXPECT_EQ(Describe(FrameAsShown(*c.widget, true)), Describe(c.frame));
    }
}

// The window on a virtual screen, grabbed like a screenshot: the frame fills the picture area.
TEST_F(MainForm, ScreenshotShowsTheFrameInThePictureArea)
{
    std::filesystem::create_directory(Frames());
    // One flat-coloured frame, so every pixel of the stretched picture has that colour.
    viewer::Bitmap24 flat = viewer::MakeBitmap24(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t* p = flat.pixels.data() + y * flat.stride + x * 3;
            p[0] = 200;
            p[1] = 60;
            p[2] = 30;
        }
    const Result<viewer::FrameBytes> jpeg = viewer::EncodeJpeg(viewer::RowsOf(flat), 95);
    WriteFileBytes(Frames() / "0.jpg", std::string(jpeg.value.begin(), jpeg.value.end()));
    dialogs.folders.push_back(PathToQString(Frames()));
    form->show();
    form->OpenScanFrames1Click();
    ASSERT_TRUE(form->FramesLoaded);
    QApplication::processEvents();

    const QImage shot = form->grab().toImage();
    const QPoint centre = form->Image1->mapTo(form.get(), form->Image1->rect().center());
    const QPoint outside = form->Panel1->mapTo(form.get(), QPoint(-5, -5));
    const QColor inside = shot.pixelColor(centre);
    const QColor around = shot.pixelColor(outside);
    const std::string saved = (dir / "screenshot.png").string();
    // A flat JPEG decodes within a step or two of its colour.
    constexpr int kTolerance = 3;
    const bool frameShown = std::abs(inside.red() - 200) <= kTolerance &&
                            std::abs(inside.green() - 60) <= kTolerance &&
                            std::abs(inside.blue() - 30) <= kTolerance;
    if (!frameShown)
        shot.save(QString::fromStdString(saved));
    EXPECT_TRUE(frameShown) << "centre pixel " << inside.name().toStdString() << "; see " << saved;
    EXPECT_EQ(around, QColor(171, 171, 171)); // the workspace around the panel
    EXPECT_EQ(form->PanelText(0), "Frame Size: 320 x 240");
    if (const char* keep = std::getenv("KESTRUNE_SCREENSHOT"))
        shot.save(keep);
}

} // namespace
