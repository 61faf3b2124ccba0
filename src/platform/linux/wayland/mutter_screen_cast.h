#pragma once

#include "core/lifetime_guard.h"
#include "core/wake_signal.h"
#include "holder_protocol.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>

class QDBusMessage;

namespace zarvo::wayland {

// One screen-cast session of GNOME's compositor recording monitors: linked to a remote-desktop session
// (which starts it) or a cast of its own (start(), stopped with the object). Event loop only.
class MutterScreenCast : public QObject {
    Q_OBJECT
public:
    explicit MutterScreenCast(QDBusConnection bus);
    ~MutterScreenCast() override;

    // Creates the session, linked to the remote-desktop session `remoteDesktopSessionId` unless that is
    // empty, and records each of `connectors` with the pointer drawn in. Throws MutterError. Once.
    QCoro::Task<> record(QStringList connectors, QString remoteDesktopSessionId);
    // Starts a cast of its own. Throws MutterError.
    QCoro::Task<> start();
    // Once started, each recorded monitor's stream, in the order recorded: its PipeWire node and its
    // place in the layout. Throws MutterError, also when the cast is abandoned meanwhile.
    QCoro::Task<QList<MonitorStream>> streams();
    // The stream object of a recorded connector; empty for another.
    QString streamPath(const QString &connector) const { return m_streamPaths.value(connector); }
    // The session went (closed, or the compositor did): a wait for the streams ends with an error.
    void abandon();

    static constexpr int kCursorEmbedded = 1;

private slots:
    void onStreamAdded(const QDBusMessage &signal);
    void onClosed() { abandon(); }

private:
    QCoro::Task<> waitForNodes();
    void stop();

    QDBusConnection m_bus;
    QString m_path;
    QStringList m_connectors;
    QHash<QString, QString> m_streamPaths;  // connector -> stream object
    QHash<QString, quint32> m_nodes;        // stream object -> PipeWire node
    bool m_ownCast = false;                 // not linked to a remote-desktop session
    bool m_abandoned = false;
    WakeSignal m_nodeAdded;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo::wayland
