#include "session_environment.h"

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
    return environment;
}

}  // namespace zarvo
