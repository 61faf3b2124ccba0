#pragma once

#include "core/clock.h"
#include "session/desktop_session.h"

#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

// How a UI process is let onto the bridge: a fresh secret for each UI, put in that process's
// environment only, and bound to the process once it runs.
struct UiLaunchSecrets {
    QString variable;                // the environment variable that carries the secret
    std::function<QString()> issue;  // a fresh secret for the next UI process
    // The secret went to process `pid` (the UI, or runuser running it), in the session of user `uid`.
    std::function<void(const QString &secret, qint64 pid, uint uid)> bind;
};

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
    // Every UI launched from now on gets a secret of its own.
    void setLaunchSecrets(UiLaunchSecrets secrets) { m_secrets = std::move(secrets); }
    static constexpr std::chrono::seconds kFirstRelaunchPause{1};
    static constexpr std::chrono::seconds kLongestRelaunchPause{30};
    // A UI that ran this long counts as having worked: the next pause starts short again.
    static constexpr std::chrono::seconds kHealthyRun{60};

private:
    bool startUi();
    bool startInSession(const DesktopSession &session);
    // `uid`: the user of the desktop session the UI is for.
    bool startProcess(const QString &program, const QStringList &arguments, QProcessEnvironment environment, uint uid);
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
    UiLaunchSecrets m_secrets;
    std::unique_ptr<QProcess> m_ui;
    // UI processes told to end that have not yet.
    std::vector<std::unique_ptr<QProcess>> m_ending;
    qint64 m_uiStartedMs = 0;
    std::chrono::milliseconds m_nextPause = kFirstRelaunchPause;
    Timer m_relaunch;
};

}  // namespace zarvo
