// The tool windows the scanner's Video and Scan menus show and hide, closed by each road a user
// has (the program's close, Escape, the window manager's frame), on the main window made as the
// program makes it, over two fake camera components: the window's flag and its menu check follow
// the close, the next menu click shows the window again, and a closed Video Enhancements window
// has no histogram drawn for it.
#include <tuple>

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "scanner/acquisition/msrScannerCore.h"
#include "scanner/acquisition/windows/msrVideoEnhancementsFormPM.h"
#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/CloseRoads.h"
#include "tests/support/NamedChild.h"

using namespace scanner;

namespace {

struct ToolWindowCase {
    const char* name;
    const char* menuItem; // shows and hides the window
    bool menuChecks;      // the item's check mark says whether the window shows
    QWidget* ScannerWindows::*window;
    bool (*shown)(TmsrMainForm& form); // the window's flag
};

const ToolWindowCase kToolWindows[] = {
    {"Capture Panel", "ShowVideoCapturePanel1", true, &ScannerWindows::videoCapturePanel,
     [](TmsrMainForm& form) { return form.State().video.CapturePanelShown; }},
    {"Player Panel", "ShowVideoPlayerPanel1", true, &ScannerWindows::videoPlayerPanel,
     [](TmsrMainForm& form) { return form.State().video.PlayerPanelShown; }},
    {"Scan Session Panel", "ShowScanSessionPanel1", true, &ScannerWindows::scanSessionPanel,
     [](TmsrMainForm& form) { return form.Core().Video()->Commands().SessionPanelShown(); }},
    {"Enhancements", "Enhancements1", false, &ScannerWindows::videoEnhancements,
     [](TmsrMainForm& form) { return form.State().video.EnhancementsShown; }},
};

// The main window and its windows with camera 1 running (the Enhancements window needs it).
class ToolWindowCloses : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera1.width = 80;
        camera1.height = 60;
        camera2.device = 1;
        h.Create();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        QApplication::processEvents();
        Child<QAction>(*h.form, "VideoOn1")->trigger();
        ASSERT_TRUE(h.form->State().video.LiveVideoOn);
        h.messages.entries.clear();
    }

    void TearDown() override
    {
        // Nothing went wrong on the way that a box would have said.
        EXPECT_TRUE(h.messages.entries.empty());
    }

    QWidget* Window(const ToolWindowCase& c) { return h.windows->Windows().*c.window; }

    // The components outlive the windows.
    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    ScannerHarness h;
};

class ToolWindowCloseRoad
    : public ToolWindowCloses,
      public ::testing::WithParamInterface<std::tuple<ToolWindowCase, CloseRoad>> {};

TEST_P(ToolWindowCloseRoad, TheFlagAndMenuCheckFollowAndTheNextClickShowsItAgain)
{
    const auto& [c, road] = GetParam();
    TmsrMainForm& form = *h.form;
    QAction* item = Child<QAction>(form, c.menuItem);
    QWidget* window = Window(c);
    if (!c.shown(form))
        item->trigger(); // starting the camera showed the capture panel already
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(c.shown(form));

    CloseBy(*window, road);
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(c.shown(form));
    EXPECT_EQ(item->isChecked(), false) << "the menu's check";

    item->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(c.shown(form));
    EXPECT_EQ(item->isChecked(), c.menuChecks) << "the menu's check";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolWindowCloseRoad,
    ::testing::Combine(::testing::ValuesIn(kToolWindows),
                       ::testing::Values(CloseRoad::Program, CloseRoad::Escape, CloseRoad::Frame)),
    [](const ::testing::TestParamInfo<std::tuple<ToolWindowCase, CloseRoad>>& table) {
        return CaseName(std::get<0>(table.param).name) + "_" +
               CloseRoadName(std::get<1>(table.param));
    });

class EnhancementsCloseRoad : public ToolWindowCloses,
                              public ::testing::WithParamInterface<CloseRoad> {};

// While the window shows, each frame redraws its histogram; once it is closed, however, frames
// no longer reach it: its picture is gone and stays gone, and no frame is copied for it.
TEST_P(EnhancementsCloseRoad, FramesAfterTheCloseDrawNoHistogram)
{
    TmsrVideoEnhancementsForm& window = *h.windows->Windows().video.enhancements;
    Child<QAction>(*h.form, "Enhancements1")->trigger();
    ASSERT_TRUE(window.isVisible());
    FrameBitmap first = MakeFrame(80, 60);
    for (uint8_t& byte : first.pixels)
        byte = 200;
    camera1.events->FrameCaptureCompleted(first, true, 1);
    ASSERT_FALSE(window.HistogramImage().Empty());

    CloseBy(window, GetParam());
    QApplication::processEvents();
    const FrameBitmap second = MakeFrame(80, 60); // black: another histogram and another copy
    camera1.events->FrameCaptureCompleted(second, true, 2);
    EXPECT_TRUE(window.HistogramImage().Empty());
    EXPECT_EQ(h.form->Core().Frames().EnhancedFrame1.pixels, first.pixels);
}

INSTANTIATE_TEST_SUITE_P(Table, EnhancementsCloseRoad,
                         ::testing::Values(CloseRoad::Program, CloseRoad::Escape, CloseRoad::Frame),
                         CloseRoadCaseName);

} // namespace
