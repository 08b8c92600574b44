#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// Runs a message loop, as the program's own loop runs (waiting for events between them), until
// `condition` holds; false when `ms` milliseconds passed first (a guard against a hang, not a
// timing). Unlike a loop of processEvents calls, it is a loop that idles.
template <class Condition> bool RunMessageLoopUntil(Condition&& condition, int ms = 20000)
{
    if (condition())
        return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        held = condition();
        if (held || clock.elapsed() > ms)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return held;
}
