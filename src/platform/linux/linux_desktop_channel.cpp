#include "linux_desktop_channel.h"

#include "desktop_context.h"
#include "session/desktop_session_tracker.h"
#include "session_ui_launcher.h"
#include "wayland/wayland_desktop.h"
#include "wayland/wayland_desktop_methods.h"

#include <QCoreApplication>

namespace zarvo {

LinuxDesktopChannel::LinuxDesktopChannel() : m_uiLauncher(std::make_shared<SessionUiLauncher>())
{
    addProcessMethods(m_methods);
    addServiceMethods(m_methods);
    addLaunchMethods(m_methods, m_uiLauncher);
    addLogFileMethods(m_methods);
    addBrowserMethods(m_methods);
    const auto desktop = std::make_shared<DesktopContext>([this, alive = m_lifetime.token()](const QVariantMap &event) {
        if (alive)
            emit eventReceived(event);
    });
    addPointerMethods(m_x11Methods, desktop);
    addKeyboardMethods(m_x11Methods, desktop);
    addClipboardMethods(m_x11Methods, desktop);
    addDisplayMethods(m_x11Methods, desktop);
    addPrivacyMethods(m_x11Methods, desktop);
    addCaptureMethods(m_x11Methods, desktop);
    const auto wayland = std::make_shared<wayland::WaylandDesktop>(QCoreApplication::applicationFilePath());
    wayland::addWaylandInputMethods(m_waylandMethods, wayland);
    wayland::addWaylandScreenMethods(m_waylandMethods, wayland);
    wayland::addWaylandCaptureMethods(m_waylandMethods, wayland, desktop->emitEvent);
    addFileMethods(m_methods);
    addVisualEffectsMethods(m_methods);
    addPhoneMethods(m_methods);
    addAccountMethods(m_methods);
    DesktopSessionTracker &sessions = DesktopSessionTracker::instance();
    connect(&sessions, &DesktopSessionTracker::changed, this, [this, &sessions] {
        const auto session = sessions.known();
        QVariantMap event{{QStringLiteral("type"), QStringLiteral("desktopSessionChanged")},
                          {QStringLiteral("display"), session ? session->display : QString()},
                          {QStringLiteral("user"), session ? session->user : QString()}};
        if (session)
            event.insert(QStringLiteral("uid"), session->uid);
        emit eventReceived(event);
    });
}

LinuxDesktopChannel::~LinuxDesktopChannel() = default;

void LinuxDesktopChannel::endUserInterface()
{
    m_uiLauncher->stop();
}

void LinuxDesktopChannel::setUiLaunchSecrets(UiLaunchSecrets secrets)
{
    m_uiLauncher->setLaunchSecrets(std::move(secrets));
}

QCoro::Task<const NativeMethods *> LinuxDesktopChannel::desktopMethods()
{
    const auto session = co_await DesktopSessionTracker::instance().current();
    co_return session && session->type == QLatin1String("wayland") ? &m_waylandMethods : &m_x11Methods;
}

QCoro::Task<QVariant> LinuxDesktopChannel::invoke(QString method, QVariantMap arguments)
{
    if (const auto common = m_methods.constFind(method); common != m_methods.cend())
        co_return co_await (*common)(std::move(arguments));
    const auto alive = m_lifetime.token();
    const NativeMethods *desktop = co_await desktopMethods();
    if (!alive)
        throw NativeError(QStringLiteral("the native side is gone"));
    if (const auto found = desktop->constFind(method); found != desktop->cend())
        co_return co_await (*found)(std::move(arguments));
    if (m_x11Methods.contains(method) || m_waylandMethods.contains(method))
        throw NativeError(method + (desktop == &m_waylandMethods
                                        ? QStringLiteral(" is not available in a Wayland session yet")
                                        : QStringLiteral(" needs a Wayland session")));
    throw NativeError(method + QStringLiteral(" is not supported on this platform yet"));
}

}  // namespace zarvo
