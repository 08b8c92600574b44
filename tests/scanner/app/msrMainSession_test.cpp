// The scanner's main window running a scan session over a fake camera on the offscreen platform:
// the desktop's screen saver is held off while the session stores frames, and let go by every
// road that ends the capture; a good Initialize takes back the refusals it answers; closing the
// window during a compile ends the compile.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/acquisition/session/msrScanSession.h"
#include "scanner/acquisition/windows/clsCompilerSettingsFormPM.h"
#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/NamedChild.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

class MainSessionTest : public ::testing::Test {
public:
    void SetUp() override
    {
        camera1.width = 80;
        camera1.height = 60;
        // What runs while a long loop lets the window system run (the user's clicks).
        h.services.pumpEvents = [this] {
            if (duringPump)
                duringPump();
        };
        h.Create();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        QCoreApplication::processEvents();
        h.messages.entries.clear();
    }

    TmsrMainForm& Form() { return *h.form; }
    ScannerState& State() { return h.form->State(); }

    // Camera 1 delivers a frame, as its capture thread would.
    void DeliverFrame()
    {
        ASSERT_NE(camera1.events, nullptr);
        camera1.events->FrameCaptureCompleted(MakeFrame(80, 60), true, ++frameNumber);
    }

    // A free-running session on disc (no turntable).
    void ChooseFreeRunningSession()
    {
        ProcessSettings& process = h.Settings().process;
        process.PcControl = false;
        process.BufferOnDisc = true;
        process.FrameFormat = kUncompressedFrames;
        process.ScanKind = kGeometryScan;
    }

    void VideoOn()
    {
        Child<QAction>(Form(), "VideoOn1")->trigger();
        ASSERT_TRUE(State().video.LiveVideoOn);
        DeliverFrame();
    }

    // Live video, a free-running session on disc: Initialize from the Scan menu.
    void Initialize()
    {
        ChooseFreeRunningSession();
        ASSERT_NO_FATAL_FAILURE(VideoOn());
        Child<QAction>(Form(), "Initialize1")->trigger();
        ASSERT_TRUE(State().session.SessionInitialized)
            << ::testing::PrintToString(h.messages.Texts());
        h.messages.entries.clear();
    }

    // Start from the Scan menu, and two frames stored.
    void StartAndStore()
    {
        Child<QAction>(Form(), "StartScan1")->trigger();
        ASSERT_TRUE(State().session.Capturing) << ::testing::PrintToString(h.messages.Texts());
        DeliverFrame();
        DeliverFrame();
        ASSERT_EQ(State().session.FrameCounter, 2);
    }

    std::string Panel(int panel) { return Form().PanelText(panel).toStdString(); }

    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    ScannerHarness h;
    int64_t frameNumber = 0;
    std::function<void()> duringPump;
};

class ScreenSaverHold : public MainSessionTest {};

// How a capture ends, and what the window shows of it having ended.
struct EndRoad {
    const char* name;
    std::vector<MessageAnswer> answers;
    std::function<void(TmsrMainForm&)> end;
    std::function<bool(ScannerHarness&)> ended;
};

class ScreenSaverHoldEnds : public ScreenSaverHold,
                            public ::testing::WithParamInterface<EndRoad> {};

TEST_P(ScreenSaverHoldEnds, IsTakenAtStartAndReleasedWhenTheCaptureEnds)
{
    ASSERT_NO_FATAL_FAILURE(Initialize());
    EXPECT_TRUE(h.screenSaver.calls.empty()); // an initialized session stores nothing yet
    ASSERT_NO_FATAL_FAILURE(StartAndStore());
    ASSERT_EQ(h.screenSaver.calls.size(), 1u);
    EXPECT_EQ(h.screenSaver.calls[0].rfind("hold ", 0), 0u);
    EXPECT_GT(h.screenSaver.calls[0].size(), std::string("hold ").size()); // with a reason
    EXPECT_TRUE(h.screenSaver.held);

    const EndRoad& road = GetParam();
    h.messages.answers.assign(road.answers.begin(), road.answers.end());
    road.end(Form());
    ASSERT_TRUE(road.ended(h)) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_FALSE(h.screenSaver.held);
    EXPECT_EQ(h.screenSaver.calls, (std::vector<std::string>{h.screenSaver.calls[0], "release"}));
}

