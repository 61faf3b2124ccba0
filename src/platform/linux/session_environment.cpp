#include "session_environment.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>

namespace zarvo {

namespace {

constexpr char kSystemPath[] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

}  // namespace

QProcessEnvironment sessionEnvironment(const DesktopSession &session, const QProcessEnvironment &handedOn,
                                       const QString &xauthority)
{
    QProcessEnvironment environment = handedOn;
    environment.insert(QStringLiteral("PATH"), QString::fromLatin1(kSystemPath));
    if (const QString lang = qEnvironmentVariable("LANG"); !lang.isEmpty())
        environment.insert(QStringLiteral("LANG"), lang);
    if (!session.display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), session.display);
    if (!xauthority.isEmpty())
        environment.insert(QStringLiteral("XAUTHORITY"), xauthority);
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), session.type);
    environment.insert(QStringLiteral("XDG_SESSION_ID"), session.id);
    if (!session.runtimePath.isEmpty()) {
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.runtimePath);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + session.runtimePath + QStringLiteral("/bus"));
    }
    if (session.type == QLatin1String("wayland")) {
        if (const QString socket = waylandDisplayIn(session.runtimePath); !socket.isEmpty())
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    }
    return environment;
}

QString waylandDisplayIn(const QString &runtimePath)
{
    if (runtimePath.isEmpty())
        return {};
    QStringList names = QDir(runtimePath).entryList({QStringLiteral("wayland-*")}, QDir::System | QDir::Files);
    // "wayland-2" before "wayland-10".
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    for (const QString &name : names) {
        struct stat info {};
        const QByteArray path = QFile::encodeName(runtimePath + QLatin1Char('/') + name);
        if (::lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            return name;
    }
    return {};
}

}  // namespace zarvo
