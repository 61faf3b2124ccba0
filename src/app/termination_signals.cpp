#include "termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace zarvo {

namespace {

int signalPipe[2] = {-1, -1};
std::atomic<int> signalsSeen{0};

// Only async-signal-safe calls here.
void onTerminationSignal(int signalNumber)
{
    if (signalsSeen.fetch_add(1) > 0)
        _exit(128 + signalNumber);
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &number, 1);
}

}  // namespace

TerminationSignals::TerminationSignals()
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::onSignalled);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    m_notifier.reset();
    for (int &end : signalPipe) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

void TerminationSignals::onSignalled()
{
    unsigned char number = 0;
    if (read(signalPipe[0], &number, 1) == 1)
        emit terminationRequested(number);
}

}  // namespace zarvo
