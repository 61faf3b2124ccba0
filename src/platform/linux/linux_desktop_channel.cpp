#include "linux_desktop_channel.h"

#include "desktop_context.h"
#include "session/desktop_session_tracker.h"
#include "session_ui_launcher.h"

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
    addPointerMethods(m_methods, desktop);
    addKeyboardMethods(m_methods, desktop);
    addClipboardMethods(m_methods, desktop);
    addDisplayMethods(m_methods, desktop);
    addPrivacyMethods(m_methods, desktop);
    addCaptureMethods(m_methods, desktop);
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

QCoro::Task<QVariant> LinuxDesktopChannel::invoke(QString method, QVariantMap arguments)
{
    const auto found = m_methods.constFind(method);
    if (found == m_methods.cend())
        throw NativeError(method + QStringLiteral(" is not supported on this platform yet"));
    co_return co_await (*found)(std::move(arguments));
}

}  // namespace zarvo
