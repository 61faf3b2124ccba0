#pragma once

#include "core/json.h"
#include "user_desktop.h"

#include <QProcess>
#include <QString>

#include <chrono>

namespace zarvo::rtc::test {

// Headless Chromium through tests/e2e/browser/driver.js: pages are opened and scripts run in them
// while the test's event loop keeps turning (the device side lives on it). Stopped with the object.
class BrowserDriver {
public:
    // The driver program node runs, by its full path (a user's process starts in the user's home).
    static QString script();
    // Headless by default; `launch` as driver.js takes it runs a windowed one on an X display instead.
    explicit BrowserDriver(const Json &launch = Json::object());
    // A windowed one run by the desktop's user on that desktop, as a user runs their own browser (with
    // `launch`'s "args").
    BrowserDriver(const zarvo::test::UserDesktop &desktop, Json launch);
    ~BrowserDriver();
    BrowserDriver(const BrowserDriver &) = delete;
    BrowserDriver &operator=(const BrowserDriver &) = delete;

    bool running() const { return m_ready; }
    // Opens a page; answers its number.
    int open(const QString &url);
    // Runs a function body in the page (it may await) and answers its result; throws on failure.
    Json eval(int page, const QString &script, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Evaluates `expression` until it is true; false when `timeout` passes first.
    bool waitFor(int page, const QString &expression, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void close(int page);
    QString log() const { return m_log; }
    // The driver's process: the browser's processes are below it.
    qint64 processId() const { return m_process.processId(); }

private:
    void collectLog();
    void awaitReady();
    Json request(Json message, std::chrono::milliseconds timeout);

    QProcess m_process;
    QString m_log;
    QByteArray m_buffer;
    int m_nextId = 1;
    bool m_ready = false;
};

}  // namespace zarvo::rtc::test
