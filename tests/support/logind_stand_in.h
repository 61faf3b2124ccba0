#pragma once

#include "core/json.h"

#include <QProcess>
#include <QString>

namespace zarvo::test {

// One login session as logind describes it.
struct LoginSession {
    QString id;    // "c1"
    QString user;  // the user's name
    uint uid = 0;
    QString display;                                // ":93"; empty for a session without X
    QString type = QStringLiteral("x11");           // "x11", "wayland", "tty"
    QString sessionClass = QStringLiteral("user");  // "user", "greeter"
    bool remote = false;
    qint64 leader = 0;    // the session leader's pid
    QString runtimePath;  // the user's runtime folder
};

// A stand-in for systemd-logind on a private system bus (logind_stand_in.py): seat0, its sessions and
// their users, with the signals logind sends when they change. The test adds, activates and removes
// sessions; each call returns once the bus has seen the change. Stopped with the object.
class LogindStandIn {
public:
    explicit LogindStandIn(const QString &busAddress);
    ~LogindStandIn();
    LogindStandIn(const LogindStandIn &) = delete;
    LogindStandIn &operator=(const LogindStandIn &) = delete;

    // True once the stand-in owns its name on the bus.
    bool running() const { return m_ready; }
    // Its error output (why it did not start, or a command that failed).
    QString log();

    // Each throws std::runtime_error with the stand-in's reason when it refuses.
    void addSession(const LoginSession &session);
    // Makes `id` seat0's active session; "" leaves the seat without one.
    void activate(const QString &id);
    void removeSession(const QString &id);

private:
    void command(const Json &request);
    // The next line the stand-in writes, parsed; throws when none comes.
    Json readAnswer();

    QProcess m_process;
    QByteArray m_pending;
    QString m_log;
    bool m_ready = false;
};

}  // namespace zarvo::test
