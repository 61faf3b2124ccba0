#include "app/preference_follower.h"
#include "app/session_holder_role.h"
#include "app/startup.h"
#include "app/termination_signals.h"
#include "bridge/bridge_client.h"
#include "bridge/bridge_secrets.h"
#include "bridge/bridge_server.h"
#include "core/async.h"
#include "core/controller.h"
#include "core/log.h"
#include "platform/linux/linux_desktop_channel.h"
#include "platform/linux/session_ui_launcher.h"
#include "session/connect_state.h"
#include "ui/main_window.h"
#include "ui/shell/app_shell.h"
#include "ui/window/running_window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <csignal>
#include <optional>

namespace {

// The service runs without a display; everything else uses the session's own.
void chooseDisplayPlatform()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// GStreamer's bus and signals fire inside Qt's loop only with the GLib event dispatcher.
void checkEventDispatcher()
{
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib"))
        zarvo::insertLog(QStringLiteral("the event loop is not GLib-based: media events will not be delivered"),
                         {.err = true, .file = true});
}

}  // namespace

int main(int argc, char *argv[])
{
    // Started by the service into a Wayland session as its user: a small process of its own.
    if (const std::optional<int> channel = zarvo::sessionHolderChannel(argc, argv))
        return zarvo::runSessionHolder(argc, argv, *channel);
    // Taken before anything can start a child process that would inherit it.
    const QString bridgeSecret = zarvo::takeBridgeSecretFromEnvironment();
    // The UI shares the console of the service that launched it and outlives a restart of it: a
    // console nobody reads any more must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    chooseDisplayPlatform();
    // The software scene graph needs a third of the memory of a GL one for this small window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // Before the native side, whose UI launcher binds each UI's secret here until it ends.
    zarvo::BridgeServer bridgeServer{zarvo::BridgeSecrets(zarvo::BridgeSecrets::defaultPath())};
    zarvo::BridgeServer::setInstance(&bridgeServer);
    zarvo::LinuxDesktopChannel native;
    zarvo::ZarvoSimulatorPlatform::setInstance(&native);
    native.setUiLaunchSecrets({
        .variable = QString::fromLatin1(zarvo::kBridgeSecretVariable),
        .issue = &zarvo::BridgeSecrets::issue,
        .bind = [&bridgeServer](const QString &secret, qint64 pid,
                                uint uid) { bridgeServer.secrets().bind(secret, pid, uid); },
    });
    checkEventDispatcher();

    zarvo::BridgeClient bridgeClient(bridgeSecret,
                                     [] { return zarvo::startedHidden(zarvo::Controller::instance().args.get()); });
    zarvo::BridgeClient::setInstance(&bridgeClient);

    const auto exitProcess = [](int code) { QCoreApplication::exit(code); };
    zarvo::MainWindow window(zarvo::Controller::instance(),
                             [](const QString &frame) { zarvo::webSocketClientSend(frame); });
    zarvo::ConnectState connectState(zarvo::Controller::instance(), exitProcess);
    QObject::connect(
        &connectState.view(), &zarvo::SessionView::toastRequested, &app,
        [&window](const QString &text, int durationMs) { window.shell().showCustomToast(text, durationMs); });
    QObject::connect(&window.shell(), &zarvo::AppShell::loginRecordRequested, &app,
                     [&connectState] { zarvo::detach(connectState.account().handleLoginRecord()); });
    std::optional<zarvo::PreferenceFollower> preferenceFollower;
    zarvo::Startup startup({
        .startBridgeServer = [](int port) { return zarvo::webSocketServiceCreate(port); },
        .startBridgeClient = [](int port) { zarvo::webSocketClientConnect(port); },
        .buildUserInterface = [&window, &connectState,
                               &preferenceFollower](std::optional<zarvo::ProcessRole> role) -> QCoro::Task<> {
            if (role != zarvo::ProcessRole::Service) {
                co_await window.build();
                preferenceFollower.emplace(connectState.account(), *window.shell().settings());
            }
            connectState.start();
        },
        .exitProcess = exitProcess,
        .bringRunningWindowForward = &zarvo::bringRunningWindowForward,
    });
    zarvo::TerminationSignals termination;
    QObject::connect(&termination, &zarvo::TerminationSignals::terminationRequested, &app,
                     [&connectState, &native](int signalNumber) {
                         zarvo::insertLog(QStringLiteral("signal %1: stopping").arg(signalNumber), {.file = true});
                         native.endUserInterface();
                         zarvo::detach(connectState.shutdown());
                     });
    QTimer::singleShot(0, [&startup] { zarvo::detach(startup.run()); });
    return app.exec();
}
