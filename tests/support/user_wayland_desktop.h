#pragma once

#include "logind_stand_in.h"
#include "throwaway_user.h"
#include "user_daemon.h"

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include <memory>

namespace zarvo::test {

// A GNOME Wayland login of a throw-away user, as a display manager and the user's systemd leave it:
// the user's session bus at <runtime>/bus (where /run/user/UID/bus would be), PipeWire with WirePlumber
// and its PulseAudio server (with a silent output),
// and a headless mutter with virtual monitors (side by side) and no Xwayland, every one run as the user with the
// user's runtime folder, plus a session leader. Nothing here tells logind: see loginSession(). Throws
// std::runtime_error with the failing part's log when a part does not come up; stopped with the object.
class UserWaylandDesktop {
public:
    explicit UserWaylandDesktop(const QList<QSize> &monitors = {{1280, 720}});
    ~UserWaylandDesktop();
    UserWaylandDesktop(const UserWaylandDesktop &) = delete;
    UserWaylandDesktop &operator=(const UserWaylandDesktop &) = delete;

    const ThrowawayUser &user() const { return m_user; }
    QString sessionBusAddress() const;  // "unix:path=<runtime>/bus"
    QString waylandDisplay() const;     // the socket's name in the runtime folder
    qint64 sessionLeader() const { return m_leader.processId(); }
    qint64 compositor() const { return m_mutter->processId(); }
    qint64 pipewire() const { return m_pipewire->processId(); }
    // The compositor crashes (SIGKILL): its sessions end without a word.
    void killCompositor() { m_mutter->kill(); }

    // This desktop as logind would describe its session `id`: type "wayland", no X display.
    LoginSession loginSession(const QString &id) const;
    // The environment of a program the user runs on this desktop.
    QProcessEnvironment environment() const;
    // Runs a short command as the user on this desktop and answers its standard output ("" on failure).
    QString outputAsUser(const QString &program, const QStringList &arguments) const;
    // How many of the desktop's PipeWire nodes are the compositor's screen-cast streams.
    int screenCastNodes() const;

private:
    void waitForCompositor();

    ThrowawayUser m_user;
    std::unique_ptr<UserDaemon> m_bus;
    std::unique_ptr<UserDaemon> m_pipewire;
    std::unique_ptr<UserDaemon> m_wireplumber;
    std::unique_ptr<UserDaemon> m_pipewirePulse;
    std::unique_ptr<UserDaemon> m_mutter;
    QProcess m_leader;
};

}  // namespace zarvo::test
