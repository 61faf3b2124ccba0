#include "account_presence.h"

#include "api_answer.h"
#include "bridge/bridge_client.h"
#include "bridge/bridge_message.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/controller.h"
#include "core/date_time.h"
#include "core/log.h"
#include "core/preferences.h"
#include "device_info.h"
#include "json_members.h"
#include "net/login_record_api.h"
#include "net/user_api.h"
#include "net/ws_api.h"
#include "session_context.h"
#include "session_list.h"
#include "signalling/ws_class.h"
#include "signalling_events.h"

#include <QNetworkInformation>

namespace zarvo {

namespace {

constexpr auto kRetryDelay = std::chrono::seconds(1);
constexpr auto kKeepAlivePeriod = std::chrono::seconds(6);

QString today()
{
    const DayRange day = dateStartAndEnd(QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()));
    return formatDateTime(day.start).left(10);
}

}  // namespace

AccountPresence::AccountPresence(SessionContext &context, SignallingEvents &events)
    : m_context(context), m_events(events)
{
}

void AccountPresence::retryUserCacheLater()
{
    m_userCacheRetry = Clock::instance().callAfter(kRetryDelay, [this] { detach(handleUserCache()); });
}

QCoro::Task<> AccountPresence::handleUserCache()
{
    Controller &store = m_context.store;
    if (!store.isSystemRun.get() && !store.wsClientOk.get()) {
        retryUserCacheLater();  // the UI waits for the bridge before it can hand the account on
        co_return;
    }
    const auto alive = m_lifetime.token();
    try {
        Preferences &preferences = Preferences::instance();
        const QString uuid = preferences.read(CacheKey::deskUserUuid).value_or(QString());
        const QString password = preferences.read(CacheKey::deskUserPassword).value_or(QString());
        store.deskUserUuid.set(uuid);
        store.deskUserPassword.set(password);
        if (uuid.isEmpty() || password.isEmpty()) {
            insertLog(QStringLiteral("handleShowAccount"));
            emit m_context.view.accountDialogRequested();
            co_return;
        }
        const Json answer = co_await UserApi::fetchDeskUserLogin(uuid, password);
        if (!alive)
            co_return;
        if (apiCode(answer) != 200) {
            store.verifyAccountErr.set(true);
            emit m_context.view.toastRequested(QStringLiteral("验证失败，请重新登录！"), 3000);
            co_return;
        }
        store.verifyAccountErr.set(false);
        co_await preferences.write(CacheKey::deskUserUuid, uuid);
        co_await preferences.write(CacheKey::deskUserPassword, password);
        if (!alive)
            co_return;
        m_context.roomId = uuid;
        emit m_context.view.refreshRequested();
        handleInitWs();
        Json account = Json::object();
        account["roomId"] = uuid.toStdString();
        account["deskUserUuid"] = uuid.toStdString();
        account["deskUserPassword"] = password.toStdString();
        webSocketClientSend(makeBridgeFrame(QStringLiteral("handleInitWs"), dumpCompact(account), true));
        co_await handleLoginRecord();
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        zarvoPrint(QStringLiteral("handleUserCache捕获错误"));
        zarvoPrint(QString::fromUtf8(error.what()));
        retryUserCacheLater();
    }
}

QCoro::Task<> AccountPresence::handleLoginRecord()
{
    try {
        Preferences &preferences = Preferences::instance();
        const QString date = today();
        const QString lock = preferences.read(CacheKey::todaylock).value_or(QString());
        const Json info = getDeviceInfo();
        LoginRecord record{m_context.store.deskUserUuid.get(), textOf(info, "system"), textOf(info, "brand"),
                           textOf(info, "model"), std::nullopt};
        if (lock.isEmpty()) {
            record.userAgent = dumpCompact(info);
            co_await LoginRecordApi::fetchLoginRecordCreate(record);
            co_await preferences.write(CacheKey::todaylock, date);
        } else if (lock != date) {
            co_await preferences.write(CacheKey::todaylock, date);
            co_await LoginRecordApi::fetchLoginRecordCreate(record);
        }
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
    }
}

void AccountPresence::handleInitWs()
{
    Controller &store = m_context.store;
    insertLog(QStringLiteral("====handleInitWs==="));
    if (!store.isSystemRun.get()) {
        insertLog(QStringLiteral("====当前模式不能handleInitWs==="));
        return;
    }
    if (store.deskUserUuid.get().isEmpty() || store.deskUserPassword.get().isEmpty()) {
        insertLog(QStringLiteral("====没登录，不能handleInitWs==="));
        return;
    }
    if (m_context.ws)
        return;
    m_context.ws = std::make_unique<WsClass>([this](const WsClass::Socket &socket) { onConnect(socket); },
                                             [this](const WsClass::Socket &) { onClose(); });
    emit m_context.view.refreshRequested();
}

void AccountPresence::onConnect(const WsClass::Socket &socket)
{
    insertLog(QStringLiteral("onConnectonConnect"));
    m_events.handleWsOnEvent(socket);
    emit m_context.view.refreshRequested();
    handleKeepAlive();
    detach(m_events.turnSettings().handleTurnServer());
}

void AccountPresence::onClose()
{
    insertLog(QStringLiteral("onCloseonClose"));
    m_context.rtcMap.clear();  // the sessions themselves end by their own signals
    emit m_context.view.refreshRequested();
}

void AccountPresence::handleKeepAlive()
{
    detach(keepAliveStep());
    m_context.keepAliveTimer = Clock::instance().callEvery(kKeepAlivePeriod, [this] { detach(keepAliveStep()); });
}

QCoro::Task<> AccountPresence::keepAliveStep()
{
    const Controller &store = m_context.store;
    const QString uuid = store.deskUserUuid.get();
    const QString socketId = store.socketId.get();
    const QString status = store.socketStatus.get();
    if (uuid.isEmpty() || socketId.isEmpty() || status != QLatin1String("connected")) {
        zarvoPrint(QStringLiteral("deskUserUuid:") + uuid);
        zarvoPrint(QStringLiteral("socketId:") + socketId);
        zarvoPrint(QStringLiteral("socketStatus:") + status);
        zarvoPrint(QStringLiteral("不执行fetchWsKeepAlive"));
        co_return;
    }
    try {
        co_await WsApi::fetchWsKeepAlive(uuid, socketId);
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("fetchWsKeepAlive错误"), QString::fromUtf8(error.what()));
    }
}

void AccountPresence::handleResetUser()
{
    const RtcMap sessions = m_context.rtcMap;
    for (const auto &[key, peer] : sessions)
        detach(m_events.handleWsBreakRemote(peer->remoteDeskUserUuid(), peer->receiver()));
    m_context.rtcMap.clear();
    handleShowRtcMap(m_context);
    // The UI process hands over an account only once the API has accepted it, and only a UI process this
    // service launched can use the bridge: logging in again with it here would ask the API the same
    // question a second time on every start.
    m_context.roomId = m_context.store.deskUserUuid.get();
    emit m_context.view.refreshRequested();
}

void AccountPresence::handleConnectivityChanged()
{
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        zarvoPrint(QStringLiteral("no network information backend on this system"));
        zarvoPrint(QStringLiteral("handleConnectivityChanged catch"));
        return;
    }
    // A change causes no action: signalling finds its own way back after a loss.
    QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, &m_context.view,
                     [](QNetworkInformation::Reachability reachability) {
                         insertLog(QStringLiteral("network reachability: ") + QString::number(int(reachability)));
                     });
}

}  // namespace zarvo
