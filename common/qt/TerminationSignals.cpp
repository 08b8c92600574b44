#include "common/qt/TerminationSignals.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace common {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end is all a signal handler may touch: it only writes one byte.
int g_pipe[2] = {-1, -1};
bool g_watched = false; // a TerminationSignals reads the pipe

extern "C" void OnTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request; nothing more to say.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = savedErrno;
}

void SetHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

bool TerminationSignals::CatchEarly()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return false;
    SetHandler(OnTerminationSignal);
    return true;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_watched || !CatchEarly())
        return;
    g_watched = true;
    // A request caught before this watcher existed waits in the pipe: the notifier reports it
    // as soon as the event loop looks.
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Received(); });
    // The loop is about to wait: no command runs. A command that only lets events through
    // (to paint its progress) never waits, so a request is never answered in its middle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Idle(); });
}

TerminationSignals::~TerminationSignals()
{
    if (m_notifier == nullptr)
        return;
    SetHandler(SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_watched = false;
}

void TerminationSignals::Answer(std::function<void()> onRequest)
{
    // Answered the next time the event loop waits, not from inside this call.
    m_onRequest = std::move(onRequest);
}

void TerminationSignals::Received()
{
    // Every byte written so far is one request; the answer is given once.
    char bytes[64];
    while (::read(g_pipe[1], bytes, sizeof bytes) > 0) {
    }
    m_requested = true;
}

void TerminationSignals::Idle()
{
    if (!m_requested || m_answered)
        return;
    // A box or dialog waits for the user inside the command that opened it. It is closed as
    // the user would close it (its cancel or no); the answer comes when the command has ended
    // and the program's own loop waits again, so nothing is left half done and no question
    // waits for an answer.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return;
    }
    if (QThread::currentThread()->loopLevel() > 1 || !m_onRequest)
        return;
    m_answered = true;
    m_onRequest();
}

} // namespace common
