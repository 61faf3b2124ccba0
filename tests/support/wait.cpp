#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zarvo::test {

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() >= timeout.count())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void pumpEvents(std::chrono::milliseconds duration)
{
    waitUntil([] { return false; }, duration);
}

}  // namespace zarvo::test
