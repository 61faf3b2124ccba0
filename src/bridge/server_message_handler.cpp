#include "server_message_handler.h"

#include "bridge_message.h"
#include "bridge_server.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/masking.h"
#include "core/preferences.h"
#include "core/random_string.h"
#include "net/custom_server_urls.h"
#include "platform/zarvo_simulator_platform.h"

#include <map>
#include <stdexcept>

namespace zarvo {

namespace {

using namespace std::chrono_literals;

Controller &store()
{
    return Controller::instance();
}

QCoro::Task<> save(CacheKey key, QString value)
{
    co_await Preferences::instance().write(key, value);
}

struct Account {
    QString deskUserUuid;
    QString deskUserPassword;
};

Account readAccount(const BridgeMessage &message)
{
    const Json data = decodeData(message);
    return {textMember(data, "deskUserUuid"), textMember(data, "deskUserPassword")};
}

void storeAccount(const Account &account)
{
    store().deskUserUuid.set(account.deskUserUuid);
    store().deskUserPassword.set(account.deskUserPassword);
}

// Stores and saves the account a UI process handed over, then stores it again with its holder: frames
// are handled side by side, so another frame's account may have been stored during the writes.
QCoro::Task<> handOverAccount(Account account, uint holderUid)
{
    storeAccount(account);
    co_await save(CacheKey::deskUserUuid, account.deskUserUuid);
    co_await save(CacheKey::deskUserPassword, account.deskUserPassword);
    storeAccount(account);
    store().accountHolderUid.set(holderUid);
}

// The UI is told whether the start-up type could be set, under the request's `id` (absent: ""), so
// that a switch the user turned can go back when it could not.
QCoro::Task<> setStartupType(bool powerBoot, QString id)
{
    bool applied = true;
    try {
        co_await ZarvoSimulatorPlatform::instance().setServiceStartupType(powerBoot ? QStringLiteral("true")
                                                                                    : QStringLiteral("false"));
    } catch (const NativeError &error) {
        applied = false;
        zarvoPrint(nativeErrorLine(QStringLiteral("setServiceStartupType"), error));
    }
    const Json result = {{"value", powerBoot}, {"ok", applied}, {"id", toStd(id)}};
    sendMessageToAllClients(makeBridgeFrame(QStringLiteral("powerBootResult"), dumpCompact(result)));
}

QCoro::Task<> exitLater(BridgeMessage, uint)
{
    co_await Clock::instance().sleep(300ms);
    store().exitTrigger.set(QStringLiteral("1"));
}

QCoro::Task<> updatePassword(BridgeMessage message, uint senderUid)
{
    co_await handOverAccount(readAccount(message), senderUid);
}

QCoro::Task<> login(BridgeMessage message, uint senderUid)
{
    co_await handOverAccount(readAccount(message), senderUid);
    store().loginTrigger.set(zarvoGetRandomString(8));
}

QCoro::Task<> initWs(BridgeMessage message, uint senderUid)
{
    co_await handOverAccount(readAccount(message), senderUid);
    store().initWsTrigger.set(zarvoGetRandomString(8));
}

QCoro::Task<> breakRemote(BridgeMessage message, uint)
{
    store().breakRemoteRequest.set(dataText(message));
    co_return;
}

QCoro::Task<> powerBoot(BridgeMessage message, uint)
{
    const Json data = decodeData(message);
    const bool value = boolMember(data, "value");
    const QString id = data.contains("id") ? textMember(data, "id") : QString();
    store().powerBoot.set(value);
    detach(setStartupType(value, id));
    co_return;
}

// A settings switch: the server map's `open` and its mirror flag.
void applySwitch(const BridgeMessage &message, ObservableMap &server, ObservableBool &mirror)
{
    const bool value = boolMember(decodeData(message), "value");
    server.setKey(QStringLiteral("open"), value);
    mirror.set(value);
}

QCoro::Task<> turnSwitched(BridgeMessage message, uint)
{
    applySwitch(message, store().customTurnServer, store().useCustomTurn);
    co_return;
}

QCoro::Task<> apiSwitched(BridgeMessage message, uint)
{
    applySwitch(message, store().customApiServer, store().useCustomApi);
    co_return;
}

QCoro::Task<> wssSwitched(BridgeMessage message, uint)
{
    applySwitch(message, store().customWssServer, store().useCustomWss);
    co_return;
}

// An address is checked as zarvodeskctl checks it whenever the server is switched on or one is given; an
// empty one with the switch off is what a UI with nothing saved sends.
void checkAddress(const char *member, const QString &address, bool open, const std::optional<QString> &problem)
{
    if (const auto refused = customAddressRefusal(open, address, problem))
        throw std::invalid_argument(std::string(member) + ": " + refused->toStdString());
}

QCoro::Task<> customTurnServer(BridgeMessage message, uint)
{
    const Json data = decodeData(message);
    const bool open = boolMember(data, "open");
    const QString turnUrls = textMember(data, "turnUrls");
    const QString turnUsername = textMember(data, "turnUsername");
    const QString turnCredential = textMember(data, "turnCredential");
    const QString urls = textMember(data, "urls");
    const QString username = textMember(data, "username");
    const QString credential = textMember(data, "credential");
    checkAddress("turnUrls", turnUrls, open, customRelayUrlsProblem(turnUrls));
    checkAddress("urls", urls, open, customRelayUrlsProblem(urls));
    co_await save(CacheKey::turnUrls, turnUrls);
    co_await save(CacheKey::turnUsername, turnUsername);
    co_await save(CacheKey::turnCredential, turnCredential);
    store().useCustomTurn.set(open);
    ObservableMap &server = store().customTurnServer;
    server.setKey(QStringLiteral("open"), open);
    server.setKey(QStringLiteral("urls"), urls);
    server.setKey(QStringLiteral("username"), username);
    server.setKey(QStringLiteral("credential"), credential);
}

// A custom API or signalling server: save the address, then the mirror flag and the map's two keys.
QCoro::Task<> customServer(BridgeMessage message, QString addressMember, const CustomServerKind *kind, CacheKey key,
                           ObservableMap *server, ObservableBool *mirror)
{
    const Json data = decodeData(message);
    const bool open = boolMember(data, "open");
    const QByteArray member = addressMember.toUtf8();
    const QString address = textMember(data, member.constData());
    checkAddress(member.constData(), address, open, customServerUrlProblem(address, *kind));
    co_await save(key, address);
    mirror->set(open);
    server->setKey(QStringLiteral("open"), open);
    server->setKey(addressMember, address);
}

QCoro::Task<> customApiServer(BridgeMessage message, uint)
{
    return customServer(std::move(message), QStringLiteral("api"), &customApiServerKind(), CacheKey::api,
                        &store().customApiServer, &store().useCustomApi);
}

QCoro::Task<> customWssServer(BridgeMessage message, uint)
{
    return customServer(std::move(message), QStringLiteral("wss"), &customWssServerKind(), CacheKey::wss,
                        &store().customWssServer, &store().useCustomWss);
}

using MessageHandler = QCoro::Task<> (*)(BridgeMessage, uint senderUid);

const std::map<QString, MessageHandler> &handlers()
{
    static const std::map<QString, MessageHandler> table{
        {QStringLiteral("exit"), exitLater},
        {QStringLiteral("handleUpdatePassword"), updatePassword},
        {QStringLiteral("handleLogin"), login},
        {QStringLiteral("handleInitWs"), initWs},
        {QStringLiteral("handleWsBreakRemote"), breakRemote},
        {QStringLiteral("handlePowerBoot"), powerBoot},
        {QStringLiteral("updateUseCustomTurnSwitched"), turnSwitched},
        {QStringLiteral("updateUseCustomApiSwitched"), apiSwitched},
        {QStringLiteral("updateUseCustomWssSwitched"), wssSwitched},
        {QStringLiteral("updateCustomTurnServer"), customTurnServer},
        {QStringLiteral("updateCustomApiServer"), customApiServer},
        {QStringLiteral("updateCustomWssServer"), customWssServer},
    };
    return table;
}

}  // namespace

QCoro::Task<> handleBridgeServerFrame(QString frame, uint senderUid)
{
    insertLog(QStringLiteral("webSocketHandler message:") + maskCredentials(frame));
    try {
        BridgeMessage message = parseBridgeMessage(frame);
        const auto handler = handlers().find(message.type);
        if (handler != handlers().end())
            co_await handler->second(std::move(message), senderUid);
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("webSocketHandler catch"));
        insertLog(QString::fromUtf8(error.what()));
    }
}

}  // namespace zarvo
