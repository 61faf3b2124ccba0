#include "linux_desktop_channel.h"

namespace zarvo {

LinuxDesktopChannel::LinuxDesktopChannel()
{
    addProcessMethods(m_methods);
    addServiceMethods(m_methods);
    addLaunchMethods(m_methods);
    addLogFileMethods(m_methods);
    addBrowserMethods(m_methods);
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
