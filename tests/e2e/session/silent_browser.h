#pragma once

#include "browser_driver.h"
#include "process_tree.h"

#include <QList>

namespace zarvo::test {

// A headless Chromium of its own for one viewer, which can go silent as a closed laptop does: every
// process of that browser stopped (SIGSTOP), its network included, until it resumes. Resumed and
// closed with the object.
class SilentBrowser {
public:
    SilentBrowser();
    ~SilentBrowser();
    SilentBrowser(const SilentBrowser &) = delete;
    SilentBrowser &operator=(const SilentBrowser &) = delete;

    bool running() const { return m_driver.running() && m_driverPid != 0; }
    rtc::test::BrowserDriver &driver() { return m_driver; }

    void stop();
    void resume();
    // What was sent to the stopped browser: unread in its UDP sockets, or dropped once they were full.
    UdpBacklog backlog() const;

private:
    static QList<qint64> drivers();

    QList<qint64> m_driversBefore = drivers();
    rtc::test::BrowserDriver m_driver;
    qint64 m_driverPid = 0;
    QList<qint64> m_stopped;
};

}  // namespace zarvo::test