const EndRoad kEndRoads[] = {
    {"Stop",
     {},
     [](TmsrMainForm& form) { Child<QAction>(form, "StopScan1")->trigger(); },
     [](ScannerHarness& h) { return h.form->State().session.SessionStopped; }},
    {"Cancel",
     {},
     [](TmsrMainForm& form) { Child<QAction>(form, "Cancel1")->trigger(); },
     [](ScannerHarness& h) {
         return h.form->PanelText(1).toStdString() == " Scan Session Canceled";
     }},
    // Yes to closing, No to clearing the frames.
    {"CloseTheWindow",
     {MessageAnswer::Yes, MessageAnswer::No},
     [](TmsrMainForm& form) { form.close(); },
     [](ScannerHarness& h) { return h.terminated == 1; }},
    // What a termination signal runs: no questions.
    {"TerminationRequest",
     {},
     [](TmsrMainForm& form) { form.TerminateScanner(); },
     [](ScannerHarness& h) { return h.terminated == 1; }},
};

INSTANTIATE_TEST_SUITE_P(Roads, ScreenSaverHoldEnds, ::testing::ValuesIn(kEndRoads),
                         CaseNameFrom<&EndRoad::name>());

// A desktop without a screen saver service: the session stores its frames and nobody is told.
TEST_F(ScreenSaverHold, WithoutAServiceTheSessionRunsAndSaysNothing)
{
    h.screenSaver.refuse = true;
    ASSERT_NO_FATAL_FAILURE(Initialize());
    const QString refusals = Form().PanelText(2);
    Child<QAction>(Form(), "StartScan1")->trigger();
    ASSERT_TRUE(State().session.Capturing);
    EXPECT_EQ(Form().PanelText(1).toStdString(), " Scan Session Started");
    DeliverFrame();
    DeliverFrame();
    EXPECT_EQ(State().session.FrameCounter, 2);
    EXPECT_EQ(h.screenSaver.calls, (std::vector<std::string>{"refused"}));
    EXPECT_TRUE(h.messages.entries.empty()) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(Form().PanelText(2), refusals);
}

// Start with a drive ratio the Device Interface window cannot take (typed in its box, which the
// user has not left yet): the box says Start failed, and status panel 2 says why.
TEST_F(ScreenSaverHold, AStartThatFailsSaysWhyInTheStatusBar)
{
    h.board.FindDevices();
    ProcessSettings& process = h.Settings().process;
    process.PcControl = true;
    process.UseParallelPort = false;
    process.BufferOnDisc = true;
    process.ScanResolution = 200;
    process.FrameFormat = kUncompressedFrames;
    process.ScanKind = kGeometryScan;
    Child<QAction>(Form(), "VideoOn1")->trigger();
    DeliverFrame();
    Child<QAction>(Form(), "Initialize1")->trigger();
    ASSERT_TRUE(State().session.SessionInitialized) << ::testing::PrintToString(h.messages.Texts());
    // "Direct Drive" off, then a ratio typed that the box has not checked yet.
    QWidget& device = *h.windows->Windows().deviceSettings;
    Child<QCheckBox>(device, "CheckBox1")->setChecked(false);
    auto* ratio = Child<QLineEdit>(device, "Edit1");
    ratio->setText("abc");
    ASSERT_EQ(ratio->text(), "abc");
    h.messages.entries.clear();

    Child<QAction>(Form(), "StartScan1")->trigger();

    EXPECT_FALSE(State().session.Capturing);
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{"Start Process Failed"});
    EXPECT_EQ(Form().PanelText(2).toStdString(),
              " The drive ratio \"abc\" is not a number above 0.");
}

