/*
 * Tests QtMessageSink against real QMessageBox windows: the icon each MessageIcon gives, the
 * answer each button or Escape gives, and the box's parent and stay-on-top flag. The sink's calls
 * run the box modally and do not return until it closes. So WhenBoxIsShown arms a timer first; it
 * fires inside the box's own event loop, records what the test checks, then clicks a button or
 * rejects the box, which lets the sink's call return.
 */
#include "common/qt/QtMessageSink.h"

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace common;

namespace {

// Runs `inspect` on the modal box as soon as it is up (the box's exec() blocks the test).
void WhenBoxIsShown(std::function<void(QMessageBox&)> inspect)
{
    // The timer has no parent; it deletes itself once it has found the box.
    auto* poll = new QTimer;
    // inspect is captured by value because the timer outlives this function's frame.
    QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until the box is up, the timer keeps ticking every 10 ms.
        if (box == nullptr)
            return;
        // Stopping before inspect runs makes it run once only, even though clicking lets the event
        // loop turn again; deleteLater defers the deletion until this slot has returned.
        poll->stop();
        poll->deleteLater();
        inspect(*box);
    });
    poll->start(10);
}

struct IconCase {
    MessageIcon icon;
    QMessageBox::Icon expected;
};

class QtMessageSinkIcons : public ::testing::TestWithParam<IconCase> {};

TEST_P(QtMessageSinkIcons, ShowsThePlainTextWithTheIconAndOneOkButton)
{
    // The None case expects NoIcon, which is also this default, so only the text check proves the
    // box was seen there.
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QString shownText;
    int buttons = 0;
    WhenBoxIsShown([&](QMessageBox& box) {
        shownIcon = box.icon();
        shownText = box.text();
        buttons = static_cast<int>(box.buttons().size());
        box.button(QMessageBox::Ok)->click();
    });
    QtMessageSink sink;
    // The markup is expected back from the box exactly as it was given.
    sink.ShowMessage("<b>RSD File Saving Failed</b>", GetParam().icon);
    EXPECT_EQ(shownIcon, GetParam().expected);
    EXPECT_EQ(shownText, "<b>RSD File Saving Failed</b>");
    EXPECT_EQ(buttons, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, QtMessageSinkIcons,
                         ::testing::Values(IconCase{MessageIcon::None, QMessageBox::NoIcon},
                                           IconCase{MessageIcon::Information,
                                                    QMessageBox::Information},
                                           IconCase{MessageIcon::Warning, QMessageBox::Warning},
                                           IconCase{MessageIcon::Error, QMessageBox::Critical}));

struct AnswerCase {
    bool withCancel;
    QMessageBox::StandardButton pressed; // NoButton: the box is closed with Escape
    MessageAnswer expected;
};

class QtMessageSinkAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(QtMessageSinkAnswers, ReturnsTheButtonPressed)
{
    const AnswerCase c = GetParam();
    WhenBoxIsShown([c](QMessageBox& box) {
        // Without Cancel, Escape counts as No; with Cancel, it counts as Cancel.
        if (c.pressed == QMessageBox::NoButton)
            box.reject();
        else
            box.button(c.pressed)->click();
    });
    QtMessageSink sink;
    const MessageAnswer answer = c.withCancel ? sink.AskYesNoCancel("Save Model?")
                                              : sink.AskYesNo(" Close Harbelt Pelmora 3D Builder?");
    EXPECT_EQ(answer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QtMessageSinkAnswers,
    ::testing::Values(AnswerCase{false, QMessageBox::Yes, MessageAnswer::Yes},
                      AnswerCase{false, QMessageBox::No, MessageAnswer::No},
                      AnswerCase{false, QMessageBox::NoButton, MessageAnswer::No},
                      AnswerCase{true, QMessageBox::Yes, MessageAnswer::Yes},
                      AnswerCase{true, QMessageBox::No, MessageAnswer::No},
                      AnswerCase{true, QMessageBox::Cancel, MessageAnswer::Cancel},
                      AnswerCase{true, QMessageBox::NoButton, MessageAnswer::Cancel}));

struct OwnerCase {
    bool windowStaysOnTop; // the one shown window keeps itself above the others
    bool givenParent;      // the sink was made with a parent of its own
    bool expectOnTop;
};

class QtMessageSinkOwner : public ::testing::TestWithParam<OwnerCase> {};

// A box belongs to a shown window even when the sink has no parent, and keeps itself on top
// while a window that stays on top is shown: otherwise it opens behind that window.
TEST_P(QtMessageSinkOwner, StacksTheBoxOverTheShownWindow)
{
    const OwnerCase c = GetParam();
    QWidget shown(nullptr, c.windowStaysOnTop ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
    shown.show();
    // This window is never shown, so it can be the owner only when it is given to the sink.
    QWidget given;
    QWidget* owner = nullptr;
    bool onTop = false;
    WhenBoxIsShown([&](QMessageBox& box) {
        owner = box.parentWidget();
        onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box.button(QMessageBox::Ok)->click();
    });
    QtMessageSink sink(c.givenParent ? &given : nullptr);
    sink.ShowMessage("Could Not Save Rendering Preferences Settings", MessageIcon::Error);
    // The owner is the sink's own parent when it has one, and otherwise the shown window.
    EXPECT_EQ(owner, c.givenParent ? &given : &shown);
    // The stay-on-top flag follows the shown window's flag even when the given parent owns the
    // box.
    EXPECT_EQ(onTop, c.expectOnTop);
}

INSTANTIATE_TEST_SUITE_P(Table, QtMessageSinkOwner,
                         ::testing::Values(OwnerCase{false, false, false},
                                           OwnerCase{true, false, true},
                                           OwnerCase{true, true, true},
                                           OwnerCase{false, true, false}));

} // namespace
