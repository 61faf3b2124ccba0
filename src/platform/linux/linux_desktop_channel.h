#pragma once

#include "core/lifetime_guard.h"
#include "platform/zarvo_simulator_platform.h"

#include <QHash>

#include <functional>
#include <memory>

namespace zarvo {

struct DesktopContext;
class SessionUiLauncher;
struct UiLaunchSecrets;

using NativeMethod = std::function<QCoro::Task<QVariant>(QVariantMap arguments)>;
using NativeMethods = QHash<QString, NativeMethod>;

// The Linux (X11, Wayland, systemd) native side. Each subject adds its methods to a table: the desktop's
// subjects (input, clipboard, screens, capture) to the table of their backend, X11 or Wayland, which the
// served session's type chooses per call; the others to the common one. A method that no subject offers
// answers a NativeError "not supported", one that only the other backend offers says so.
class LinuxDesktopChannel final : public ZarvoSimulatorPlatform {
    Q_OBJECT
public:
    LinuxDesktopChannel();
    ~LinuxDesktopChannel() override;

    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) override;
    // The service is stopping: its UI process is told to end now, in parallel with the exit sequence.
    void endUserInterface();
    // Each UI process launched from now on carries a secret of its own (the bridge's).
    void setUiLaunchSecrets(UiLaunchSecrets secrets);

private:
    QCoro::Task<const NativeMethods *> desktopMethods();

    NativeMethods m_methods;
    NativeMethods m_x11Methods;
    NativeMethods m_waylandMethods;
    // Owned here so that the UI ends with the service.
    std::shared_ptr<SessionUiLauncher> m_uiLauncher;
    LifetimeGuard m_lifetime;
};

// The subjects' method tables.
void addProcessMethods(NativeMethods &methods);
void addServiceMethods(NativeMethods &methods);
void addLaunchMethods(NativeMethods &methods, std::shared_ptr<SessionUiLauncher> launcher);
void addLogFileMethods(NativeMethods &methods);
void addBrowserMethods(NativeMethods &methods);
void addPointerMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop);
void addKeyboardMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop);
void addClipboardMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop);
void addDisplayMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop);
void addPrivacyMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop);
void addCaptureMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop);
void addFileMethods(NativeMethods &methods);
void addVisualEffectsMethods(NativeMethods &methods);
void addPhoneMethods(NativeMethods &methods);
void addAccountMethods(NativeMethods &methods);

}  // namespace zarvo
