#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace common {

// Turns the system's requests to end the program (SIGTERM, SIGINT, SIGHUP: a logout, a service
// manager, Ctrl+C in the terminal) into one call of the program's answer on the user-interface
// thread, so the program stops its hardware and releases what it holds instead of dying in the
// middle of a command.
//
// The signals are taken over first of all (CatchEarly, then the watcher as soon as the
// application object exists), so a request during start-up is kept instead of killing the
// program before it can stop what it started. The answer comes later, once the windows it needs
// exist (Answer); a request made before that is answered from the event loop once it runs. One
// watcher at a time; the signals go back to their default when it goes.
class TerminationSignals : public QObject {
public:
    // Takes the signals over before any Qt object exists (the first thing a program does): a
    // request is kept until a watcher is made. False when they could not be taken over.
    static bool CatchEarly();

    // Takes the signals over unless CatchEarly did, and watches for requests.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // From now on a request calls `onRequest` (once, whatever number of signals came), when the
    // event loop waits for the next event: never from inside this call or in the middle of a
    // command, also not one that lets events through to paint its progress. A request that
    // came before is answered once the loop runs, so the program's start-up ends first. A box
    // or dialog open while a request waits is closed (as its cancel or no would close it).
    void Answer(std::function<void()> onRequest);

    // False when the signals could not be taken over (they then keep their default).
    bool Watching() const { return m_notifier != nullptr; }

    // A request came (answered or not).
    bool Requested() const { return m_requested; }

private:
    void Received();
    void Idle();

    std::function<void()> m_onRequest;
    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
    bool m_answered = false;
};

} // namespace common
