#include "logind_seat.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <pwd.h>

#include <stdexcept>

namespace zarvo {

namespace {

// logind answers at once; a bus that does not must not hold a session start for long.
constexpr int kCallTimeoutMs = 3000;

QCoro::Task<QDBusMessage> call(QDBusConnection bus, QDBusMessage message)
{
    const QDBusMessage reply = co_await bus.asyncCall(message, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(
            QStringLiteral("logind: %1: %2").arg(message.member(), reply.errorMessage()).toStdString());
    co_return reply;
}

QDBusMessage propertiesCall(const QString &path, const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(logind::kService), path,
                                                          QString::fromLatin1(logind::kPropertiesInterface), method);
    message.setArguments(arguments);
    return message;
}

QCoro::Task<QVariant> property(QDBusConnection bus, QString path, QString interface, QString name)
{
    const QDBusMessage reply = co_await call(bus, propertiesCall(path, QStringLiteral("Get"), {interface, name}));
    co_return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QCoro::Task<QVariantMap> allProperties(QDBusConnection bus, QString path, QString interface)
{
    const QDBusMessage reply = co_await call(bus, propertiesCall(path, QStringLiteral("GetAll"), {interface}));
    QVariantMap properties;
    reply.arguments().value(0).value<QDBusArgument>() >> properties;
    co_return properties;
}

// A (so) or (uo) structure: its first member and its object path.
template <typename First>
std::pair<First, QString> memberAndPath(const QVariant &value)
{
    First first{};
    QDBusObjectPath path;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> first >> path;
    argument.endStructure();
    return {first, path.path()};
}

QString homeOf(uint uid)
{
    const passwd *account = getpwuid(uid);
    return account ? QString::fromLocal8Bit(account->pw_dir) : QString();
}

}  // namespace

QCoro::Task<QString> seatPath(QDBusConnection bus)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(logind::kService), QString::fromLatin1(logind::kManagerPath),
                                       QString::fromLatin1(logind::kManagerInterface), QStringLiteral("GetSeat"));
    message.setArguments({QString::fromLatin1(logind::kSeat)});
    const QDBusMessage reply = co_await call(bus, message);
    co_return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

QCoro::Task<std::optional<DesktopSession>> readActiveSession(QDBusConnection bus, QString seatPath)
{
    const QVariant active =
        co_await property(bus, seatPath, QString::fromLatin1(logind::kSeatInterface), QStringLiteral("ActiveSession"));
    const auto [activeId, sessionPath] = memberAndPath<QString>(active);
    if (activeId.isEmpty() || sessionPath.isEmpty() || sessionPath == QLatin1String("/"))
        co_return std::nullopt;
    const QVariantMap properties =
        co_await allProperties(bus, sessionPath, QString::fromLatin1(logind::kSessionInterface));
    DesktopSession session;
    session.id = properties.value(QStringLiteral("Id")).toString();
    session.user = properties.value(QStringLiteral("Name")).toString();
    session.display = properties.value(QStringLiteral("Display")).toString();
    session.type = properties.value(QStringLiteral("Type")).toString();
    session.remote = properties.value(QStringLiteral("Remote")).toBool();
    const auto [uid, userPath] = memberAndPath<uint>(properties.value(QStringLiteral("User")));
    session.uid = uid;
    session.home = homeOf(session.uid);
    if (!userPath.isEmpty() && userPath != QLatin1String("/")) {
        const QVariant runtimePath = co_await property(bus, userPath, QString::fromLatin1(logind::kUserInterface),
                                                       QStringLiteral("RuntimePath"));
        session.runtimePath = runtimePath.toString();
    }
    co_return session;
}

}  // namespace zarvo
