#include "turn_settings.h"

#include "api_answer.h"
#include "core/async.h"
#include "core/client_identity.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/masking.h"
#include "device_info.h"
#include "json_members.h"
#include "net/desk_config_api.h"
#include "net/payload_decryption.h"
#include "net/ws_api.h"
#include "screen_info.h"
#include "session_context.h"

namespace zarvo {

namespace {

constexpr auto kRetryDelay = std::chrono::seconds(1);

struct TurnServer {
    QString urls;
    QString username;
    QString credential;
};

// The server the sessions use: the user's own when switched on, else the one the server handed out.
TurnServer turnServerInForce(const Controller &store)
{
    const QVariantMap custom = store.customTurnServer.get();
    const QVariantMap source = custom.value(QStringLiteral("open")).toBool() ? custom : store.turnServer.get();
    return {source.value(QStringLiteral("urls")).toString(), source.value(QStringLiteral("username")).toString(),
            source.value(QStringLiteral("credential")).toString()};
}

QCoro::Task<> sendVerificationReply(QString sender, QString receiver, Json reply)
{
    co_await WsApi::fetchWsSendMsg(sender, receiver, reply);
}

// Whether the decrypted settings the server sent match the ones in force (or it forces its own).
bool turnServerVerified(const Json &data, const TurnServer &inForce)
{
    if (!data.is_object() || !data.contains("encryptedData"))
        return false;
    const Json &encrypted = data.at("encryptedData");
    const DecryptedPayload decrypted =
        decryptCBC(requiredText(encrypted, "encryptedText"), requiredText(encrypted, "iv"));
    const Json parsed = parseJson(decrypted.decryptedText);
    zarvoPrint(QStringLiteral("jsonObjectjsonObject"), dumpCompact(maskCredentials(parsed)));
    if (parsed.value("forceUseMasterTurnserver", Json(false)) == Json(true))
        return true;
    const Json &turn = parsed.at("turnserver");
    return inForce.urls == requiredText(turn, "urls") && inForce.username == requiredText(turn, "username") &&
           inForce.credential == requiredText(turn, "credential");
}

}  // namespace

QCoro::Task<> TurnSettings::handleWsMessage(Json payload)
{
    zarvoPrint(QStringLiteral("===message==="), dumpCompact(maskCredentials(payload)));
    const Json data = payload.is_object() ? payload.value("data", Json()) : Json();
    if (!data.is_object() || data.value("type", Json()) != Json("verifyTurnServer"))
        co_return;
    try {
        const Controller &store = m_context.store;
        const TurnServer inForce = turnServerInForce(store);
        const bool verified = turnServerVerified(data, inForce);
        detach(m_context.display.getAllScreenResolutions());
        Json reply = Json::object();
        reply["type"] = "verifyTurnServerResult";
        if (verified) {
            reply["code"] = 0;
            reply["data"] = Json{{"screenInfo", handleScreenInfo(m_context)},
                                 {"clientInfo", Json{{"env", kClientEnv.toStdString()},
                                                     {"app", kAppName.toStdString()},
                                                     {"app_ver", clientAppVersion().toStdString()}}},
                                 {"deviceInfo", getDeviceInfo()["json"]}};
            reply["msg"] = "验证成功";
        } else {
            reply["code"] = 1;
            reply["data"] = Json{{"urls", inForce.urls.toStdString()}};
            reply["msg"] = "验证失败";
        }
        detach(sendVerificationReply(store.socketId.get(), textOf(payload, "sender"), reply));
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> TurnSettings::handleTurnServer()
{
    const auto alive = m_lifetime.token();
    Controller &store = m_context.store;
    try {
        const Json answer =
            co_await DeskConfigApi::fetchDeskConfigRtcConfig(store.deskUserUuid.get(), store.deskUserPassword.get());
        if (!alive)
            co_return;
        const Json data = answer.is_object() ? answer.value("data", Json()) : Json();
        if (apiCode(answer) != 200 || data.is_null() || data == Json("")) {
            retryTurnServerLater();
            co_return;
        }
        const DecryptedPayload decrypted = decryptCBC(requiredText(data, "encryptData"), requiredText(data, "iv"));
        zarvoPrint(QStringLiteral("decryptedRes"), dumpCompact(maskCredentials(decrypted.toJson())));
        const Json turn = parseJson(decrypted.decryptedText).at("turnserver");
        store.turnServer.set(QVariantMap{{QStringLiteral("urls"), requiredText(turn, "urls")},
                                         {QStringLiteral("username"), requiredText(turn, "username")},
                                         {QStringLiteral("credential"), requiredText(turn, "credential")}});
        emit m_context.view.refreshRequested();
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        zarvoPrint(QString::fromUtf8(error.what()));
        retryTurnServerLater();
    }
}

void TurnSettings::retryTurnServerLater()
{
    m_turnRetry = Clock::instance().callAfter(kRetryDelay, [this] { detach(handleTurnServer()); });
}

}  // namespace zarvo
