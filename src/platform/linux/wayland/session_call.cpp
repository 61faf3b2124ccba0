#include "session_call.h"

#include "core/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace zarvo::wayland {

void callSession(QDBusConnection &bus, const QString &sessionPath, const QString &method, const QVariantList &arguments,
                 QObject *context)
{
    constexpr int kCallTimeoutMs = 5000;
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), sessionPath,
                                       QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
    message.setArguments(arguments);
    auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(message, kCallTimeoutMs), context);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, context, [method](QDBusPendingCallWatcher *finished) {
        if (finished->isError())
            zarvoPrint(QStringLiteral("remote desktop: ") + method, finished->error().message());
        finished->deleteLater();
    });
}

}  // namespace zarvo::wayland
