#pragma once

#include "core/clock.h"
#include "session/desktop_session.h"

#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

// Keeps the UI process running in the desktop session the agent serves. Once asked to launch, it
// launches the UI whenever a session can have one, however long after start-up: a login, a user
// switch (the old session's UI is ended), a UI that died (again after a growing pause, never giving
// up). Event loop only.
class SessionUiLauncher : public QObject {
    Q_OBJECT
public:
    SessionUiLauncher();
    ~SessionUiLauncher() override;

    // Remembers the bridge port and the environment to hand on, and launches the UI now when the served
    // session can have one. True when a UI process runs.
    QCoro::Task<bool> launch(QString wsPort);
    // Tells the UI process to end and launches no other (the service is stopping).
    void stop();
    static constexpr std::chrono::seconds kFirstRelaunchPause{1};
    static constexpr std::chrono::seconds kLongestRelaunchPause{30};
    // A UI that ran this long counts as having worked: the next pause starts short again.
    static constexpr std::chrono::seconds kHealthyRun{60};

private:
    bool startUi();
    bool startInSession(const DesktopSession &session);
    bool startProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    void onSessionChanged();
    void onUiFinished();
    void scheduleRelaunch();
    // Lets the current UI go without waiting for it.
    void endUi();
    void forgetEnded(QProcess *ended);
    // Ends every UI process still there and waits for them (the process is ending).
    void endUiNow();

    QString m_wsPort;
    QProcessEnvironment m_handedOn;
    std::unique_ptr<QProcess> m_ui;
    // UI processes told to end that have not yet.
    std::vector<std::unique_ptr<QProcess>> m_ending;
    qint64 m_uiStartedMs = 0;
    std::chrono::milliseconds m_nextPause = kFirstRelaunchPause;
    Timer m_relaunch;
};

}  // namespace zarvo
