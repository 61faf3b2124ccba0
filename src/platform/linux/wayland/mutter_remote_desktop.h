#pragma once

#include "core/lifetime_guard.h"
#include "holder_protocol.h"
#include "mutter_bus.h"
#include "mutter_screen_cast.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QDBusServiceWatcher;

namespace zarvo::wayland {

// One remote-desktop session of GNOME's compositor with a linked screen cast of every monitor, through
// its private org.gnome.Mutter.RemoteDesktop and ScreenCast interfaces on the user's session bus. No
// prompt: these interfaces are for the desktop's own remote access. The session belongs to the bus
// connection that made it and ends with it, so the process that owns this object owns the session.
// Only calls that mutter 43 and current GNOME both offer are used. Event loop only.
class MutterRemoteDesktop : public QObject {
    Q_OBJECT
public:
    explicit MutterRemoteDesktop(QDBusConnection bus);
    ~MutterRemoteDesktop() override;

    // Creates and starts the session, waits for each monitor's PipeWire node and readies the
    // compositor's pointer and keyboard for the first input. Throws MutterError. Once.
    QCoro::Task<SessionDescription> open();
    // Hands one input request on to the compositor; input before open() finished is dropped.
    void inject(const HolderRequest &request);
    // Ends the session (also at destruction).
    void stop();
    // The session's object on the bus, once open() created it.
    QString sessionPath() const { return m_sessionPath; }

signals:
    // The compositor ended the session, or went away, or the session bus did.
    void closed();

private slots:
    void onClosed();

private:
    QCoro::Task<> readyInput();
    // A session call whose answer nobody waits for; a failure is printed.
    void notify(const QString &method, const QVariantList &arguments);

    QDBusConnection m_bus;
    // A compositor that crashes sends no Closed: its name leaving the bus says it.
    std::unique_ptr<QDBusServiceWatcher> m_compositorWatcher;
    QString m_sessionPath;
    MutterScreenCast m_cast;
    QHash<QString, QRect> m_geometries;  // connector -> layout
    bool m_started = false;
    bool m_ready = false;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo::wayland
