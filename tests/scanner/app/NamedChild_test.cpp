// The tests' way to a window's controls: by object name through the window's object tree, the
// nearest match first, past the windows it parents, and a clear failure when nothing or more
// than one control answers.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/NamedChild.h"

using ::testing::HasSubstr;

namespace {

// A window as the main window is built: a panel holding a view of the same name, a menu, a
// timer, and a dialog it parents whose controls are named like its own.
class NamedChildTree : public ::testing::Test {
protected:
    NamedChildTree()
    {
        window.setObjectName("Window");
        panel = Make<QWidget>(&window, "Panel1");
        view = Make<QWidget>(panel, "Panel1");
        menu = new QMenu(&window);
        item = menu->addAction("Open");
        item->setObjectName("Open1");
        timer = new QTimer(&window);
        timer->setObjectName("Repaint");
        dialog = new QDialog(&window);
        Make<QLabel>(dialog, "Label1");
        Make<QWidget>(dialog, "Panel1");
    }

    template <class T> static T* Make(QWidget* parent, const char* name)
    {
        auto* widget = new T(parent);
        widget->setObjectName(name);
        return widget;
    }

    QWidget window;
    QWidget* panel = nullptr;
    QWidget* view = nullptr;
    QMenu* menu = nullptr;
    QAction* item = nullptr;
    QTimer* timer = nullptr;
    QDialog* dialog = nullptr;
};

TEST_F(NamedChildTree, FindsTheNearestControlOfTheNameAndTheMenusItems)
{
    EXPECT_EQ(Child<QWidget>(window, "Panel1"), panel);
    EXPECT_EQ(Child<QWidget>(*panel, "Panel1"), view);
    EXPECT_EQ(Child<QAction>(window, "Open1"), item);
    EXPECT_EQ(Child<QTimer>(window, "Repaint"), timer);
}

// What a failing lookup reported, after it threw: exactly one failure is expected.
std::string ReportedFailure(const std::function<void()>& lookUp)
{
    ::testing::TestPartResultArray failures;
    bool threw = false;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        try {
            lookUp();
        } catch (const std::runtime_error&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(failures.size(), 1);
    return failures.size() == 1 ? failures.GetTestPartResult(0).message() : std::string();
}

TEST_F(NamedChildTree, NoSingleControlOfTheNameFailsTheTestByName)
{
    struct Case {
        const char* what;
        std::function<void()> lookUp;
        const char* failure;
    };
    auto* twin = Make<QWidget>(&window, "Panel1");
    const Case cases[] = {
        {"a name nobody has", [this] { Child<QWidget>(window, "Image1"); },
         "No object of the asked type named \"Image1\" in Window"},
        {"a control of another type", [this] { Child<QAction>(window, "Panel1"); },
         "No object of the asked type named \"Panel1\""},
        {"a control of a window it parents", [this] { Child<QLabel>(window, "Label1"); },
         "No object of the asked type named \"Label1\""},
        {"two at the nearest level", [this] { Child<QWidget>(window, "Panel1"); },
         "More than one object named \"Panel1\" in Window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(ReportedFailure(c.lookUp), HasSubstr(c.failure));
    }
    delete twin;
    EXPECT_EQ(Child<QWidget>(window, "Panel1"), panel);
}

} // namespace
