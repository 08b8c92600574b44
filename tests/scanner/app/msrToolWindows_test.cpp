// The windows the scanner's main window opens, made as the program makes them: titles the window
// manager can show whole, and captions that fit their controls.
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/NamedChild.h"

using namespace scanner;

namespace {

struct WindowCase {
    const char* title;
    QWidget* ScannerWindows::*window;
};

const WindowCase kWindows[] = {
    {"Device Interface Settings", &ScannerWindows::deviceSettings},
    {"Process Settings", &ScannerWindows::processSettings},
    {"Scan Compile Settings", &ScannerWindows::compilerSettings},
    {"Set Area Of Interest", &ScannerWindows::clippingAreaSet},
    {"Set Video Device", &ScannerWindows::setDevice},
    {"Set Video Devices", &ScannerWindows::setDevices},
    {"Video Transcoding", &ScannerWindows::transcodeVideo},
    {"Video Player Panel", &ScannerWindows::videoPlayerPanel},
    {"Video Enhancements", &ScannerWindows::videoEnhancements},
    {"Video Capture Panel", &ScannerWindows::videoCapturePanel},
    {"Scan Session Panel", &ScannerWindows::scanSessionPanel},
};

// What a title bar needs besides the text: openbox centres the title over the whole bar, so the
// three buttons it may add (about 18 pixels each) and the frame take their room on both sides.
constexpr int kTitleBarItems = 2 * (3 * 18 + 6);

int TitleTextWidth(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title);
}

class ToolWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { h.Start(); }
    ScannerHarness h;
};

TEST_F(ToolWindowsTest, EachWindowIsWideEnoughForItsTitle)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.title);
        QWidget* window = h.windows->Windows().*c.window;
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        const int needed = TitleTextWidth(window->windowTitle()) + kTitleBarItems;
        EXPECT_GE(window->minimumWidth(), needed);
        EXPECT_GE(window->width(), needed);
        // Still fixed in size, and every control still inside the window.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        for (const QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isWindow())
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_GE(control->x(), 0);
            EXPECT_LE(control->x() + control->width(), window->width());
        }
        window->hide();
    }
}

struct CaptionCase {
    QWidget* ScannerWindows::*window;
    const char* control;
    const char* caption;
};

const CaptionCase kCaptions[] = {
    {&ScannerWindows::processSettings, "RadioButton5", "Contour"},
    {&ScannerWindows::processSettings, "RadioButton7", "Geometry"},
    {&ScannerWindows::processSettings, "RadioButton8", "Texture"},
    {&ScannerWindows::scanSessionPanel, "Button6", "Compile Scan"},
    {&ScannerWindows::scanSessionPanel, "Button3", "Initialize"},
};

TEST_F(ToolWindowsTest, CaptionsFitTheirControls)
{
    for (const CaptionCase& c : kCaptions) {
        SCOPED_TRACE(c.control);
        QWidget* window = h.windows->Windows().*c.window;
        auto* control = Child<QAbstractButton>(*window, c.control);
        EXPECT_EQ(control->text(), c.caption);
        // The style's size hint is the caption with its indicator, margins and frame.
        EXPECT_GE(control->width(), control->sizeHint().width());
        const QWidget* group = control->parentWidget();
        EXPECT_LE(control->x() + control->width(), group->contentsRect().right());
        // No control of the row or column overlaps it.
        for (const QAbstractButton* other :
             group->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            if (other == control)
                continue;
            EXPECT_FALSE(other->geometry().intersects(control->geometry()))
                << other->objectName().toStdString();
        }
    }
}

} // namespace
