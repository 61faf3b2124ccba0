// Starting the UI process in the interactive user's session.
#include "command_runner.h"
#include "core/log.h"
#include "graphical_session.h"
#include "linux_desktop_channel.h"
#include "service_identity.h"

#include <QCoreApplication>

#include <unistd.h>

namespace zarvo {

namespace {

QStringList uiArguments(const QString &wsPort)
{
    return {QStringLiteral("--hide=1"), QStringLiteral("--wsPort=") + wsPort};
}

// A development session: this process already has a display, so the UI goes there as the same user.
bool launchOnOwnDisplay(const QString &wsPort)
{
    return startDetached(QCoreApplication::applicationFilePath(), uiArguments(wsPort), environmentForChildren());
}

// The service (root, no display): the UI goes into the active graphical session as its user. The
// environment travels through runuser, never on a command line that other users could read.
QCoro::Task<bool> launchIntoUserSession(QString wsPort)
{
    const auto session = co_await findActiveGraphicalSession();
    if (!session) {
        zarvoPrint(QStringLiteral("launchApp"), QStringLiteral("no active graphical session"));
        co_return false;
    }
    QProcessEnvironment environment = environmentForChildren();
    environment.insert(QStringLiteral("DISPLAY"), session->display);
    if (!session->xauthority.isEmpty())
        environment.insert(QStringLiteral("XAUTHORITY"), session->xauthority);
    const QString runtimeDir = QStringLiteral("/run/user/") + QString::number(session->uid);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtimeDir + QStringLiteral("/bus"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_STATE_HOME"));
    const QStringList arguments = QStringList{QStringLiteral("-u"), session->user, QStringLiteral("--"),
                                              QCoreApplication::applicationFilePath()} +
                                  uiArguments(wsPort);
    co_return startDetached(QStringLiteral("runuser"), arguments, environment);
}

QCoro::Task<QVariant> launchApp(QVariantMap arguments)
{
    const QString wsPort = arguments.value(QStringLiteral("wsPort")).toString();
    bool numeric = false;
    wsPort.toUShort(&numeric);
    if (!numeric)
        throw NativeError(QStringLiteral("wsPort is not a port number: ") + wsPort);
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || geteuid() != 0)
        co_return launchOnOwnDisplay(wsPort);
    co_return co_await launchIntoUserSession(wsPort);
}

}  // namespace

void addLaunchMethods(NativeMethods &methods)
{
    methods.insert(QStringLiteral("launchApp"), launchApp);
}

}  // namespace zarvo
