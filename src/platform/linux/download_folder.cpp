#include "download_folder.h"

#include "platform/native_error.h"
#include "session/desktop_session_tracker.h"
#include "user_files.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace zarvo {

namespace {

constexpr qsizetype kLargestUserDirs = 1 << 16;

// The quoted value of a user-dirs.dirs line, with its backslash escapes undone.
QString unquote(const QByteArray &quoted)
{
    QByteArray value;
    for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size())
            ++i;
        value += quoted[i];
    }
    return QString::fromUtf8(value);
}

}  // namespace

QString downloadDirFromUserDirs(const QByteArray &text, const QString &home)
{
    QString path;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("XDG_DOWNLOAD_DIR="))
            continue;
        const QByteArray quoted = line.mid(qsizetype(sizeof "XDG_DOWNLOAD_DIR=") - 1);
        if (quoted.size() < 2 || !quoted.startsWith('"') || !quoted.endsWith('"'))
            continue;
        const QString value = unquote(quoted);
        if (value == QLatin1String("$HOME") || value.startsWith(QLatin1String("$HOME/")))
            path = home + value.mid(5);
        else if (value.startsWith(QLatin1Char('/')))
            path = value;
    }
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

QString downloadFolder(const DesktopUser &user)
{
    const FileRead settings = readRegularFile(user.configHome + QStringLiteral("/user-dirs.dirs"), kLargestUserDirs);
    const QString path = downloadDirFromUserDirs(settings.bytes.value_or(QByteArray()), user.home);
    return path.isEmpty() ? user.home + QStringLiteral("/Downloads") : path;
}

QCoro::Task<DesktopUser> findDesktopUser()
{
    DesktopUser user;
    DesktopSessionTracker &tracker = DesktopSessionTracker::instance();
    // A process on a display of its own works for its own account.
    if (!tracker.followsLogind()) {
        const passwd *own = getpwuid(geteuid());
        user.name = own ? QString::fromLocal8Bit(own->pw_name) : QString();
        user.uid = geteuid();
        user.gid = getegid();
        user.home = QDir::homePath();
        user.configHome = qEnvironmentVariable("XDG_CONFIG_HOME", user.home + QStringLiteral("/.config"));
        co_return user;
    }
    const auto session = co_await tracker.current();
    if (!session)
        throw NativeError(QStringLiteral("no user to receive the file: ") + noDesktopSessionReason());
    const passwd *account = getpwuid(session->uid);
    if (!account)
        throw NativeError(QStringLiteral("the session's user has no account entry"));
    user.name = QString::fromLocal8Bit(account->pw_name);
    user.uid = account->pw_uid;
    user.gid = account->pw_gid;
    user.home = QString::fromLocal8Bit(account->pw_dir);
    user.configHome = user.home + QStringLiteral("/.config");
    user.actAsUser = user.uid != 0;
    co_return user;
}

}  // namespace zarvo
