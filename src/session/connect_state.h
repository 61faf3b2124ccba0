#pragma once

#include "account_presence.h"
#include "command_dispatch.h"
#include "core/lifetime_guard.h"
#include "core/observable.h"
#include "remote_sessions.h"
#include "screen_wall.h"
#include "screen_wall_publisher.h"
#include "session_cleanup.h"
#include "session_context.h"
#include "signalling_events.h"
#include "udp_channel.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <utility>
#include <vector>

namespace zarvo {

class Controller;

// The connection controller of a process: it watches the store fields the bridge writes, brings the
// device online (service process) or restores the account (UI process), owns the sessions, and runs
// the exit sequence. A thin owner: each subject lives in its own part.
class ConnectState {
public:
    // `exitProcess` ends the process with the given code.
    ConnectState(Controller &store, std::function<void(int)> exitProcess);
    ~ConnectState();
    ConnectState(const ConnectState &) = delete;
    ConnectState &operator=(const ConnectState &) = delete;

    // Prints "initState" and runs init() without waiting for it.
    void start();
    QCoro::Task<> init();
    // Asks the native side to stop the service, waiting at most 5 s; native errors are printed.
    QCoro::Task<> stopService();
    // The exit sequence for a process told to stop (SIGTERM, SIGINT): every session ends and its
    // viewer is told, the desktop is put back (privacy screen off, visual effects restored, virtual
    // displays removed), then the process exits with 0. The service is already stopping, so it is not
    // asked to stop again.
    QCoro::Task<> shutdown();

    SessionContext &context() { return m_context; }
    SessionView &view() { return m_context.view; }
    AccountPresence &account() { return m_account; }
    SignallingEvents &signalling() { return m_signalling; }
    SessionCleanup &cleanup() { return m_cleanup; }
    RemoteSessions &sessions() { return m_sessions; }
    CommandDispatch &commands() { return m_commands; }
    ScreenWall &screenWall() { return m_screenWall; }
    ScreenWallPublisher &screenWallPublisher() { return m_wallPublisher; }
    UdpChannel &udp() { return m_udp; }

private:
    void registerWatchers();
    QCoro::Task<> initialiseDisplays();
    // The monitors and the virtual display driver, read again; false (the error printed) when a step failed.
    QCoro::Task<bool> readDisplays();
    QCoro::Task<> rereadDisplays();
    void onDesktopSessionChanged(const QVariantMap &event);
    // The desktop is user `uid`'s now: unless the account online serves them, signalling is left.
    QCoro::Task<> followDesktopUser(qint64 uid);
    void leaveSignalling(qint64 uid);
    void endEverySession(const QString &breakMsg);
    void handleNativeEvent(const QVariantMap &event);
    void closeSignalling();
    void onBreakRemoteRequest(const QString &request);
    void onLogin();
    void onInitWs();
    // Tells a UI process that connected anew what the service's signalling and sessions are now.
    void pushStateToUi();
    void onToastText(const QString &toast);
    QCoro::Task<> runExitSequence();

    SessionContext m_context;
    SessionCleanup m_cleanup{m_context};
    RemoteSessions m_sessions{m_context, m_cleanup};
    SignallingEvents m_signalling{m_context, m_cleanup, m_sessions};
    AccountPresence m_account{m_context, m_signalling};
    CommandDispatch m_commands{m_context, m_cleanup.heldInput()};
    UdpChannel m_udp{m_context.store, [this](const QString &command) {
                         if (m_context.handleMsg)
                             m_context.handleMsg(command, CommandSource::Udp);
                     }};
    ScreenWallPublisher m_wallPublisher{m_context, m_udp};
    ScreenWall m_screenWall{m_context, m_commands.screenWall()};
    std::function<void(int)> m_exitProcess;
    std::vector<Subscription> m_watchers;
    QMetaObject::Connection m_nativeEvents;
    Timer m_exitTimer;
    bool m_shuttingDown = false;
    QString m_requestedWss;    // the custom signalling server in force, "" for the deployment's
    qint64 m_desktopUid = -1;  // the user of the desktop session last reported, -1 for none
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo
