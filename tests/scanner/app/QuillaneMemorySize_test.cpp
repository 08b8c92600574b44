// The Process Settings window's Memory Size in Quillane's real main window, with the real video
// layer filming the simulated turntable: the slider reaches from 256 MB to what the machine can
// give a buffer, the file's size is taken into that range and written back so, and Initialize
// counts the frames for the size the slider shows.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/MessageSink.h"
#include "common/qt/StretchedImage.h"
#include "scanner/app/msrVideoGrabber.h"
#include "scanner/app/msrVideoSources.h"
#include "scanner/rigsim/SimulatedCamera.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/KeyPress.h"
#include "tests/support/NamedChild.h"
#include "tests/support/TempDir.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

// The harness's machine has 8 GB: the slider reaches 6144 MB.
constexpr int kLargestBufferMB = 6144;

class QuillaneMemorySize : public ::testing::Test {
protected:
    void TearDown() override { h.windows.reset(); }

    // "settings/ps" as the program ships it, but for `pcControl`, frames buffered in memory,
    // `memoryMB` on line 4 and `steps` frames a turn; then the windows, shown.
    void Start(bool pcControl, int memoryMB, int steps)
    {
        WriteFileBytes(SettingsFile(), std::string(pcControl ? "TRUE" : "FALSE") +
                                           "\r\nFALSE\r\nFALSE\r\n" + std::to_string(memoryMB) +
                                           "\r\n" + std::to_string(steps) + "\r\n-1\r\n1\r\n1\r\n");
        h.board.FindDevices();
        h.Create();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        QApplication::processEvents();
        h.messages.entries.clear();
    }

    std::filesystem::path SettingsFile() const { return h.temp / "root/settings/ps"; }

    // Scan > Settings > Process.
    QWidget& OpenProcessSettings()
    {
        Child<QAction>(*h.form, "Process1")->trigger();
        QWidget& window = *h.windows->Windows().processSettings;
        EXPECT_TRUE(window.isVisible());
        return window;
    }
    QSlider& MemorySlider() { return *Child<QSlider>(OpenProcessSettings(), "TrackBar1"); }
    QString MemoryLabel() { return Child<QLabel>(OpenProcessSettings(), "Label1")->text(); }

    // The camera on and its first picture shown.
    void VideoOn()
    {
        Child<QAction>(*h.form, "VideoOn1")->trigger();
        ASSERT_TRUE(WaitFor([this] {
            return !Child<common::StretchedImage>(*h.form, "Image1")->Picture().isNull();
        }));
    }

    // Scan > Initialize; the boxes it showed.
    std::vector<std::string> Initialize(std::vector<MessageAnswer> answers)
    {
        h.messages.entries.clear();
        h.messages.answers.assign(answers.begin(), answers.end());
        Child<QAction>(*h.form, "Initialize1")->trigger();
        return h.messages.Texts();
    }

    // The slider dragged to `position` with the mouse.
    static void Drag(QSlider& slider, int position)
    {
        slider.setSliderDown(true);
        slider.setSliderPosition(position);
        slider.setSliderDown(false);
    }

    static std::string Approx(int frames)
    {
        return "Current Memory Allocation Setting will Allow for Approx.: " +
               std::to_string(frames) + " Frames to be Captured. Proceed?";
    }

    ScannerHarness h;
    SimulatedCamera source1{PoseOfBoard(h.board)};
    SimulatedCamera source2{PoseOfBoard(h.board)};
    VideoGrabber camera1{source1, PictureAdjuster(), VideoGrabberParts{true, nullptr}};
    VideoGrabber camera2{source2, PictureAdjuster()};
};

struct FileSizeCase {
    const char* name;
    int inFile;
    int shown;  // MB on the slider, and on line 4 once the window closed
    int frames; // of 640 x 480 (900 KB each as a bitmap): RoundHalfUp(shown x 1024 x 0.9) div 900
};

class QuillaneMemorySizeFromFile : public QuillaneMemorySize,
                                   public ::testing::WithParamInterface<FileSizeCase> {};

// A session turned by hand: Initialize asks whether the frames the buffer holds will do.
TEST_P(QuillaneMemorySizeFromFile, InitializeCountsTheSizeTheSliderShows)
{
    const FileSizeCase c = GetParam();
    Start(false, c.inFile, 800);
    EXPECT_EQ(MemorySlider().minimum(), 256);
    EXPECT_EQ(MemorySlider().maximum(), kLargestBufferMB);
    EXPECT_EQ(MemorySlider().value(), c.shown);
    EXPECT_EQ(MemoryLabel().toStdString(), std::to_string(c.shown) + " MB");

    ASSERT_NO_FATAL_FAILURE(VideoOn());
    EXPECT_EQ(Initialize({MessageAnswer::No}), std::vector<std::string>{Approx(c.frames)});
    EXPECT_FALSE(h.form->State().session.SessionInitialized);

    Child<QPushButton>(OpenProcessSettings(), "Button1")->click(); // OK
    EXPECT_EQ(ReadFileBytes(SettingsFile()), "FALSE\r\nFALSE\r\nFALSE\r\n" +
                                                 std::to_string(c.shown) +
                                                 "\r\n800\r\n-1\r\n1\r\n1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, QuillaneMemorySizeFromFile,
                         ::testing::Values(FileSizeCase{"AsTheFileHasIt", 1024, 1024, 1048},
                                           FileSizeCase{"UpToTheSmallest", 100, 256, 262},
                                           FileSizeCase{"DownToWhatTheMachineGives", 99999,
                                                        kLargestBufferMB, 6291}),
                         CaseNameFrom<&FileSizeCase::name>());

// The shipped 256 MB hold 262 frames of 640 x 480, too few for a turn of 800: the refusal asks
// for more memory, and the slider gives it.
TEST_F(QuillaneMemorySize, TheSliderGivesAPcControlledTurnTheMemoryItNeeds)
{
    Start(true, 256, 800);
    ASSERT_NO_FATAL_FAILURE(VideoOn());
    EXPECT_EQ(Initialize({}), std::vector<std::string>{"Initialization Failed. Insufficiant Memory "
                                                       "Allocated. Current Setting Allows for "
                                                       "Only 262 Frames. "});
    ASSERT_FALSE(h.form->State().session.SessionInitialized);

    // The keys reach both ends of the range, and the label follows.
    QSlider& slider = MemorySlider();
    PressKey(slider, Qt::Key_End);
    EXPECT_EQ(slider.value(), kLargestBufferMB);
    EXPECT_EQ(MemoryLabel().toStdString(), "6144 MB");
    PressKey(slider, Qt::Key_Home);
    EXPECT_EQ(slider.value(), 256);

    // 1024 MB hold 1048 frames.
    Drag(slider, 1024);
    EXPECT_EQ(MemoryLabel().toStdString(), "1024 MB");
    const std::vector<std::string> boxes = Initialize({});
    ASSERT_TRUE(h.form->State().session.SessionInitialized) << ::testing::PrintToString(boxes);
    EXPECT_EQ(h.form->State().session.FrameCapacity, 1048);
    EXPECT_EQ(boxes, std::vector<std::string>{"Object Geometry Scan Session Initialization "
                                              "Completed"});
    Child<QAction>(*h.form, "Cancel1")->trigger();
    EXPECT_FALSE(h.form->State().session.SessionInitialized);
}

} // namespace
