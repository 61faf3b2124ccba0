#include "session_ui_launcher.h"

#include "core/deployment_settings.h"
#include "core/log.h"
#include "service_identity.h"
#include "session/desktop_session_tracker.h"
#include "session_environment.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace zarvo {

namespace {

constexpr std::chrono::seconds kEndGrace{3};

QStringList uiArguments(const QString &wsPort)
{
    return {QStringLiteral("--hide=1"), QStringLiteral("--wsPort=") + wsPort};
}

// What the service hands on to the UI of another user: the deployment settings (their file may be
// root's alone) and its own ZARVODESK_ variables, never the rest of its environment. The bridge secret
// is not among them: each launch adds its own.
QProcessEnvironment handedOnEnvironment()
{
    QProcessEnvironment environment = DeploymentSettings::instance().environment();
    const QProcessEnvironment own = environmentForChildren();
    for (const QString &name : own.keys()) {
        if (name.startsWith(QLatin1String("ZARVODESK_")))
            environment.insert(name, own.value(name));
    }
    return environment;
}

}  // namespace

SessionUiLauncher::SessionUiLauncher()
{
    connect(&DesktopSessionTracker::instance(), &DesktopSessionTracker::changed, this,
            &SessionUiLauncher::onSessionChanged);
}

SessionUiLauncher::~SessionUiLauncher()
{
    // The process is ending: the UI goes with it.
    endUiNow();
}

QCoro::Task<bool> SessionUiLauncher::launch(QString wsPort)
{
    m_wsPort = std::move(wsPort);
    m_handedOn = handedOnEnvironment();
    co_await DesktopSessionTracker::instance().current();
    if (m_ui && m_ui->state() != QProcess::NotRunning)
        co_return true;
    co_return startUi();
}

void SessionUiLauncher::stop()
{
    m_wsPort.clear();
    m_relaunch.reset();
    endUi();
}

bool SessionUiLauncher::startUi()
{
    DesktopSessionTracker &tracker = DesktopSessionTracker::instance();
    if (!tracker.followsLogind()) {
        // A development run: the UI goes onto this process's own display as the same user.
        return startProcess(QCoreApplication::applicationFilePath(), uiArguments(m_wsPort), environmentForChildren(),
                            ::geteuid());
    }
    const auto session = tracker.known();
    if (!session) {
        zarvoPrint(QStringLiteral("launchApp"), noDesktopSessionReason());
        return false;
    }
    if (!session->servable()) {
        zarvoPrint(QStringLiteral("launchApp"), session->unservableReason());
        return false;
    }
    return startInSession(*session);
}

bool SessionUiLauncher::startInSession(const DesktopSession &session)
{
    const QString xauthority = findXAuthority(session.uid, session.display, session.home);
    // The environment reaches the UI through runuser, never on a command line others could read.
    const QStringList arguments =
        QStringList{QStringLiteral("-u"), session.user, QStringLiteral("--"), QCoreApplication::applicationFilePath()} +
        uiArguments(m_wsPort);
    return startProcess(QStringLiteral("runuser"), arguments, sessionEnvironment(session, m_handedOn, xauthority),
                        session.uid);
}

bool SessionUiLauncher::startProcess(const QString &program, const QStringList &arguments,
                                     QProcessEnvironment environment, uint uid)
{
    endUi();
    // The secret goes into the child's environment only, never into this process's own.
    QString secret;
    if (m_secrets.issue) {
        secret = m_secrets.issue();
        environment.insert(m_secrets.variable, secret);
    }
    m_ui = std::make_unique<QProcess>();
    m_ui->setProgram(program);
    m_ui->setArguments(arguments);
    m_ui->setProcessEnvironment(environment);
    m_ui->setStandardInputFile(QProcess::nullDevice());
    // The UI's lines join the service's own (the journal under systemd).
    m_ui->setProcessChannelMode(QProcess::ForwardedChannels);
    m_ui->start();
    if (!m_ui->waitForStarted(int(std::chrono::milliseconds(kEndGrace).count()))) {
        zarvoPrint(QStringLiteral("launchApp"), m_ui->errorString());
        m_ui.reset();
        return false;
    }
    if (!secret.isEmpty())
        m_secrets.bind(secret, m_ui->processId(), uid);
    m_uiStartedMs = Clock::instance().nowMs();
    connect(m_ui.get(), &QProcess::finished, this, &SessionUiLauncher::onUiFinished);
    insertLog(QStringLiteral("UI process started (pid %1)").arg(m_ui->processId()), {.file = true});
    return true;
}

void SessionUiLauncher::onSessionChanged()
{
    if (m_wsPort.isEmpty())
        return;
    // The old session's UI has nothing to show any more; the new session gets its own.
    m_relaunch.reset();
    m_nextPause = kFirstRelaunchPause;
    endUi();
    if (!startUi())
        scheduleRelaunch();
}

void SessionUiLauncher::onUiFinished()
{
    const bool died = !m_ui || m_ui->exitStatus() != QProcess::NormalExit || m_ui->exitCode() != 0;
    insertLog(QStringLiteral("UI process ended (exit code %1)").arg(m_ui ? m_ui->exitCode() : -1), {.file = true});
    // A UI that exits by itself with success was asked to (the exit flow): only a dead one comes back.
    if (!died)
        return;
    if (Clock::instance().nowMs() - m_uiStartedMs >= std::chrono::milliseconds(kHealthyRun).count())
        m_nextPause = kFirstRelaunchPause;
    scheduleRelaunch();
}

void SessionUiLauncher::scheduleRelaunch()
{
    // Without a session there is nothing to retry: the next session change launches.
    const auto session = DesktopSessionTracker::instance().known();
    if (!session || !session->servable())
        return;
    const std::chrono::milliseconds pause = m_nextPause;
    m_nextPause = std::min<std::chrono::milliseconds>(m_nextPause * 2, kLongestRelaunchPause);
    m_relaunch = Clock::instance().callAfter(pause, [this] {
        if (!startUi())
            scheduleRelaunch();
    });
}

void SessionUiLauncher::endUi()
{
    if (!m_ui)
        return;
    disconnect(m_ui.get(), nullptr, this, nullptr);
    QProcess *ending = m_ui.get();
    m_ending.push_back(std::move(m_ui));
    // It goes on its own; whatever is left of it after the grace is killed.
    connect(ending, &QProcess::finished, this, [this, ending] { forgetEnded(ending); });
    QTimer::singleShot(kEndGrace, ending, [ending] { ending->kill(); });
    ending->terminate();
    if (ending->state() == QProcess::NotRunning)
        forgetEnded(ending);
}

void SessionUiLauncher::forgetEnded(QProcess *ended)
{
    const auto found =
        std::find_if(m_ending.begin(), m_ending.end(), [ended](const auto &process) { return process.get() == ended; });
    if (found == m_ending.end())
        return;
    // It may be inside its own signal.
    found->release()->deleteLater();
    m_ending.erase(found);
}

void SessionUiLauncher::endUiNow()
{
    if (m_ui)
        m_ending.push_back(std::move(m_ui));
    for (const auto &process : m_ending) {
        disconnect(process.get(), nullptr, this, nullptr);
        process->terminate();
    }
    for (const auto &process : m_ending) {
        if (!process->waitForFinished(int(std::chrono::milliseconds(kEndGrace).count()))) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
    m_ending.clear();
}

}  // namespace zarvo
