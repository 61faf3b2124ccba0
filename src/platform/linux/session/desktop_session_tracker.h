#pragma once

#include "core/clock.h"
#include "desktop_session.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace zarvo {

// Which desktop session the agent serves, followed as it changes. A process with a display of its own
// (the UI process, a development run, any process that is not the root service) serves that display.
// The root service, which has none, serves the active session of seat0: it asks logind on the system
// bus and follows its signals (a new or removed session, the seat's active session changing, logind
// restarting), so a login long after start-up, a user switch or a log-out is seen as it happens.
// Event loop only.
class DesktopSessionTracker : public QObject {
    Q_OBJECT
public:
    // The process's one tracker; it starts following logind on first use.
    static DesktopSessionTracker &instance();
    ~DesktopSessionTracker() override;

    // The session served now; the first call waits for logind's first answer.
    QCoro::Task<std::optional<DesktopSession>> current();
    // The session as last known, without waiting.
    std::optional<DesktopSession> known() const { return m_session; }
    // True when the session comes from logind rather than from the process's own display.
    bool followsLogind() const { return m_followsLogind; }
    // Reads the process's own display again (tests only: each case runs on an X server of its own).
    void reloadOwnSessionForTesting();

signals:
    // Another session is served now, or none any more, or one again.
    void changed();
    // The first answer from logind is in (or logind could not be asked).
    void settled();

private:
    DesktopSessionTracker();
    void startFollowing();
    void connectSignals();
    QCoro::Task<> refresh();
    void adopt(std::optional<DesktopSession> session);

private slots:
    void onLogindChange();

private:
    bool m_followsLogind = false;
    bool m_started = false;
    bool m_settled = false;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    QString m_seatPath;
    std::optional<DesktopSession> m_session;
    std::unique_ptr<QDBusServiceWatcher> m_logindWatcher;
    Timer m_retry;
};

}  // namespace zarvo
