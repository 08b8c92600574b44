#include "common/qt/TerminationSignals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/MessageLoop.h"

#include <csignal>

using common::TerminationSignals;

namespace {

// Lets the message loop run for `ms`.
void RunMessageLoopFor(int ms)
{
    (void)RunMessageLoopUntil([] { return false; }, ms);
}

void (*CurrentHandler(int signal))(int)
{
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

TEST(TerminationSignals, ARequestBeforeTheWatcherAndItsAnswerIsAnsweredOnceFromTheLoop)
{
    ASSERT_TRUE(TerminationSignals::CatchEarly());
    // Caught before any watcher exists: the program does not die of it.
    ASSERT_EQ(::raise(SIGTERM), 0);
    TerminationSignals watcher;
    ASSERT_TRUE(watcher.Watching());
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(RunMessageLoopUntil([&watcher] { return watcher.Requested(); }));

    int answers = 0;
    watcher.Answer([&answers] { ++answers; });
    // Not from inside Answer: the caller's start-up goes on first.
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(RunMessageLoopUntil([&answers] { return answers > 0; }));
    // Later requests are the same request: one answer.
    ASSERT_EQ(::raise(SIGHUP), 0);
    RunMessageLoopFor(200);
    EXPECT_EQ(answers, 1);
}

// A command that lets events through while it works (to paint its progress) is not ended in
// its middle: the answer comes once it returned to the loop.
TEST(TerminationSignals, ACommandLettingEventsThroughEndsBeforeTheAnswer)
{
    TerminationSignals watcher;
    int answers = 0;
    watcher.Answer([&answers] { ++answers; });
    int answersDuringCommand = -1;
    QTimer::singleShot(0, [&answers, &answersDuringCommand] {
        ASSERT_EQ(::raise(SIGTERM), 0);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QApplication::processEvents();
        answersDuringCommand = answers;
    });
    EXPECT_TRUE(RunMessageLoopUntil([&answers] { return answers > 0; }));
    EXPECT_EQ(answersDuringCommand, 0);
    EXPECT_EQ(answers, 1);
}

TEST(TerminationSignals, EachSignalIsTakenOverWhileWatchedAndGivenBackAfter)
{
    {
        TerminationSignals watcher;
        ASSERT_TRUE(watcher.Watching());
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            EXPECT_NE(CurrentHandler(signal), SIG_DFL) << signal;
        // One watcher at a time.
        TerminationSignals second;
        EXPECT_FALSE(second.Watching());
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EQ(CurrentHandler(signal), SIG_DFL) << signal;
}

// A box open when the request comes is closed as its No would close it, and the answer comes
// after the command that asked, never while it waits.
TEST(TerminationSignals, AnOpenBoxIsClosedAndTheAnswerWaitsForItsCommand)
{
    TerminationSignals watcher;
    bool boxOpen = false;
    bool answeredWithBoxOpen = false;
    int answers = 0;
    watcher.Answer([&] {
        answeredWithBoxOpen = boxOpen;
        ++answers;
    });
    QMessageBox box(QMessageBox::Question, "Builder", "Save Model?",
                    QMessageBox::Yes | QMessageBox::No);
    QTimer::singleShot(50, [] { ::raise(SIGTERM); });
    boxOpen = true;
    const int answer = box.exec();
    boxOpen = false;
    EXPECT_EQ(answer, QMessageBox::No);
    EXPECT_TRUE(RunMessageLoopUntil([&answers] { return answers > 0; }));
    EXPECT_FALSE(answeredWithBoxOpen);
    EXPECT_EQ(answers, 1);
}

} // namespace