// A second scanner on the same data root (its own folder is a link to it): while the first
// scanner's session holds the frame store, the second's Initialize refuses with a box and
// deletes nothing, and its closing does not offer the first's frames for clearing. The first's
// Cancel ends its hold, and the second may then initialize.
TEST_F(ScreenSaverHold, AFrameStoreBelongsToOneScannersSessionAtATime)
{
    ASSERT_NO_FATAL_FAILURE(Initialize());
    ASSERT_NO_FATAL_FAILURE(StartAndStore());
    const std::filesystem::path frames = h.temp / "root/frames";
    const std::string frame0 = ReadFileBytes(frames / "0");
    const std::string frame1 = ReadFileBytes(frames / "1");

    FakeComponent otherCamera{"USB Camera"};
    FakeComponent otherCamera2{"Second Camera"};
    otherCamera.width = 80;
    otherCamera.height = 60;
    auto other = std::make_unique<ScannerHarness>();
    std::filesystem::remove_all(other->temp / "root");
    std::filesystem::create_directory_symlink(h.temp / "root", other->temp / "root");
    other->Create();
    other->form->SetVideoComponents(&otherCamera, &otherCamera2);
    other->form->show();
    QCoreApplication::processEvents();
    other->messages.entries.clear();
    other->Settings().process = h.Settings().process;
    Child<QAction>(*other->form, "VideoOn1")->trigger();
    otherCamera.events->FrameCaptureCompleted(MakeFrame(80, 60), true, 1);
    Child<QAction>(*other->form, "Initialize1")->trigger();

    EXPECT_FALSE(other->form->State().session.SessionInitialized);
    EXPECT_EQ(other->messages.Texts(),
              std::vector<std::string>{
                  "Initialization Failed. Frame Store in Use by a Scan Session of Another "
                  "Scanner. Cancel That Session or Close That Scanner First"});
    EXPECT_EQ(other->form->PanelText(2).toStdString(),
              " Initialization Failed. Frame Store in Use");
    // The first session goes on into a whole store.
    DeliverFrame();
    EXPECT_EQ(State().session.FrameCounter, 3);
    EXPECT_EQ(ReadFileBytes(frames / "0"), frame0);
    EXPECT_EQ(ReadFileBytes(frames / "1"), frame1);
    EXPECT_TRUE(std::filesystem::exists(frames / "2"));

    // Its Cancel lets go: the second scanner's session takes the store over.
    Child<QAction>(Form(), "Cancel1")->trigger();
    other->messages.entries.clear();
    Child<QAction>(*other->form, "Initialize1")->trigger();
    EXPECT_TRUE(other->form->State().session.SessionInitialized)
        << ::testing::PrintToString(other->messages.Texts());
    EXPECT_FALSE(std::filesystem::exists(frames / "0")) << "the new session's store starts empty";

    // Now the first scanner closes: the store is the second's, so no clearing is offered.
    WriteFileBytes(frames / "0", frame0);
    h.messages.answers.assign({MessageAnswer::Yes});
    h.messages.entries.clear();
    Form().close();
    EXPECT_EQ(h.terminated, 1);
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{" Close Harbelt Pelmora 3D Scanner?"});
    EXPECT_EQ(ReadFileBytes(frames / "0"), frame0);
    other->windows.reset();
    other->form.reset();
}

// Initialize failing where it has no words of its own: settings it cannot use (no Process
// Settings file), frames too small to size a memory buffer by. The box stays "Initialization
// Failed", and status panel 2 says what failed, where Video On has written over what start-up
// said there.
struct InitializeFailureCase {
    const char* name;
    const char* processSettings; // "settings/ps"; nullptr: no file
    int frameWidth;
    int frameHeight;
    const char* reason;
};

