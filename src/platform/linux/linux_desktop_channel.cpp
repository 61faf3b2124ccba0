#include "linux_desktop_channel.h"

#include "desktop_context.h"

#include <QPointer>

namespace zarvo {

LinuxDesktopChannel::LinuxDesktopChannel()
{
    addProcessMethods(m_methods);
    addServiceMethods(m_methods);
    addLaunchMethods(m_methods);
    addLogFileMethods(m_methods);
    addBrowserMethods(m_methods);
    const auto desktop = std::make_shared<DesktopContext>([channel = QPointer(this)](const QVariantMap &event) {
        if (channel)
            emit channel->eventReceived(event);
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
}

LinuxDesktopChannel::~LinuxDesktopChannel() = default;

QCoro::Task<QVariant> LinuxDesktopChannel::invoke(QString method, QVariantMap arguments)
{
    const auto found = m_methods.constFind(method);
    if (found == m_methods.cend())
        throw NativeError(method + QStringLiteral(" is not supported on this platform yet"));
    co_return co_await (*found)(std::move(arguments));
}

}  // namespace zarvo
