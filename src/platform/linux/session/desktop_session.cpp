#include "desktop_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sys/stat.h>

namespace zarvo {

namespace {

constexpr qint64 kLargestEnvironment = 1 << 20;

QMap<QByteArray, QByteArray> processEnvironment(const QString &pid)
{
    QMap<QByteArray, QByteArray> environment;
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return environment;
    for (const QByteArray &entry : file.read(kLargestEnvironment).split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            environment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return environment;
}

}  // namespace

bool DesktopSession::servable() const
{
    return unservableReason().isEmpty();
}

QString DesktopSession::unservableReason() const
{
    if (remote)
        return QStringLiteral("the active session is a remote login, not this computer's desktop");
    // A Wayland session is reached through its user's session bus and compositor, in the runtime folder.
    if (type == QLatin1String("wayland"))
        return runtimePath.isEmpty() ? QStringLiteral("the active Wayland session has no runtime folder") : QString();
    if (type != QLatin1String("x11") || display.isEmpty())
        return QStringLiteral("the active session (%1) has no X display")
            .arg(type.isEmpty() ? QStringLiteral("unknown") : type);
    return {};
}

QString DesktopSession::soundServer() const
{
    return runtimePath.isEmpty() ? QString() : QStringLiteral("unix:") + runtimePath + QStringLiteral("/pulse/native");
}

QString DesktopSession::soundCookieFile() const
{
    return home.isEmpty() ? QString() : home + QStringLiteral("/.config/pulse/cookie");
}

bool DesktopSession::sameAs(const DesktopSession &other) const
{
    return id == other.id && uid == other.uid && display == other.display && type == other.type &&
           runtimePath == other.runtimePath && remote == other.remote;
}

QString noDesktopSessionReason()
{
    return QStringLiteral("no one is logged in to a graphical session on this computer");
}

QString findXAuthority(uint uid, const QString &display, const QString &home)
{
    const QByteArray wantedDisplay = display.toLocal8Bit();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toUInt(&numeric);
        if (!numeric)
            continue;
        struct stat info {};
        if (stat(QFile::encodeName(QStringLiteral("/proc/") + pid).constData(), &info) != 0 || info.st_uid != uid)
            continue;
        const auto environment = processEnvironment(pid);
        if (environment.value("DISPLAY") == wantedDisplay && environment.contains("XAUTHORITY"))
            return QString::fromLocal8Bit(environment.value("XAUTHORITY"));
    }
    const QString fallback = home + QStringLiteral("/.Xauthority");
    return !home.isEmpty() && QFileInfo::exists(fallback) ? fallback : QString();
}

}  // namespace zarvo
