#include "mutter_screen_cast.h"

#include "core/async.h"
#include "mutter_bus.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

namespace zarvo::wayland {

using namespace mutter;

namespace {

constexpr std::chrono::seconds kNodesLimit{10};

}  // namespace

MutterScreenCast::MutterScreenCast(QDBusConnection bus) : m_bus(std::move(bus)) {}

MutterScreenCast::~MutterScreenCast()
{
    stop();
}

QCoro::Task<> MutterScreenCast::record(QStringList connectors, QString remoteDesktopSessionId)
{
    const auto alive = m_lifetime.token();
    QVariantMap options;
    if (!remoteDesktopSessionId.isEmpty())
        options.insert(QStringLiteral("remote-desktop-session-id"), remoteDesktopSessionId);
    const QDBusMessage created = co_await callMutter(m_bus, name(kScreenCast), name(kScreenCastPath), name(kScreenCast),
                                                     QStringLiteral("CreateSession"), {options});
    if (!alive)
        co_return;
    m_path = created.arguments().value(0).value<QDBusObjectPath>().path();
    m_ownCast = remoteDesktopSessionId.isEmpty();
    if (m_ownCast)
        m_bus.connect(name(kScreenCast), m_path, name(kScreenCastSession), QStringLiteral("Closed"), this,
                      SLOT(onClosed()));
    for (const QString &connector : connectors) {
        const QVariantMap recordOptions{{QStringLiteral("cursor-mode"), QVariant::fromValue(uint(kCursorEmbedded))}};
        const QDBusMessage recorded = co_await callMutter(m_bus, name(kScreenCast), m_path, name(kScreenCastSession),
                                                          QStringLiteral("RecordMonitor"), {connector, recordOptions});
        if (!alive)
            co_return;
        const QString streamPath = recorded.arguments().value(0).value<QDBusObjectPath>().path();
        m_connectors.append(connector);
        m_streamPaths.insert(connector, streamPath);
        m_bus.connect(name(kScreenCast), streamPath, name(kScreenCastStream), QStringLiteral("PipeWireStreamAdded"),
                      this, SLOT(onStreamAdded(QDBusMessage)));
    }
}

QCoro::Task<> MutterScreenCast::start()
{
    co_await callMutter(m_bus, name(kScreenCast), m_path, name(kScreenCastSession), QStringLiteral("Start"), {});
}

QCoro::Task<QList<MonitorStream>> MutterScreenCast::streams()
{
    const auto alive = m_lifetime.token();
    co_await withTimeLimit(waitForNodes(), kNodesLimit, QStringLiteral("the compositor's PipeWire streams"));
    QList<MonitorStream> found;
    for (const QString &connector : std::as_const(m_connectors)) {
        const QString streamPath = m_streamPaths.value(connector);
        const QRect geometry = co_await streamGeometry(m_bus, streamPath);
        if (!alive || m_abandoned)
            throw MutterError("the compositor closed the session while it started");
        found.append({connector, m_nodes.value(streamPath), geometry});
    }
    co_return found;
}

QCoro::Task<> MutterScreenCast::waitForNodes()
{
    const auto alive = m_lifetime.token();
    while (!m_abandoned && m_nodes.size() < m_streamPaths.size()) {
        co_await NextWake(m_nodeAdded);
        if (!alive)
            co_return;
    }
    if (m_abandoned)
        throw MutterError("the compositor closed the session while it started");
}

void MutterScreenCast::abandon()
{
    m_abandoned = true;
    emit m_nodeAdded.fired();
}

void MutterScreenCast::onStreamAdded(const QDBusMessage &signal)
{
    m_nodes.insert(signal.path(), signal.arguments().value(0).toUInt());
    emit m_nodeAdded.fired();
}

void MutterScreenCast::stop()
{
    // A linked cast ends with its remote-desktop session; one of its own is ended here.
    if (!m_ownCast || m_abandoned || m_path.isEmpty())
        return;
    m_abandoned = true;
    m_bus.send(
        QDBusMessage::createMethodCall(name(kScreenCast), m_path, name(kScreenCastSession), QStringLiteral("Stop")));
}

}  // namespace zarvo::wayland
