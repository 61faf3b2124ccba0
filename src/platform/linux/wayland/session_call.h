#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

class QObject;

namespace zarvo::wayland {

// Calls `method` of the remote-desktop session at `sessionPath` without waiting for the answer (calls
// on one connection arrive in the order they were made); a failure is printed. The answer is dropped
// once `context` is gone.
void callSession(QDBusConnection &bus, const QString &sessionPath, const QString &method, const QVariantList &arguments,
                 QObject *context);

}  // namespace zarvo::wayland
