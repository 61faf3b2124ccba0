#include "desktop_session_tracker.h"

#include "core/async.h"
#include "core/log.h"
#include "logind_seat.h"
#include "platform/linux/service_identity.h"
#include "sound_server_access.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusServiceWatcher>
#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace zarvo {

namespace {

constexpr std::chrono::seconds kBusRetry{2};

DesktopSession ownSession()
{
    DesktopSession session;
    const passwd *account = getpwuid(geteuid());
    session.user = account ? QString::fromLocal8Bit(account->pw_name) : QString();
    session.uid = geteuid();
    session.home = QDir::homePath();
    session.display = qEnvironmentVariable("DISPLAY");
    session.type = QStringLiteral("x11");
    session.runtimePath = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return session;
}

QString describe(const std::optional<DesktopSession> &session)
{
    if (!session)
        return QStringLiteral("none (") + noDesktopSessionReason() + QLatin1Char(')');
    return QStringLiteral("session %1 of %2 (uid %3), %4 display \"%5\"%6")
        .arg(session->id, session->user)
        .arg(session->uid)
        .arg(session->type, session->display,
             session->servable() ? QString() : QStringLiteral(": ") + session->unservableReason());
}

}  // namespace

DesktopSessionTracker &DesktopSessionTracker::instance()
{
    // Never destroyed: it lives as long as the process, past the application object.
    static DesktopSessionTracker *const tracker = new DesktopSessionTracker;
    return *tracker;
}

DesktopSessionTracker::DesktopSessionTracker()
    : m_followsLogind(geteuid() == 0 && runsAsSystemService() && qEnvironmentVariableIsEmpty("DISPLAY"))
{
    if (!m_followsLogind) {
        m_session = ownSession();
        m_settled = true;
    }
}

DesktopSessionTracker::~DesktopSessionTracker() = default;

void DesktopSessionTracker::reloadOwnSessionForTesting()
{
    if (!m_followsLogind)
        m_session = ownSession();
}

QCoro::Task<std::optional<DesktopSession>> DesktopSessionTracker::current()
{
    startFollowing();
    if (!m_settled)
        co_await qCoro(this, &DesktopSessionTracker::settled);
    co_return std::optional<DesktopSession>(m_session);
}

void DesktopSessionTracker::startFollowing()
{
    if (!m_followsLogind || m_started)
        return;
    m_started = true;
    connectSignals();
    detach(refresh());
}

void DesktopSessionTracker::connectSignals()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    const QString service = QString::fromLatin1(logind::kService);
    m_logindWatcher = std::make_unique<QDBusServiceWatcher>(service, bus, QDBusServiceWatcher::WatchForRegistration);
    connect(m_logindWatcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
            &DesktopSessionTracker::onLogindChange);
    for (const char *signal : {"SessionNew", "SessionRemoved"})
        bus.connect(service, QString::fromLatin1(logind::kManagerPath), QString::fromLatin1(logind::kManagerInterface),
                    QString::fromLatin1(signal), this, SLOT(onLogindChange()));
}

void DesktopSessionTracker::onLogindChange()
{
    detach(refresh());
}

QCoro::Task<> DesktopSessionTracker::refresh()
{
    // Signals come in bursts (a login announces the session, then the seat): one look at a time, and
    // one more after the last.
    if (m_refreshing) {
        m_refreshAgain = true;
        co_return;
    }
    m_refreshing = true;
    do {
        m_refreshAgain = false;
        QDBusConnection bus = QDBusConnection::systemBus();
        try {
            if (!bus.isConnected())
                throw std::runtime_error("cannot reach the system bus: " + bus.lastError().message().toStdString());
            if (m_seatPath.isEmpty()) {
                m_seatPath = co_await seatPath(bus);
                bus.connect(QString::fromLatin1(logind::kService), m_seatPath,
                            QString::fromLatin1(logind::kPropertiesInterface), QStringLiteral("PropertiesChanged"),
                            this, SLOT(onLogindChange()));
            }
            adopt(co_await readActiveSession(bus, m_seatPath));
        } catch (const std::exception &error) {
            zarvoPrint(QStringLiteral("desktop session"), QString::fromUtf8(error.what()));
            // logind may come back under a new owner, with new object paths.
            m_seatPath.clear();
            adopt(std::nullopt);
            if (!m_logindWatcher)
                m_retry = Clock::instance().callAfter(kBusRetry, [this] {
                    connectSignals();
                    detach(refresh());
                });
        }
    } while (m_refreshAgain);
    m_refreshing = false;
}

void DesktopSessionTracker::adopt(std::optional<DesktopSession> session)
{
    const bool same = m_session.has_value() == session.has_value() && (!session || m_session->sameAs(*session));
    m_session = std::move(session);
    const bool first = !m_settled;
    m_settled = true;
    if (first)
        emit settled();
    if (same && !first)
        return;
    insertLog(QStringLiteral("desktop session: ") + describe(m_session), {.file = true});
    detach(useSoundServerOf(m_session));
    if (!same)
        emit changed();
}

}  // namespace zarvo
