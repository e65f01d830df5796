#include "fw/ui/TerminationSignals.h"

#include "fw/ui/Application.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace fw {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes the signal's number into the pipe; the event loop reads it.
int pipeEnds[2] = {-1, -1};
// Set by the handler, cleared by the main thread only when the quit was refused.
volatile std::sig_atomic_t pending = 0;

void endAtOnce(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void onSignal(int signal)
{
    if (pending) {
        endAtOnce(signal);
        return;
    }
    pending = 1;
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (::write(pipeEnds[1], &number, 1) != 1)
        endAtOnce(signal);
    errno = savedErrno;
}

void quitFromEventLoop(const std::function<void(int)>& received)
{
    unsigned char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1) {
        if (received)
            received(number);
        Application* application = Application::instance();
        if (application && application->quitting())
            continue;
        if (application && !application->Quit()) {
            pending = 0;
            continue;
        }
        // Quit ends the event loop only once it runs; a dialog shown during start-up runs
        // a loop of its own, which must end too.
        QCoreApplication::exit(0);
    }
}

}

void quitOnTerminationSignals(std::function<void(int signal)> received)
{
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [received = std::move(received)] { quitFromEventLoop(received); });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

}
