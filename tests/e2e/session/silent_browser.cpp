#include "silent_browser.h"

#include <csignal>

namespace zarvo::test {

QList<qint64> SilentBrowser::drivers()
{
    return childrenWithArgument(rtc::test::BrowserDriver::script());
}

SilentBrowser::SilentBrowser()
{
    // The driver started just now is the one child that was not there before.
    for (qint64 pid : drivers()) {
        if (!m_driversBefore.contains(pid))
            m_driverPid = pid;
    }
}

SilentBrowser::~SilentBrowser()
{
    resume();
}

void SilentBrowser::stop()
{
    // The browser below the driver; the driver itself keeps running. Without a driver found, nothing:
    // the descendants of no process are every process.
    if (m_driverPid <= 0)
        return;
    m_stopped = descendantsOf(m_driverPid);
    for (qint64 pid : m_stopped)
        ::kill(pid_t(pid), SIGSTOP);
}

void SilentBrowser::resume()
{
    for (qint64 pid : std::exchange(m_stopped, {}))
        ::kill(pid_t(pid), SIGCONT);
}

UdpBacklog SilentBrowser::backlog() const
{
    return udpBacklogOf(m_stopped);
}

}  // namespace zarvo::test
