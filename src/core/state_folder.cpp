#include "state_folder.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace zarvo {

namespace {

QString homeFolder()
{
    QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    const passwd *entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? QString::fromLocal8Bit(entry->pw_dir) : QDir::homePath();
}

}  // namespace

QString stateFolder()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (stateHome.isEmpty())
        stateHome = homeFolder() + QStringLiteral("/.local/state");
    return stateHome + QStringLiteral("/zarvodesk");
}

}  // namespace zarvo
