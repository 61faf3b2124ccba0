#include "connect_state.h"

#include "bridge/bridge_message.h"
#include "bridge/bridge_server.h"
#include "core/async.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/random_string.h"
#include "json_members.h"
#include "platform/zarvo_simulator_platform.h"
#include "session_list.h"
#include "signalling/ws_class.h"
#include "status_file.h"

namespace zarvo {

namespace {

constexpr auto kStopServiceLimit = std::chrono::seconds(5);
constexpr auto kExitStopLimit = std::chrono::seconds(1);
constexpr auto kExitDelay = std::chrono::milliseconds(500);
constexpr auto kFinalCloseLimit = std::chrono::seconds(3);

QString statusFrame(const char *type, const char *member, const QString &value)
{
    Json data = Json::object();
    data[member] = value.toStdString();
    return makeBridgeFrame(QString::fromLatin1(type), dumpCompact(data));
}

// The custom signalling server a store map asks for: its address while switched on, else none.
QString requestedWssServer(const QVariantMap &server)
{
    return server.value(QStringLiteral("open")).toBool() ? server.value(QStringLiteral("wss")).toString() : QString();
}

}  // namespace

ConnectState::ConnectState(Controller &store, std::function<void(int)> exitProcess)
    : m_context(store), m_exitProcess(std::move(exitProcess))
{
    m_context.handleMsg = [this](const QString &command, CommandSource source) {
        detach(m_commands.handleMsg(command, source));
    };
    m_context.breakRemote = [this](const QString &remoteDeskUserUuid, const QString &sender, const QString &breakMsg) {
        detach(m_signalling.handleWsBreakRemote(remoteDeskUserUuid, sender, breakMsg));
        handleShowRtcMap(m_context);
    };
    m_commands.screenWall().setHandlers(
        {[this](const Json &config) { m_screenWall.handleScreenWallConfigData(config); },
         [this] { detach(m_screenWall.handleFetchScreenWallConfig()); }});
}

ConnectState::~ConnectState()
{
    m_context.handleMsg = nullptr;
    m_context.breakRemote = nullptr;
    QObject::disconnect(m_nativeEvents);
    m_watchers.clear();
    closeSignalling();
}

void ConnectState::start()
{
    zarvoPrint(QStringLiteral("initState"));
    detach(init());
}

QCoro::Task<> ConnectState::init()
{
    Controller &store = m_context.store;
    registerWatchers();
    if (store.isSystemRun.get()) {
        m_udp.start();
        m_nativeEvents =
            QObject::connect(&ZarvoSimulatorPlatform::instance(), &ZarvoSimulatorPlatform::eventReceived,
                             &m_context.view, [this](const QVariantMap &event) { handleNativeEvent(event); });
    }
    co_await initialiseDisplays();
    // The service does not cover the screens when it starts: on a desktop that would lock the local
    // user out from boot until a remote session ended. The privacy screen is the viewer's to ask for.
    if (!store.isSystemRun.get())
        co_await m_account.handleUserCache();
}

QCoro::Task<> ConnectState::initialiseDisplays()
{
    if (co_await readDisplays())
        m_account.handleConnectivityChanged();
}

QCoro::Task<> ConnectState::rereadDisplays()
{
    co_await readDisplays();
}

QCoro::Task<bool> ConnectState::readDisplays()
{
    try {
        DisplayControl &display = m_context.display;
        co_await display.updateMonitors();
        co_await display.getAllScreenResolutions();
        co_await display.phoneDisplayMetrics();
        co_await display.handleInitParsecVdd();
        co_return true;
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
    }
    co_return false;
}

void ConnectState::registerWatchers()
{
    Controller &store = m_context.store;
    m_watchers.push_back(store.screenWallSetimg.watch([this](const QString &transport) {
        if (transport != QLatin1String("none"))
            return;
        m_screenWall.stopScreenWall();
        emit m_context.view.refreshRequested();
    }));
    m_watchers.push_back(store.exitTrigger.watch([this](const QString &) { detach(runExitSequence()); }));
    m_watchers.push_back(
        store.breakRemoteRequest.watch([this](const QString &request) { onBreakRemoteRequest(request); }));
    m_watchers.push_back(store.loginTrigger.watch([this](const QString &) { onLogin(); }));
    m_watchers.push_back(store.initWsTrigger.watch([this](const QString &) { onInitWs(); }));
    // The window sends its settings again each time it connects to the bridge; reconnecting the signalling
    // ends every remote session, so only a change of the server asked for does it.
    m_requestedWss = requestedWssServer(store.customWssServer.get());
    m_watchers.push_back(store.customWssServer.watch([this](const QVariantMap &server) {
        const QString requested = requestedWssServer(server);
        if (requested == m_requestedWss)
            return;
        m_requestedWss = requested;
        closeSignalling();
        m_account.handleInitWs();
    }));
    m_watchers.push_back(store.toastText.watch([this](const QString &toast) { onToastText(toast); }));
    m_watchers.push_back(store.socketStatus.watch([](const QString &status) {
        sendMessageToAllClients(statusFrame("updateSocketStatus", "socketStatus", status));
    }));
    m_watchers.push_back(store.socketId.watch(
        [](const QString &socketId) { sendMessageToAllClients(statusFrame("updateSocketId", "socketId", socketId)); }));
    if (store.isSystemRun.get())
        m_watchers.push_back(publishServiceStatus(store));
}

void ConnectState::closeSignalling()
{
    if (m_context.ws) {
        m_context.ws->close();
        m_context.ws.reset();
    }
}

void ConnectState::onBreakRemoteRequest(const QString &request)
{
    try {
        const Json decoded = parseJson(request);
        detach(m_signalling.handleWsBreakRemote(textOf(decoded, "remoteDeskUserUuid"), textOf(decoded, "sender")));
        handleShowRtcMap(m_context);
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("breakRemoteRequest"), QString::fromUtf8(error.what()));
    }
}

