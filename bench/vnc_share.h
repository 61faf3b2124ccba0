#pragma once

#include "browser_driver.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zarvo::bench {

// The second baseline: x11vnc serving an X display (its default settings, loopback only) and noVNC
// in the viewer's browser through websockify, both from their Debian packages.
class VncShare {
public:
    VncShare(const QString &displayName, rtc::test::BrowserDriver &viewerBrowser);
    ~VncShare();
    VncShare(const VncShare &) = delete;
    VncShare &operator=(const VncShare &) = delete;

    // What went wrong while starting x11vnc or websockify (empty when both listen).
    QString problem() const { return m_problem; }
    // Opens noVNC and connects; answers the page once it shows the screen, or -1 (the page closed).
    int start();
    void stop();
    qint64 senderPid() const { return m_server.processId(); }

private:
    rtc::test::BrowserDriver &m_viewer;
    QTemporaryDir m_web;
    QProcess m_server;
    QProcess m_websockify;
    quint16 m_webPort = 0;
    int m_page = -1;
    QString m_problem;
};

}  // namespace zarvo::bench
