#include "mutter_remote_desktop.h"

#include "core/async.h"
#include "core/clock.h"
#include "session_call.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

#include <algorithm>

namespace zarvo::wayland {

using namespace mutter;

namespace {

// The compositor announces a pointer and a keyboard to applications with the first event of each kind;
// applications need a moment to bind them (and take the keymap) before the first real event. 150 ms
// was too short for a GTK window on a loaded machine about once in twenty sessions.
constexpr std::chrono::milliseconds kInputSettles{500};
constexpr uint kLeftShiftKey = 42;  // KEY_LEFTSHIFT

}  // namespace

MutterRemoteDesktop::MutterRemoteDesktop(QDBusConnection bus)
    : m_bus(bus), m_compositorWatcher(std::make_unique<QDBusServiceWatcher>(
                      name(kRemoteDesktop), m_bus, QDBusServiceWatcher::WatchForUnregistration)),
      m_cast(std::move(bus))
{
    connect(m_compositorWatcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, &MutterRemoteDesktop::onClosed);
    m_bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                  QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this, SLOT(onClosed()));
}

MutterRemoteDesktop::~MutterRemoteDesktop()
{
    stop();
}

QCoro::Task<SessionDescription> MutterRemoteDesktop::open()
{
    const auto alive = m_lifetime.token();
    SessionDescription session;
    session.remoteDesktopVersion = (co_await mutterProperty(m_bus, name(kRemoteDesktop), name(kRemoteDesktopPath),
                                                            name(kRemoteDesktop), QStringLiteral("Version")))
                                       .toInt();
    session.screenCastVersion = (co_await mutterProperty(m_bus, name(kScreenCast), name(kScreenCastPath),
                                                         name(kScreenCast), QStringLiteral("Version")))
                                    .toInt();
    const QStringList connectors = co_await shownConnectors(m_bus);

    const QDBusMessage created = co_await callMutter(m_bus, name(kRemoteDesktop), name(kRemoteDesktopPath),
                                                     name(kRemoteDesktop), QStringLiteral("CreateSession"), {});
    if (!alive)
        co_return session;
    m_sessionPath = created.arguments().value(0).value<QDBusObjectPath>().path();
    m_bus.connect(name(kRemoteDesktop), m_sessionPath, name(kRemoteDesktopSession), QStringLiteral("Closed"), this,
                  SLOT(onClosed()));
    const QString sessionId = (co_await mutterProperty(m_bus, name(kRemoteDesktop), m_sessionPath,
                                                       name(kRemoteDesktopSession), QStringLiteral("SessionId")))
                                  .toString();
    co_await m_cast.record(connectors, sessionId);
    co_await callMutter(m_bus, name(kRemoteDesktop), m_sessionPath, name(kRemoteDesktopSession),
                        QStringLiteral("Start"), {});
    if (!alive)
        co_return session;
    m_started = true;
    session.streams = co_await m_cast.streams();
    if (!alive)
        co_return session;
    for (const MonitorStream &stream : std::as_const(session.streams))
        m_geometries.insert(stream.connector, stream.geometry);
    co_await readyInput();
    co_return session;
}

QCoro::Task<> MutterRemoteDesktop::readyInput()
{
    notify(QStringLiteral("NotifyPointerMotionRelative"), {0.0, 0.0});
    notify(QStringLiteral("NotifyKeyboardKeycode"), {kLeftShiftKey, true});
    notify(QStringLiteral("NotifyKeyboardKeycode"), {kLeftShiftKey, false});
    co_await Clock::instance().sleep(kInputSettles);
    m_ready = true;
}

void MutterRemoteDesktop::inject(const HolderRequest &request)
{
    if (!m_ready)
        return;
    std::visit(
        [this](const auto &value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, PointerMotion>) {
                const QRect geometry = m_geometries.value(value.connector);
                if (!geometry.isValid())
                    return;
                // The stream's own pixels, kept inside the monitor.
                notify(QStringLiteral("NotifyPointerMotionAbsolute"),
                       {m_cast.streamPath(value.connector), std::clamp(value.x, 0.0, double(geometry.width() - 1)),
                        std::clamp(value.y, 0.0, double(geometry.height() - 1))});
            } else if constexpr (std::is_same_v<T, PointerButton>) {
                notify(QStringLiteral("NotifyPointerButton"), {value.code, value.pressed});
            } else if constexpr (std::is_same_v<T, PointerScroll>) {
                constexpr uint kFinish = 1;
                notify(QStringLiteral("NotifyPointerAxis"), {value.dx, value.dy, value.finish ? kFinish : 0U});
            } else if constexpr (std::is_same_v<T, PointerScrollSteps>) {
                notify(QStringLiteral("NotifyPointerAxisDiscrete"), {uint(value.horizontal ? 1 : 0), value.steps});
            } else if constexpr (std::is_same_v<T, KeyboardKey>) {
                notify(QStringLiteral("NotifyKeyboardKeycode"), {uint(value.code), value.pressed});
            }
        },
        request);
}

void MutterRemoteDesktop::notify(const QString &method, const QVariantList &arguments)
{
    callSession(m_bus, m_sessionPath, method, arguments, this);
}

void MutterRemoteDesktop::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_ready = false;
    QDBusMessage message = QDBusMessage::createMethodCall(name(kRemoteDesktop), m_sessionPath,
                                                          name(kRemoteDesktopSession), QStringLiteral("Stop"));
    m_bus.send(message);
    m_bus.disconnect(name(kRemoteDesktop), m_sessionPath, name(kRemoteDesktopSession), QStringLiteral("Closed"), this,
                     SLOT(onClosed()));
}

void MutterRemoteDesktop::onClosed()
{
    const bool wasStarted = m_started;
    m_started = false;
    m_ready = false;
    m_cast.abandon();
    if (wasStarted)
        emit closed();
}

}  // namespace zarvo::wayland
