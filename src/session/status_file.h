#pragma once

#include "core/observable.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace zarvo {

class Controller;

// What the service process publishes about itself for zarvodeskctl, which may not use the bridge (only
// the launched UI holds its secret). `processStart` tells a live writer from a later process that got
// the same pid.
struct ServiceStatus {
    qint64 pid = 0;
    quint64 processStart = 0;  // start time of `pid` in clock ticks after boot (/proc/<pid>/stat)
    int bridgePort = -1;
    QString socketStatus;  // "", "connecting", "connected" or "reconnecting"
    QString socketId;
    QMap<QString, QString> sessions;  // viewer socket id -> its device code
};

// $XDG_STATE_HOME/zarvodesk/status.json (default ~/.local/state/zarvodesk/status.json).
QString serviceStatusPath();

QByteArray serviceStatusJson(const ServiceStatus &status);
// Nothing when the text is not a status file.
std::optional<ServiceStatus> parseServiceStatus(const QByteArray &text);

// Replaces the file atomically (a temporary file renamed over it), mode 0600. Answers an error text,
// empty on success.
QString writeServiceStatus(const QString &path, const ServiceStatus &status);

// The start time of a running process, nothing when no process has that pid.
std::optional<quint64> processStartTicks(qint64 pid);
// Whether the process that wrote `status` still runs (and is not a newer one with the same pid).
bool writerAlive(const ServiceStatus &status);

// Writes the status of this process from the store now and on every change of the signalling state,
// socket id or sessions; dropping the subscription removes the file.
[[nodiscard]] Subscription publishServiceStatus(Controller &store, QString path = serviceStatusPath());

}  // namespace zarvo
