#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace common {

// Turns the system's requests to end the program (SIGTERM, SIGINT, SIGHUP: a logout, a service
// manager, Ctrl+C in the terminal) into one call of `onRequest` on the user-interface thread, so
// the program stops its hardware and releases what it holds instead of dying in the middle of a
// command. One watcher at a time; the signals go back to their default when it goes.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void()> onRequest, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the signals could not be taken over (they then keep their default).
    bool Watching() const { return m_notifier != nullptr; }

private:
    void Received();

    std::function<void()> m_onRequest;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace common
