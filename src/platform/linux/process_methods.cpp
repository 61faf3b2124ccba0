// The process's own facts: its command line, whether its user may administer the machine, and whether
// it runs as the system service.
#include "linux_desktop_channel.h"
#include "service_identity.h"

#include <QCoreApplication>

#include <grp.h>
#include <unistd.h>

#include <vector>

namespace zarvo {

namespace {

QCoro::Task<QVariant> getWindowsCommandLineArgs(QVariantMap)
{
    QVariantList arguments;
    for (const QString &argument : QCoreApplication::arguments())
        arguments.append(argument);
    co_return arguments;
}

bool inAdministratorGroup()
{
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgroups(count, groups.data()) < 0)
        return false;
    for (gid_t gid : groups) {
        const group *entry = getgrgid(gid);
        if (!entry)
            continue;
        const QString name = QString::fromLocal8Bit(entry->gr_name);
        if (name == QLatin1String("sudo") || name == QLatin1String("wheel") || name == QLatin1String("admin"))
            return true;
    }
    return false;
}

QCoro::Task<QVariant> isUserAdministrator(QVariantMap)
{
    co_return geteuid() == 0 || inAdministratorGroup();
}

QCoro::Task<QVariant> isRunningAsSystem(QVariantMap)
{
    co_return runsAsSystemService();
}

}  // namespace

void addProcessMethods(NativeMethods &methods)
{
    methods.insert(QStringLiteral("getWindowsCommandLineArgs"), getWindowsCommandLineArgs);
    methods.insert(QStringLiteral("isUserAdministrator"), isUserAdministrator);
    methods.insert(QStringLiteral("isRunningAsSystem"), isRunningAsSystem);
}

}  // namespace zarvo
