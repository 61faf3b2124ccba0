#pragma once

#include "browser_driver.h"
#include "user_desktop.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zarvo::bench {

// The second baseline: x11vnc serving a desktop (run by its user, as the user would run it; loopback
// only) and noVNC in the viewer's browser through websockify, both from their Debian packages. x11vnc polls the screen
// every millisecond and sends at once instead of its defaults of 20 ms each, which add about 25 ms to a change; with no
// delay at all it spins (several % of a core on a still screen) for 3 ms less.
class VncShare {
public:
    VncShare(const test::UserDesktop &desktop, rtc::test::BrowserDriver &viewerBrowser);
    ~VncShare();
    VncShare(const VncShare &) = delete;
    VncShare &operator=(const VncShare &) = delete;

    // What went wrong while starting x11vnc or websockify (empty when both listen).
    QString problem() const { return m_problem; }
    // Opens one more noVNC page and connects; answers it once it shows the screen, or -1 (every page closed).
    int start();
    // Disconnects and closes every page.
    void stop();
    qint64 senderPid() const { return m_server.processId(); }

private:
    rtc::test::BrowserDriver &m_viewer;
    QTemporaryDir m_web;
    QProcess m_server;
    QProcess m_websockify;
    quint16 m_webPort = 0;
    QList<int> m_pages;
    QString m_problem;
};

}  // namespace zarvo::bench
