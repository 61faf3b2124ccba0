#pragma once

#include "platform/zarvo_simulator_platform.h"

#include <QHash>

#include <functional>

namespace zarvo {

using NativeMethod = std::function<QCoro::Task<QVariant>(QVariantMap arguments)>;
using NativeMethods = QHash<QString, NativeMethod>;

// The Linux (X11, systemd) native side. Each subject adds its methods to the table; a method that no
// subject offers yet answers a NativeError "not supported".
class LinuxDesktopChannel final : public ZarvoSimulatorPlatform {
    Q_OBJECT
public:
    LinuxDesktopChannel();
    ~LinuxDesktopChannel() override;

    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) override;

private:
    NativeMethods m_methods;
};

// The subjects' method tables.
void addProcessMethods(NativeMethods &methods);
void addServiceMethods(NativeMethods &methods);
void addLaunchMethods(NativeMethods &methods);
void addLogFileMethods(NativeMethods &methods);
void addBrowserMethods(NativeMethods &methods);

}  // namespace zarvo