void ConnectState::endEverySession(const QString &breakMsg)
{
    const RtcMap sessions = m_context.rtcMap;
    for (const auto &[key, peer] : sessions)
        detach(m_signalling.handleWsBreakRemote(peer->remoteDeskUserUuid(), peer->receiver(), breakMsg));
    m_context.rtcMap.clear();
    handleShowRtcMap(m_context);
}

void ConnectState::onLogin()
{
    const Controller &store = m_context.store;
    endEverySession(QString());
    closeSignalling();
    m_context.onlineAccount.start(store.deskUserUuid.get(), store.deskUserPassword.get(), store.accountHolderUid.get());
    m_account.handleInitWs();
}

void ConnectState::onInitWs()
{
    const Controller &store = m_context.store;
    const QString code = store.deskUserUuid.get();
    const QString password = store.deskUserPassword.get();
    // A UI process that starts again (after a crash, or on the user's next login) hands over the account
    // the service is already online with: reconnecting would end every remote session for nothing.
    if (store.isSystemRun.get() && m_context.ws && m_context.onlineAccount.isAccount(code, password)) {
        m_context.onlineAccount.addHolder(store.accountHolderUid.get());
        insertLog(QStringLiteral("the UI process handed over the account already online: signalling and sessions "
                                 "stay"));
        pushStateToUi();
        return;
    }
    if (store.isSystemRun.get())
        m_account.handleResetUser();
    closeSignalling();
    m_context.onlineAccount.start(code, password, store.accountHolderUid.get());
    m_account.handleInitWs();
}

void ConnectState::pushStateToUi()
{
    const Controller &store = m_context.store;
    sendMessageToAllClients(statusFrame("updateSocketStatus", "socketStatus", store.socketStatus.get()));
    sendMessageToAllClients(statusFrame("updateSocketId", "socketId", store.socketId.get()));
    handleShowRtcMap(m_context);
}

void ConnectState::onToastText(const QString &toast)
{
    try {
        const Json decoded = parseJson(toast);
        const int duration = decoded.at("duration").get<int>();
        emit m_context.view.toastRequested(requiredText(decoded, "str"), duration);
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("toastText"), QString::fromUtf8(error.what()));
    }
}

