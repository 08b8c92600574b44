// The scanner's main window running a scan session over a fake camera on the offscreen platform:
// the desktop's screen saver is held off while the session stores frames, and let go by every
// road that ends the capture; a good Initialize takes back the refusals it answers; closing the
// window during a compile ends the compile.
#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QSlider>
#include <QString>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/acquisition/session/msrScanSession.h"
#include "scanner/acquisition/windows/clsCompilerSettingsFormPM.h"
#include "scanner/acquisition/windows/clsProcessSettingsFormPM.h"
#include "tests/scanner/acquisition/VideoFakes.h"
#include "tests/scanner/shell/ScannerHarness.h"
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
        auto* process = static_cast<TclsProcessSettingsForm*>(h.windows->Windows().processSettings);
        process->Settings.PcControl = false;
        process->Settings.BufferOnDisc = true;
        process->Settings.FrameFormat = kUncompressedFrames;
        process->Settings.ScanKind = kGeometryScan;
    }

    void VideoOn()
    {
        Child<QAction>(Form(), "VideoOn1")->trigger();
        ASSERT_TRUE(State().LiveVideoOn);
        DeliverFrame();
    }

    // Live video, a free-running session on disc: Initialize from the Scan menu.
    void Initialize()
    {
        ChooseFreeRunningSession();
        ASSERT_NO_FATAL_FAILURE(VideoOn());
        Child<QAction>(Form(), "Initialize1")->trigger();
        ASSERT_TRUE(State().SessionInitialized) << ::testing::PrintToString(h.messages.Texts());
        h.messages.entries.clear();
    }

    // Start from the Scan menu, and two frames stored.
    void StartAndStore()
    {
        Child<QAction>(Form(), "StartScan1")->trigger();
        ASSERT_TRUE(State().Capturing) << ::testing::PrintToString(h.messages.Texts());
        DeliverFrame();
        DeliverFrame();
        ASSERT_EQ(State().FrameCounter, 2);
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
     [](ScannerHarness& h) { return h.form->State().SessionStopped; }},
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
    ASSERT_TRUE(State().Capturing);
    EXPECT_EQ(Form().PanelText(1).toStdString(), " Scan Session Started");
    DeliverFrame();
    DeliverFrame();
    EXPECT_EQ(State().FrameCounter, 2);
    EXPECT_EQ(h.screenSaver.calls, (std::vector<std::string>{"refused"}));
    EXPECT_TRUE(h.messages.entries.empty()) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(Form().PanelText(2), refusals);
}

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
    ASSERT_TRUE(State().SessionInitialized) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(Panel(2), " ");

    // Once more, with another text shown after the refusal.
    Child<QAction>(Form(), "Cancel1")->trigger();
    ASSERT_FALSE(State().SessionInitialized);
    c.refuse(*this);
    ASSERT_EQ(Panel(2), c.text);
    Child<QAction>(Form(), "Cancel1")->trigger();
    ASSERT_EQ(Panel(2), " Nothing To Cancel");
    c.putRight(*this);
    Child<QAction>(Form(), "Initialize1")->trigger();
    ASSERT_TRUE(State().SessionInitialized) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(Panel(2), " Nothing To Cancel");
}

const InitializeRefusal kInitializeRefusals[] = {
    // The trial frame cannot be written: a file stands where the frames folder belongs.
    {"FramesCannotBeStored",
     [](MainSessionTest& t) {
         if (!t.h.form->State().LiveVideoOn) {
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
         if (!t.h.form->State().LiveVideoOn) {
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
    ASSERT_TRUE(State().Capturing);
    for (int k = 0; k < 12; ++k)
        DeliverFrame();
    Child<QAction>(Form(), "StopScan1")->trigger();
    ASSERT_TRUE(State().SessionStopped) << ::testing::PrintToString(h.messages.Texts());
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
    EXPECT_FALSE(State().Compiling);
    EXPECT_FALSE(State().SessionCompiled);
    EXPECT_FALSE(State().SessionInitialized);
    EXPECT_EQ(Panel(1), " Scan Session Canceled");
    EXPECT_FALSE(std::filesystem::exists(h.temp / "root" / "data" / "slm"));
    EXPECT_EQ(h.messages.Texts(), (std::vector<std::string>{
                                      " Close Harbelt Pelmora 3D Scanner?",
                                      "Clear Scan Session Buffer Frames on Disc Before Closing?"}));
}

} // namespace
