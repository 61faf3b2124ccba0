#include "mutter_bus.h"

#include "holder_protocol.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusVariant>

namespace zarvo::wayland {

using namespace mutter;

namespace {

constexpr int kCallTimeoutMs = 5000;
constexpr char kDisplayConfig[] = "org.gnome.Mutter.DisplayConfig";
constexpr char kDisplayConfigPath[] = "/org/gnome/Mutter/DisplayConfig";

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

// The connectors of GetCurrentState's logical monitors a(iiduba(ssss)a{sv}).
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

QCoro::Task<QDBusMessage> callMutter(QDBusConnection bus, QString service, QString path, QString interface,
                                     QString method, QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    const QDBusMessage reply = co_await bus.asyncCall(message, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return reply;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        throw MutterError(
            QStringLiteral("the compositor does not offer %1 (only GNOME's mutter does)").arg(service).toStdString());
    throw MutterError(QStringLiteral("%1.%2: %3").arg(interface, method, reply.errorMessage()).toStdString());
}

QCoro::Task<QVariant> mutterProperty(QDBusConnection bus, QString service, QString path, QString interface,
                                     QString name)
{
    const QDBusMessage reply =
        co_await callMutter(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("Get"), {interface, name});
    co_return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QCoro::Task<QStringList> shownConnectors(QDBusConnection bus)
{
    const QDBusMessage reply = co_await callMutter(bus, mutter::name(kDisplayConfig), mutter::name(kDisplayConfigPath),
                                                   mutter::name(kDisplayConfig), QStringLiteral("GetCurrentState"), {});
    if (reply.signature() != QLatin1String("ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}"))
        throw MutterError("DisplayConfig.GetCurrentState answered an unknown layout: " +
                          reply.signature().toStdString());
    QStringList connectors = connectorsOfLogicalMonitors(reply.arguments().value(2).value<QDBusArgument>());
    if (connectors.isEmpty())
        throw MutterError("the compositor shows no monitor");
    co_return connectors.mid(0, kMaxStreams);
}

QCoro::Task<QRect> streamGeometry(QDBusConnection bus, QString streamPath)
{
    const QVariant parameters = co_await mutterProperty(bus, mutter::name(kScreenCast), streamPath,
                                                        mutter::name(kScreenCastStream), QStringLiteral("Parameters"));
    QVariantMap values;
    parameters.value<QDBusArgument>() >> values;
    if (!values.contains(QStringLiteral("position")) || !values.contains(QStringLiteral("size")))
        throw MutterError("a monitor stream has no position or size");
    const QPoint size = pairOf(values.value(QStringLiteral("size")));
    co_return QRect(pairOf(values.value(QStringLiteral("position"))), QSize(size.x(), size.y()));
}

}  // namespace zarvo::wayland
