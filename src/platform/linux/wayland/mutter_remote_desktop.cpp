#include "mutter_remote_desktop.h"

#include "core/async.h"
#include "core/clock.h"
#include "session_call.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>

namespace zarvo::wayland {

namespace {

constexpr char kRemoteDesktop[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char kRemoteDesktopPath[] = "/org/gnome/Mutter/RemoteDesktop";
constexpr char kRemoteDesktopSession[] = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr char kScreenCast[] = "org.gnome.Mutter.ScreenCast";
constexpr char kScreenCastPath[] = "/org/gnome/Mutter/ScreenCast";
constexpr char kScreenCastSession[] = "org.gnome.Mutter.ScreenCast.Session";
constexpr char kScreenCastStream[] = "org.gnome.Mutter.ScreenCast.Stream";
constexpr char kDisplayConfig[] = "org.gnome.Mutter.DisplayConfig";
constexpr char kDisplayConfigPath[] = "/org/gnome/Mutter/DisplayConfig";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

constexpr int kCallTimeoutMs = 5000;
constexpr std::chrono::seconds kNodesLimit{10};
// The compositor announces a pointer and a keyboard to applications with the first event of each kind;
// applications need a moment to bind them (and take the keymap) before the first real event. 150 ms
// was too short for a GTK window on a loaded machine about once in twenty sessions.
constexpr std::chrono::milliseconds kInputSettles{500};
constexpr uint kLeftShiftKey = 42;  // KEY_LEFTSHIFT

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

QPoint pairOf(const QVariant &value)
{
    int first = 0;
    int second = 0;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> first >> second;
    argument.endStructure();
    return {first, second};
}

// The connectors of the monitors the layout shows, from GetCurrentState's logical monitors
// a(iiduba(ssss)a{sv}).
QStringList connectorsOfLogicalMonitors(const QDBusArgument &logical)
{
    QStringList connectors;
    logical.beginArray();
    while (!logical.atEnd()) {
        int x = 0;
        int y = 0;
        double scale = 1;
        uint transform = 0;
        bool primary = false;
        logical.beginStructure();
        logical >> x >> y >> scale >> transform >> primary;
        logical.beginArray();
        while (!logical.atEnd()) {
            QString connector;
            QString vendor;
            QString product;
            QString serial;
            logical.beginStructure();
            logical >> connector >> vendor >> product >> serial;
            logical.endStructure();
            if (!connectors.contains(connector))
                connectors.append(connector);
        }
        logical.endArray();
        QVariantMap properties;
        logical >> properties;
        logical.endStructure();
    }
    logical.endArray();
    return connectors;
}

}  // namespace

MutterRemoteDesktop::MutterRemoteDesktop(QDBusConnection bus)
    : m_bus(std::move(bus)), m_compositorWatcher(std::make_unique<QDBusServiceWatcher>(
                                 latin(kRemoteDesktop), m_bus, QDBusServiceWatcher::WatchForUnregistration))
{
    connect(m_compositorWatcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, &MutterRemoteDesktop::onClosed);
    m_bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                  QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this, SLOT(onClosed()));
}

MutterRemoteDesktop::~MutterRemoteDesktop()
{
    stop();
}

QCoro::Task<QDBusMessage> MutterRemoteDesktop::call(QString service, QString path, QString interface, QString method,
                                                    QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    const QDBusMessage reply = co_await m_bus.asyncCall(message, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return reply;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        throw MutterError(
            QStringLiteral("the compositor does not offer %1 (only GNOME's mutter does)").arg(service).toStdString());
    throw MutterError(QStringLiteral("%1.%2: %3").arg(interface, method, reply.errorMessage()).toStdString());
}

QCoro::Task<QVariant> MutterRemoteDesktop::property(QString service, QString path, QString interface, QString name)
{
    const QDBusMessage reply =
        co_await call(service, path, latin(kProperties), QStringLiteral("Get"), {interface, name});
    co_return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QCoro::Task<QStringList> MutterRemoteDesktop::shownConnectors()
{
    const QDBusMessage reply = co_await call(latin(kDisplayConfig), latin(kDisplayConfigPath), latin(kDisplayConfig),
                                             QStringLiteral("GetCurrentState"), {});
    if (reply.signature() != QLatin1String("ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}"))
        throw MutterError("DisplayConfig.GetCurrentState answered an unknown layout: " +
                          reply.signature().toStdString());
    QStringList connectors = connectorsOfLogicalMonitors(reply.arguments().value(2).value<QDBusArgument>());
    if (connectors.isEmpty())
        throw MutterError("the compositor shows no monitor");
    co_return connectors.mid(0, kMaxStreams);
}

QCoro::Task<QRect> MutterRemoteDesktop::streamGeometry(QString streamPath)
{
    const QVariant parameters =
        co_await property(latin(kScreenCast), streamPath, latin(kScreenCastStream), QStringLiteral("Parameters"));
    QVariantMap values;
    parameters.value<QDBusArgument>() >> values;
    if (!values.contains(QStringLiteral("position")) || !values.contains(QStringLiteral("size")))
        throw MutterError("a monitor stream has no position or size");
    const QPoint size = pairOf(values.value(QStringLiteral("size")));
    co_return QRect(pairOf(values.value(QStringLiteral("position"))), QSize(size.x(), size.y()));
}

QCoro::Task<SessionDescription> MutterRemoteDesktop::open()
{
    const auto alive = m_lifetime.token();
    SessionDescription session;
    session.remoteDesktopVersion = (co_await property(latin(kRemoteDesktop), latin(kRemoteDesktopPath),
                                                      latin(kRemoteDesktop), QStringLiteral("Version")))
                                       .toInt();
    session.screenCastVersion =
        (co_await property(latin(kScreenCast), latin(kScreenCastPath), latin(kScreenCast), QStringLiteral("Version")))
            .toInt();
    const QStringList connectors = co_await shownConnectors();

    const QDBusMessage created = co_await call(latin(kRemoteDesktop), latin(kRemoteDesktopPath), latin(kRemoteDesktop),
                                               QStringLiteral("CreateSession"), {});
    if (!alive)
        co_return session;
    m_sessionPath = created.arguments().value(0).value<QDBusObjectPath>().path();
    m_bus.connect(latin(kRemoteDesktop), m_sessionPath, latin(kRemoteDesktopSession), QStringLiteral("Closed"), this,
                  SLOT(onClosed()));
    const QString sessionId = (co_await property(latin(kRemoteDesktop), m_sessionPath, latin(kRemoteDesktopSession),
                                                 QStringLiteral("SessionId")))
                                  .toString();
    QVariantMap castOptions{{QStringLiteral("remote-desktop-session-id"), sessionId}};
    const QDBusMessage cast = co_await call(latin(kScreenCast), latin(kScreenCastPath), latin(kScreenCast),
                                            QStringLiteral("CreateSession"), {castOptions});
    if (!alive)
        co_return session;
    m_screenCastPath = cast.arguments().value(0).value<QDBusObjectPath>().path();

    for (const QString &connector : connectors) {
        QVariantMap recordOptions{{QStringLiteral("cursor-mode"), QVariant::fromValue(uint(kCursorEmbedded))}};
        const QDBusMessage recorded = co_await call(latin(kScreenCast), m_screenCastPath, latin(kScreenCastSession),
                                                    QStringLiteral("RecordMonitor"), {connector, recordOptions});
        if (!alive)
            co_return session;
        const QString streamPath = recorded.arguments().value(0).value<QDBusObjectPath>().path();
        m_streamPaths.insert(connector, streamPath);
        m_bus.connect(latin(kScreenCast), streamPath, latin(kScreenCastStream), QStringLiteral("PipeWireStreamAdded"),
                      this, SLOT(onStreamAdded(QDBusMessage)));
    }
    co_await call(latin(kRemoteDesktop), m_sessionPath, latin(kRemoteDesktopSession), QStringLiteral("Start"), {});
    if (!alive)
        co_return session;
    m_started = true;
    co_await withTimeLimit(waitForNodes(), kNodesLimit, QStringLiteral("the compositor's PipeWire streams"));
    for (const QString &connector : connectors) {
        const QRect geometry = co_await streamGeometry(m_streamPaths.value(connector));
        if (!alive)
            co_return session;
        m_geometries.insert(connector, geometry);
        session.streams.append({connector, m_nodes.value(m_streamPaths.value(connector)), geometry});
    }
    co_await readyInput();
    co_return session;
}

QCoro::Task<> MutterRemoteDesktop::waitForNodes()
{
    const auto alive = m_lifetime.token();
    while (m_started && m_nodes.size() < m_streamPaths.size()) {
        co_await NextWake(m_nodeAdded);
        if (!alive)
            co_return;
    }
    if (!m_started)
        throw MutterError("the compositor closed the session while it started");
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
                       {m_streamPaths.value(value.connector), std::clamp(value.x, 0.0, double(geometry.width() - 1)),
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
    QDBusMessage message = QDBusMessage::createMethodCall(latin(kRemoteDesktop), m_sessionPath,
                                                          latin(kRemoteDesktopSession), QStringLiteral("Stop"));
    m_bus.send(message);
    m_bus.disconnect(latin(kRemoteDesktop), m_sessionPath, latin(kRemoteDesktopSession), QStringLiteral("Closed"), this,
                     SLOT(onClosed()));
}

void MutterRemoteDesktop::onStreamAdded(const QDBusMessage &signal)
{
    m_nodes.insert(signal.path(), signal.arguments().value(0).toUInt());
    emit m_nodeAdded.fired();
}

void MutterRemoteDesktop::onClosed()
{
    const bool wasStarted = m_started;
    m_started = false;
    m_ready = false;
    emit m_nodeAdded.fired();
    if (wasStarted)
        emit closed();
}

}  // namespace zarvo::wayland