void ConnectState::onDesktopSessionChanged(const QVariantMap &event)
{
    insertLog(QStringLiteral("desktop session changed: ") + event.value(QStringLiteral("display")).toString(),
              {.file = true});
    // What the viewers see and drive belongs to the old session: they start again in the new one.
    endEverySession(QStringLiteral("the desktop session on the controlled computer changed"));
    detach(rereadDisplays());
    // With no one at the desktop nothing is served, and nothing changes hands until someone logs in.
    m_desktopUid = desktopUid(event);
    if (m_context.store.isSystemRun.get() && m_desktopUid >= 0)
        detach(followDesktopUser(m_desktopUid));
}

QCoro::Task<> ConnectState::followDesktopUser(qint64 uid)
{
    const auto alive = m_lifetime.token();
    const bool served = co_await m_context.onlineAccount.servesUser(uid);
    // A later change decides for itself.
    if (!alive || served || m_desktopUid != uid)
        co_return;
    leaveSignalling(uid);
}

void ConnectState::leaveSignalling(qint64 uid)
{
    Controller &store = m_context.store;
    insertLog(QStringLiteral("the desktop is now uid %1's, who has not handed over the account online: signalling is "
                             "left until that user's UI process hands one over")
                  .arg(uid),
              {.file = true});
    closeSignalling();
    m_context.onlineAccount.clear();
    m_context.keepAliveTimer.reset();
    m_context.roomId.clear();
    // Nothing may bring the old account back online but a new hand-over (a server setting reconnects
    // with whatever the store holds).
    store.deskUserUuid.set(QString());
    store.deskUserPassword.set(QString());
    store.accountHolderUid.set(-1);
    // The screen wall was asked for under the account that left.
    store.screenWallSetimg.set(QStringLiteral("none"));
    emit m_context.view.refreshRequested();
}

void ConnectState::handleNativeEvent(const QVariantMap &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("desktopSessionChanged"))
        onDesktopSessionChanged(event);
    if (auto picture = pictureFromCaptureEvent(event))
        detach(m_wallPublisher.handleSceenWallImg(std::move(*picture)));
    if (type == QLatin1String("stopPrivacyScreen")) {
        const auto session = m_context.rtcMap.find(m_context.sender);
        if (session != m_context.rtcMap.end())
            session->second->handleDataChannelSend(QStringLiteral("slaveStopPrivacyScreen"), zarvoGetRandomString(8),
                                                   Json{{"msg", "ok"}});
    }
}

QCoro::Task<> ConnectState::stopService()
{
    try {
        co_await withTimeLimit(ZarvoSimulatorPlatform::instance().stopService(), kStopServiceLimit,
                               QStringLiteral("stopService"));
    } catch (const NativeError &error) {
        zarvoPrint(nativeErrorLine(QStringLiteral("stopService"), error));
    }
}

QCoro::Task<> ConnectState::shutdown()
{
    if (std::exchange(m_shuttingDown, true))
        co_return;
    insertLog(QStringLiteral("exit sequence: ending sessions and restoring the desktop"), {.file = true});
    endEverySession(QStringLiteral("the agent on the controlled computer stopped"));
    // A desktop that stopped answering must not hold the exit past the service manager's patience.
    try {
        co_await withTimeLimit(m_cleanup.handleFinalClose(), kFinalCloseLimit, QStringLiteral("handleFinalClose"));
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
    }
    insertLog(QStringLiteral("exit sequence: done"), {.file = true});
    m_exitTimer = Clock::instance().callAfter(kExitDelay, [this] { m_exitProcess(0); });
}

QCoro::Task<> ConnectState::runExitSequence()
{
    try {
        co_await withTimeLimit(stopService(), kExitStopLimit, QStringLiteral("stopService"));
    } catch (const TimeLimitExceeded &) {
        zarvoPrint(QStringLiteral("Stopping service timed out, returning success."));
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("Error stopping service: ") + QString::fromUtf8(error.what()));
    }
    co_await m_cleanup.handleClose();
    m_exitTimer = Clock::instance().callAfter(kExitDelay, [this] { m_exitProcess(0); });
}

}  // namespace zarvo
