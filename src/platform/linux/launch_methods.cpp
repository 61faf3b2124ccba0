// Starting the UI process in the served desktop session, and what the program learns of that session.
#include "linux_desktop_channel.h"
#include "session/desktop_session_tracker.h"
#include "session_ui_launcher.h"

namespace zarvo {

namespace {

QCoro::Task<QVariant> launchApp(std::shared_ptr<SessionUiLauncher> launcher, QVariantMap arguments)
{
    const QString wsPort = arguments.value(QStringLiteral("wsPort")).toString();
    bool numeric = false;
    wsPort.toUShort(&numeric);
    if (!numeric)
        throw NativeError(QStringLiteral("wsPort is not a port number: ") + wsPort);
    co_return co_await launcher->launch(wsPort);
}

// The session the agent serves, for capture: its display and user (name and uid). A native error says
// why there is none the agent can work in.
QCoro::Task<QVariant> getDesktopSession(QVariantMap)
{
    const auto session = co_await DesktopSessionTracker::instance().current();
    if (!session)
        throw NativeError(noDesktopSessionReason());
    if (!session->servable())
        throw NativeError(session->unservableReason());
    co_return QVariantMap{{QStringLiteral("display"), session->display},
                          {QStringLiteral("user"), session->user},
                          {QStringLiteral("uid"), session->uid},
                          {QStringLiteral("type"), session->type}};
}

}  // namespace

void addLaunchMethods(NativeMethods &methods, std::shared_ptr<SessionUiLauncher> launcher)
{
    methods.insert(QStringLiteral("launchApp"),
                   [launcher](QVariantMap arguments) { return launchApp(launcher, std::move(arguments)); });
    methods.insert(QStringLiteral("getDesktopSession"), getDesktopSession);
}

}  // namespace zarvo
