#include "user_wayland_desktop.h"

#include "child_process.h"
#include "user_process.h"

#include <QFileInfo>

#include <stdexcept>

namespace zarvo::test {

namespace {

constexpr char kWaylandDisplay[] = "wayland-0";

void check(bool ready, const UserDaemon &daemon, const char *what)
{
    if (!ready)
        throw std::runtime_error(std::string(what) + " did not come up: " + daemon.log().toStdString());
}

}  // namespace

UserWaylandDesktop::UserWaylandDesktop(const QList<QSize> &monitors)
{
    const QString runtime = m_user.runtimeDir();
    m_bus = std::make_unique<UserDaemon>(m_user, loginEnvironment(m_user), QStringLiteral("dbus-daemon"),
                                         QStringList{QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--nopidfile"),
                                                     QStringLiteral("--address=") + sessionBusAddress()});
    check(m_bus->waitReady([&] { return QFileInfo::exists(runtime + QStringLiteral("/bus")); }), *m_bus,
          "the session bus");

    m_pipewire = std::make_unique<UserDaemon>(m_user, environment(), QStringLiteral("pipewire"), QStringList{});
    check(m_pipewire->waitReady([&] { return QFileInfo::exists(runtime + QStringLiteral("/pipewire-0")); }),
          *m_pipewire, "PipeWire");
    // Without the session manager the compositor's streams never get their first frame.
    m_wireplumber = std::make_unique<UserDaemon>(m_user, environment(), QStringLiteral("wireplumber"), QStringList{});
    check(m_wireplumber->waitReady([&] {
        return outputAsUser(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Metadata")})
            .contains(QLatin1String("\"default\""));
    }),
          *m_wireplumber, "WirePlumber");
    // The desktop's sound server, as GNOME runs it, with an output of its own for the monitor to record.
    m_pipewirePulse =
        std::make_unique<UserDaemon>(m_user, environment(), QStringLiteral("pipewire-pulse"), QStringList{});
    check(m_pipewirePulse->waitReady([&] { return QFileInfo::exists(runtime + QStringLiteral("/pulse/native")); }),
          *m_pipewirePulse, "PipeWire's PulseAudio server");
    check(!outputAsUser(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                  QStringLiteral("sink_name=desktop")})
               .isEmpty(),
          *m_pipewirePulse, "the sound output");

    QStringList arguments{QStringLiteral("--wayland"), QStringLiteral("--headless"), QStringLiteral("--no-x11"),
                          QStringLiteral("--wayland-display=") + QLatin1String(kWaylandDisplay)};
    for (const QSize &monitor : monitors)
        arguments << QStringLiteral("--virtual-monitor")
                  << QStringLiteral("%1x%2").arg(monitor.width()).arg(monitor.height());
    m_mutter = std::make_unique<UserDaemon>(m_user, environment(), QStringLiteral("mutter"), arguments);
    waitForCompositor();

    m_leader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startAsUser(m_leader, m_user, environment(), QStringLiteral("sleep"), {QStringLiteral("infinity")});
    if (!m_leader.waitForStarted(5000))
        throw std::runtime_error("the session leader did not start");
}

UserWaylandDesktop::~UserWaylandDesktop()
{
    endChildProcess(m_leader);
    m_mutter.reset();
    m_pipewirePulse.reset();
    m_wireplumber.reset();
    m_pipewire.reset();
    m_bus.reset();
}

void UserWaylandDesktop::waitForCompositor()
{
    // The remote-desktop names come last in the compositor's start-up; the Wayland socket before them.
    const QString socket = m_user.runtimeDir() + QLatin1Char('/') + QLatin1String(kWaylandDisplay);
    const auto offers = [this](const char *name) {
        return outputAsUser(QStringLiteral("gdbus"),
                            {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                             QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                             QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QString::fromLatin1(name)})
            .contains(QLatin1String("true"));
    };
    check(m_mutter->waitReady([&] {
        return QFileInfo::exists(socket) && offers("org.gnome.Mutter.RemoteDesktop") &&
               offers("org.gnome.Mutter.ScreenCast") && offers("org.gnome.Mutter.DisplayConfig");
    }),
          *m_mutter, "mutter");
}

QString UserWaylandDesktop::sessionBusAddress() const
{
    return QStringLiteral("unix:path=") + m_user.runtimeDir() + QStringLiteral("/bus");
}

QString UserWaylandDesktop::waylandDisplay() const
{
    return QString::fromLatin1(kWaylandDisplay);
}

LoginSession UserWaylandDesktop::loginSession(const QString &id) const
{
    LoginSession session;
    session.id = id;
    session.user = m_user.name();
    session.uid = m_user.uid();
    session.type = QStringLiteral("wayland");
    session.leader = sessionLeader();
    session.runtimePath = m_user.runtimeDir();
    return session;
}

QProcessEnvironment UserWaylandDesktop::environment() const
{
    QProcessEnvironment environment = loginEnvironment(m_user);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    // Nothing here offers the accessibility bus; GTK would wait for it.
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    return environment;
}

QString UserWaylandDesktop::outputAsUser(const QString &program, const QStringList &arguments) const
{
    return test::outputAsUser(m_user, environment(), program, arguments);
}

int UserWaylandDesktop::screenCastNodes() const
{
    return int(outputAsUser(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")})
                   .count(QStringLiteral("Stream/Output/Video")));
}

}  // namespace zarvo::test