void PrintTo(const InitializeFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class InitializeFailure : public ::testing::TestWithParam<InitializeFailureCase> {};

TEST_P(InitializeFailure, SaysWhatFailedInTheStatusBar)
{
    const InitializeFailureCase& c = GetParam();
    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    camera1.width = c.frameWidth;
    camera1.height = c.frameHeight;
    ScannerHarness h;
    const std::filesystem::path settings = h.temp / "root/settings/ps";
    std::filesystem::remove(settings);
    if (c.processSettings != nullptr)
        WriteFileBytes(settings, c.processSettings);
    h.Create();
    h.form->SetVideoComponents(&camera1, &camera2);
    h.form->show();
    QCoreApplication::processEvents();
    h.messages.entries.clear();

    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(h.form->State().video.LiveVideoOn);
    ASSERT_NE(camera1.events, nullptr);
    camera1.events->FrameCaptureCompleted(MakeFrame(c.frameWidth, c.frameHeight), true, 1);
    Child<QAction>(*h.form, "Initialize1")->trigger();

    EXPECT_FALSE(h.form->State().session.SessionInitialized);
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{"Initialization Failed"});
    EXPECT_EQ(h.form->PanelText(2).toStdString(), std::string(" ") + c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InitializeFailure,
    ::testing::Values(
        InitializeFailureCase{"NoProcessSettingsFile", nullptr, 80, 60,
                              "The scan resolution 0 of the Process Settings is not one of 200, "
                              "400, ... 2000."},
        // Memory buffer, clipped frames, no PC control: an 8 x 6 bitmap is 198 bytes, and a
        // clipped frame takes 1/2.5 of that.
        InitializeFailureCase{"TinyFramesInMemory",
                              "FALSE\r\nFALSE\r\nFALSE\r\n256\r\n200\r\n-1\r\n3\r\n1\r\n", 8, 6,
                              "A frame of 8 x 6 pixels takes under 1 KB in this frame format: "
                              "the memory frame buffer cannot be sized by it."}),
    CaseNameFrom<&InitializeFailureCase::name>());

// A refusal of Initialize, or of Start for want of it, and what puts it right before the next
// Initialize.
struct InitializeRefusal {
    const char* name;
    std::function<void(MainSessionTest&)> refuse;
    const char* text; // status panel 2 after the refusal
    std::function<void(MainSessionTest&)> putRight;
};

void PrintTo(const InitializeRefusal& c, std::ostream* os)
{
    *os << c.name;
}

class InitializeRefusals : public MainSessionTest,
                           public ::testing::WithParamInterface<InitializeRefusal> {};

// A good Initialize answers the refusal in status panel 2: it goes, and the scan does not carry
// it. A text shown after the refusal is not the refusal and stays.
TEST_P(InitializeRefusals, AGoodInitializeTakesTheRefusalBack)
{
    const InitializeRefusal& c = GetParam();
    ChooseFreeRunningSession();
    c.refuse(*this);
    ASSERT_EQ(Panel(2), c.text);
    h.messages.entries.clear();
    c.putRight(*this);
    Child<QAction>(Form(), "Initialize1")->trigger();
    ASSERT_TRUE(State().session.SessionInitialized) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(Panel(2), " ");

    // Once more, with another text shown after the refusal.
    Child<QAction>(Form(), "Cancel1")->trigger();
    ASSERT_FALSE(State().session.SessionInitialized);
    c.refuse(*this);
    ASSERT_EQ(Panel(2), c.text);
    Child<QAction>(Form(), "Cancel1")->trigger();
    ASSERT_EQ(Panel(2), " Nothing To Cancel");
    c.putRight(*this);
    Child<QAction>(Form(), "Initialize1")->trigger();
    ASSERT_TRUE(State().session.SessionInitialized) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(Panel(2), " Nothing To Cancel");
}

const InitializeRefusal kInitializeRefusals[] = {
    // The trial frame cannot be written: a file stands where the frames folder belongs.
    {"FramesCannotBeStored",
     [](MainSessionTest& t) {
         if (!t.h.form->State().video.LiveVideoOn) {
             ASSERT_NO_FATAL_FAILURE(t.VideoOn());
         }
         const std::filesystem::path frames = t.h.temp / "root" / "frames";
         std::filesystem::remove_all(frames);
         WriteFileBytes(frames, "not a folder");
         Child<QAction>(*t.h.form, "Initialize1")->trigger();
     },
     " Initialization Failed.",
     [](MainSessionTest& t) {
         const std::filesystem::path frames = t.h.temp / "root" / "frames";
         std::filesystem::remove(frames);
         std::filesystem::create_directories(frames);
     }},
    {"StartWithoutInitialize",
     [](MainSessionTest& t) {
         if (!t.h.form->State().video.LiveVideoOn) {
             ASSERT_NO_FATAL_FAILURE(t.VideoOn());
         }
         Child<QAction>(*t.h.form, "StartScan1")->trigger();
     },
     " Scan Session Not Initialized", [](MainSessionTest&) {}},
};

INSTANTIATE_TEST_SUITE_P(Refusals, InitializeRefusals, ::testing::ValuesIn(kInitializeRefusals),
                         CaseNameFrom<&InitializeRefusal::name>());

// The window closed while a compile runs (the close comes as the compile lets the window system
// run between frames): once confirmed, the compile ends as Cancel ends it, writes nothing and
// asks nothing more, and the scanner ends.
TEST_F(MainSessionTest, ClosingDuringACompileEndsTheCompile)
{
    ASSERT_NO_FATAL_FAILURE(Initialize());
    Child<QAction>(Form(), "StartScan1")->trigger();
    ASSERT_TRUE(State().session.Capturing);
    for (int k = 0; k < 12; ++k)
        DeliverFrame();
    Child<QAction>(Form(), "StopScan1")->trigger();
    ASSERT_TRUE(State().session.SessionStopped) << ::testing::PrintToString(h.messages.Texts());
    auto& compile =
        *static_cast<TclsCompilerSettingsForm*>(h.windows->Windows().review.compileSettings);
    compile.TrackBar3->setValue(0);
    compile.Button3->click();
    compile.TrackBar3->setValue(11);
    compile.Button4->click();
    h.messages.entries.clear();

    int closes = 0;
    duringPump = [&] {
        if (closes++ == 0)
            Form().close();
    };
    // Yes to closing, No to clearing the frames.
    h.messages.answers = {MessageAnswer::Yes, MessageAnswer::No};
    Child<QAction>(Form(), "CompileScan1")->trigger();

    EXPECT_EQ(h.terminated, 1);
    EXPECT_FALSE(State().session.Compiling);
    EXPECT_FALSE(State().session.SessionCompiled);
    EXPECT_FALSE(State().session.SessionInitialized);
    EXPECT_EQ(Panel(1), " Scan Session Canceled");
    EXPECT_FALSE(std::filesystem::exists(h.temp / "root" / "data" / "slm"));
    EXPECT_EQ(h.messages.Texts(), (std::vector<std::string>{
                                      " Close Harbelt Pelmora 3D Scanner?",
                                      "Clear Scan Session Buffer Frames on Disc Before Closing?"}));
}

} // namespace
