/*
 * Tests common::OnWindowClosed, which calls a callback when a shown window closes, for as long as
 * a context object lives. The ToolWindow fixture registers a counter on a dialog in its
 * constructor. The tests close the dialog by each CloseRoad, by accept and reject, twice in a row,
 * after a context is destroyed, and by destroying the window, counting the reports each way gives.
 */
#include "common/qt/WindowClosed.h"

#include <memory>
#include <string>

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

#include "tests/support/CloseRoads.h"

namespace {

// A dialog with a button that takes the focus, as the programs' tool windows have.
class ToolWindow : public ::testing::Test {
protected:
    ToolWindow()
    {
        auto* button = new QPushButton("OK", &window);
        // Focus on a button makes each close road start from the state a real tool window has.
        button->setFocus();
        common::OnWindowClosed(window, context, [this] { ++reports; });
    }

    void Show()
    {
        window.show();
        // Events are processed so that the show has taken effect before visibility is asserted.
        QApplication::processEvents();
        ASSERT_TRUE(window.isVisible());
    }

    QDialog window;
    QObject context;
    int reports = 0;
};

class WindowClosedRoad : public ToolWindow, public ::testing::WithParamInterface<CloseRoad> {};

// Every road reports once; showing again and closing again reports again.
TEST_P(WindowClosedRoad, IsReportedOnceForEachClose)
{
    for (int time = 1; time <= 2; ++time) {
        Show();
        CloseBy(window, GetParam());
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(reports, time);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WindowClosedRoad,
                         ::testing::Values(CloseRoad::Program, CloseRoad::Escape, CloseRoad::Frame),
                         CloseRoadCaseName);

TEST_F(ToolWindow, AcceptAndRejectAreClosesToo)
{
    Show();
    window.accept();
    Show();
    window.reject();
    EXPECT_EQ(reports, 2);
}

TEST_F(ToolWindow, ClosingAClosedWindowReportsNothing)
{
    Show();
    window.close();
    window.close();
    EXPECT_EQ(reports, 1);
}

TEST_F(ToolWindow, NothingIsReportedOnceTheContextIsGone)
{
    auto shortContext = std::make_unique<QObject>();
    int late = 0;
    // This second callback is tied to a shorter-lived context; once that context is gone, only the
    // fixture's callback counts the close.
    common::OnWindowClosed(window, *shortContext, [&late] { ++late; });
    shortContext.reset();
    Show();
    window.close();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(reports, 1);
}

TEST(WindowClosed, DestroyingAShownWindowReportsNothing)
{
    QObject context;
    int reports = 0;
    auto window = std::make_unique<QDialog>();
    common::OnWindowClosed(*window, context, [&reports] { ++reports; });
    window->show();
    // Destroying the window while it is shown is not a close, and gives no report.
    window.reset();
    EXPECT_EQ(reports, 0);
}

} // namespace
