#pragma once

#include "throwaway_user.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace zarvo::test {

// A server that a login starts for its user (the session bus, PipeWire, the compositor): run as the
// user, its output in a log file of the user's runtime folder, stopped with the object (SIGTERM, then
// SIGKILL).
class UserDaemon {
public:
    UserDaemon(const ThrowawayUser &user, const QProcessEnvironment &environment, const QString &program,
               const QStringList &arguments);
    ~UserDaemon();
    UserDaemon(const UserDaemon &) = delete;
    UserDaemon &operator=(const UserDaemon &) = delete;

    // Waits until `ready` holds while the server runs; false when it ended first or the time passed.
    bool waitReady(const std::function<bool()> &ready, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // Ends the server at once (SIGKILL), as a crash would.
    void kill();
    // What the server wrote, for failure messages.
    QString log() const;

private:
    QString m_program;
    QString m_logFile;
    QProcess m_process;
};

}  // namespace zarvo::test
