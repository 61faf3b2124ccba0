#pragma once

#include "core/compositor_stream.h"
#include "native_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace zarvo {

// The one door to the operating system. Each operation is one named method call with named arguments
// ("zarvo_simulator"), answered with one result; the native side also pushes events
// ("zarvo_simulator/events") through eventReceived. Operations add no logic of their own: a backend
// implements invoke(), and a result of the wrong type is a NativeError.
//
// Threading: call from the event loop only; results and events arrive on it.
class ZarvoSimulatorPlatform : public QObject {
    Q_OBJECT
public:
    using CommandLine = QList<std::optional<QString>>;

    ~ZarvoSimulatorPlatform() override;

    // The process-wide default instance. Until one is installed, every call is a NativeError.
    static ZarvoSimulatorPlatform &instance();
    // Installs the default instance (nullptr uninstalls) and makes the default instance the writer of
    // the log file (core/log.h). The caller keeps ownership.
    static void setInstance(ZarvoSimulatorPlatform *platform);

    // One native method call. Throws NativeError for the native side's failures.
    virtual QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) = 0;

    // Process, service and system.
    QCoro::Task<CommandLine> getWindowsCommandLineArgs();
    QCoro::Task<bool> isUserAdministrator();
    QCoro::Task<bool> isRunningAsSystem();
    QCoro::Task<bool> registerService();
    QCoro::Task<bool> launchApp(QString wsPort);
    QCoro::Task<> setServiceStartupType(QString flag);
    QCoro::Task<int> stopService();
    QCoro::Task<> writeLog(QString str);
    QCoro::Task<> openBrowser(QString url);

    // Screen, displays and desktop.
    QCoro::Task<std::optional<QByteArray>> captureScreen(int quality, double scale);
    QCoro::Task<> changePrivacyScreen(int mode, QString txt, QString img);
    QCoro::Task<int> createDisplay();
    QCoro::Task<bool> removeDisplay(int displayId);
    QCoro::Task<bool> initParsecVdd();
    QCoro::Task<> updateMonitors();
    QCoro::Task<QVariantList> getAllScreenResolutions();
    // The monitors of a desktop whose compositor streams them (a Wayland session), in the order of
    // getAllScreenResolutions, each with a PipeWire connection of its own. A native error on a desktop
    // captured otherwise (X11), or when the compositor will not stream.
    QCoro::Task<QList<CompositorStream>> openCompositorStreams();
    QCoro::Task<> disableVisualEffects(bool disable);
    // The desktop session the agent serves: `display`, `user`, `uid`, `type`. A native error says why
    // there is none it can work in (no one logged in, a remote login).
    QCoro::Task<QVariantMap> getDesktopSession();
    // The device account user `uid` keeps in their own preferences: `deskUserUuid` and
    // `deskUserPassword`, or an empty map when they keep none. A native error says why it could not be read.
    QCoro::Task<QVariantMap> getUserAccount(qint64 uid);

    // Input and clipboard.
    QCoro::Task<> mouseMoveAbs(double x, double y, int screenId);
    QCoro::Task<> mouseLeftButtonPress();
    QCoro::Task<> mouseLeftButtonRelease();
    QCoro::Task<> mouseRightButtonPress();
    QCoro::Task<> mouseRightButtonRelease();
    QCoro::Task<> mouseMiddleButtonPress();
    QCoro::Task<> mouseMiddleButtonRelease();
    QCoro::Task<> mouseScroll(double dx, double dy);
    QCoro::Task<> keyboardPressKey(int code);
    QCoro::Task<> keyboardReleaseKey(int code);
    QCoro::Task<> keyboardPressCombinationKey(int modifierCode, int primaryCode);
    QCoro::Task<> keyboardReleaseCombinationKey(int modifierCode, int primaryCode);
    QCoro::Task<> copyToClipboard(QString text);
    QCoro::Task<> simulateCtrlV();
    QCoro::Task<int> writeFile(QString filename, QByteArray file);

    // Phone control.
    QCoro::Task<> phoneMouseDown(double x, double y, int duration);
    QCoro::Task<> phoneMouseUp(double x, double y, int duration, bool end);
    QCoro::Task<> phoneMouseMove(QString json);
    QCoro::Task<> phoneMenuButton();
    QCoro::Task<> phoneHomeButton();
    QCoro::Task<> phoneBackButton();
    QCoro::Task<> phoneVolumeShow();
    QCoro::Task<> phoneVolumeDown();
    QCoro::Task<> phoneVolumeUp();
    QCoro::Task<> phoneShowGlobalMask();
    QCoro::Task<> phoneRemoveGlobalMask();

signals:
    // A native event: a map with at least `type`.
    void eventReceived(const QVariantMap &event);

private:
    QCoro::Task<> call(QString method, QVariantMap arguments = {});
    QCoro::Task<bool> callForBool(QString method, QVariantMap arguments = {});
    QCoro::Task<int> callForInt(QString method, QVariantMap arguments = {});
};

}  // namespace zarvo
