#include "setting_state.h"

#include "log_lines.h"
#include "texts.h"
#include "view/dialog_layer.h"

#include "bridge/bridge_message.h"
#include "core/async.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/masking.h"
#include "core/preferences.h"
#include "core/random_string.h"
#include "net/custom_server_urls.h"

namespace zarvo {

namespace {

constexpr int kToastMs = 1000;
constexpr int kFailureToastMs = 3000;
constexpr int kPowerBootIdLength = 8;

// What differs between the three custom servers.
struct ServerSetting {
    CacheKey enabled;
    CacheKey address;
    ObservableBool Controller::*switchField;
    ObservableMap Controller::*customMap;
    const char *addressMember;
    QString switchMessage;
    QString serverMessage;
    QString dialog;
    const CustomServerKind *kind;  // null for the relay, whose URLs have their own check
};

const ServerSetting &setting(SettingState::Server server)
{
    static const ServerSetting table[] = {
        {CacheKey::useCustomApi, CacheKey::api, &Controller::useCustomApi, &Controller::customApiServer, "api",
         QStringLiteral("updateUseCustomApiSwitched"), QStringLiteral("updateCustomApiServer"),
         QStringLiteral("ApiServerModal"), &customApiServerKind()},
        {CacheKey::useCustomWss, CacheKey::wss, &Controller::useCustomWss, &Controller::customWssServer, "wss",
         QStringLiteral("updateUseCustomWssSwitched"), QStringLiteral("updateCustomWssServer"),
         QStringLiteral("WssServerModal"), &customWssServerKind()},
        {CacheKey::useCustomTurn, CacheKey::turnUrls, &Controller::useCustomTurn, &Controller::customTurnServer, "urls",
         QStringLiteral("updateUseCustomTurnSwitched"), QStringLiteral("updateCustomTurnServer"),
         QStringLiteral("TurnServerModal"), nullptr},
    };
    return table[server];
}

std::optional<SettingState::Server> serverOf(int value)
{
    if (value < SettingState::Api || value > SettingState::Turn)
        return std::nullopt;
    return static_cast<SettingState::Server>(value);
}

QString savedText(CacheKey key)
{
    return Preferences::instance().read(key).value_or(QString());
}

bool savedSwitch(CacheKey key)
{
    return Preferences::instance().read(key) == QLatin1String("true");
}

QString switchText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Why an address is refused, in the window's words; the shared check (the one zarvodeskctl and the
// service use) decides whether it is.
std::optional<QString> addressRefusal(SettingState::Server server, bool open, const QString &address)
{
    if (server != SettingState::Turn) {
        const ServerSetting &kind = setting(server);
        if (!customAddressRefusal(open, address, customServerUrlProblem(address, *kind.kind)))
            return std::nullopt;
        return texts::text(server == SettingState::Api ? texts::kApiAddressRefused : texts::kWssAddressRefused);
    }
    if (!customAddressRefusal(open, address, customRelayUrlsProblem(address)))
        return std::nullopt;
    const QStringList urls = splitIceUrls(address);
    for (qsizetype index = 0; index < urls.size(); ++index) {
        if (customRelayUrlsProblem(urls.at(index)))
            return texts::text(texts::kRelayAddressRefused).arg(index + 1);
    }
    return texts::text(texts::kRelayAddressMissing);
}

QCoro::Task<> writeSwitch(CacheKey key, bool on)
{
    try {
        co_await Preferences::instance().write(key, switchText(on));
    } catch (const std::exception &error) {
        insertLog(cacheKeyName(key) + QStringLiteral(" catch ") + QString::fromUtf8(error.what()), {.err = true});
    }
}

}  // namespace

SettingState::SettingState(Controller &store, DialogLayer &dialogs, std::function<void(const QString &)> send,
                           QObject *parent)
    : QObject(parent), m_store(store), m_dialogs(dialogs), m_send(std::move(send))
{
}

SettingState::~SettingState() = default;

QString SettingState::buildTime() const
{
    return QStringLiteral(ZARVO_BUILD_TIME);
}

void SettingState::init()
{
    m_watchers.push_back(m_store.wsClientOk.watch([this](bool) { runInitSteps(); }));
    m_watchers.push_back(m_store.powerBootResult.watch([this](const QString &result) { onPowerBootResult(result); }));
    runInitSteps();
}

void SettingState::runInitSteps()
{
    if (m_store.isSystemRun.get())
        return;
    initPowerBoot();
    initTurnServer();
    initAddress(Api);
    initAddress(Wss);
}

void SettingState::initPowerBoot()
{
    const bool on = savedSwitch(CacheKey::powerBoot);
    m_store.powerBoot.set(on);
    send(QStringLiteral("handlePowerBoot"), {{"value", on}});
}

void SettingState::initTurnServer()
{
    const bool open = savedSwitch(CacheKey::useCustomTurn);
    ObservableMap &server = m_store.customTurnServer;
    server.setKey(QStringLiteral("open"), open);
    server.setKey(QStringLiteral("urls"), savedText(CacheKey::turnUrls));
    server.setKey(QStringLiteral("username"), savedText(CacheKey::turnUsername));
    server.setKey(QStringLiteral("credential"), savedText(CacheKey::turnCredential));
    m_store.useCustomTurn.set(open);
    sendTurnServer();
}

void SettingState::initAddress(Server server)
{
    const ServerSetting &kind = setting(server);
    const bool open = savedSwitch(kind.enabled);
    ObservableMap &custom = m_store.*kind.customMap;
    custom.setKey(QStringLiteral("open"), open);
    custom.setKey(QString::fromLatin1(kind.addressMember), savedText(kind.address));
    (m_store.*kind.switchField).set(open);
    sendAddress(server);
}

void SettingState::sendTurnServer()
{
    const QVariantMap &server = m_store.customTurnServer.get();
    const std::string urls = server.value(QStringLiteral("urls")).toString().toStdString();
    const std::string username = server.value(QStringLiteral("username")).toString().toStdString();
    const std::string credential = server.value(QStringLiteral("credential")).toString().toStdString();
    send(setting(Turn).serverMessage, {{"open", m_store.useCustomTurn.get()},
                                       {"turnUrls", urls},
                                       {"turnUsername", username},
                                       {"turnCredential", credential},
                                       {"urls", urls},
                                       {"username", username},
                                       {"credential", credential}});
}

void SettingState::sendAddress(Server server)
{
    const ServerSetting &kind = setting(server);
    const QString address = (m_store.*kind.customMap).value(QString::fromLatin1(kind.addressMember)).toString();
    send(kind.serverMessage,
         {{"open", (m_store.*kind.switchField).get()}, {kind.addressMember, address.toStdString()}});
}

void SettingState::send(const QString &type, const Json &data)
{
    m_send(makeBridgeFrame(type, dumpCompact(data)));
}

void SettingState::closeDialog(int dialogId)
{
    if (m_dialogs.isOpen(dialogId))
        m_dialogs.remove(dialogId);
}

void SettingState::handlePowerBoot(bool on)
{
    detach(powerBootChanged(on));
}

QCoro::Task<> SettingState::powerBootChanged(bool on)
{
    const bool before = m_store.powerBoot.get();
    m_store.powerBoot.set(on);
    const auto alive = m_lifetime.token();
    try {
        co_await Preferences::instance().write(CacheKey::powerBoot, switchText(on));
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("handlePowerBoot catch ") + QString::fromUtf8(error.what()), {.err = true});
        co_return;
    }
    if (!alive)
        co_return;
    // The service answers under this id whether the start-up type could be set.
    m_powerBootChange = PowerBootChange{zarvoGetRandomString(kPowerBootIdLength), before};
    send(QStringLiteral("handlePowerBoot"), {{"value", on}, {"id", m_powerBootChange->id.toStdString()}});
}

void SettingState::onPowerBootResult(const QString &result)
{
    if (!m_powerBootChange)
        return;
    const Json answer = parseJsonOrDiscard(result.toStdString());
    if (!answer.is_object() || answer.value("id", Json()) != Json(m_powerBootChange->id.toStdString()))
        return;
    const bool before = m_powerBootChange->before;
    m_powerBootChange.reset();
    if (answer.value("ok", Json()) != Json(false))
        return;
    // The service could not apply it: the switch shows what is in force again.
    m_store.powerBoot.set(before);
    detach(writeSwitch(CacheKey::powerBoot, before));
    // Longer than the short confirmations: it says something went wrong and what the switch did.
    emit toastRequested(texts::text(texts::kPowerBootFailed), kFailureToastMs);
}

void SettingState::setCustomSwitch(int server, bool on)
{
    const auto which = serverOf(server);
    if (!which)
        return;
    const ServerSetting &kind = setting(*which);
    (m_store.*kind.switchField).set(on);
    (m_store.*kind.customMap).setKey(QStringLiteral("open"), on);
    detach(writeSwitch(kind.enabled, on));
    send(kind.switchMessage, {{"value", on}});
    if (on)
        openServerDialog(server);
}

void SettingState::openServerDialog(int server)
{
    if (const auto which = serverOf(server))
        m_dialogs.show(setting(*which).dialog, {{QStringLiteral("server"), server}});
}

QString SettingState::confirmAddress(int dialogId, int server, const QString &address)
{
    const auto which = serverOf(server);
    if (!which || *which == Turn)
        return {};
    const bool open = (m_store.*setting(*which).switchField).get();
    if (const auto problem = addressRefusal(*which, open, address))
        return *problem;
    detach(saveAddress(dialogId, *which, address));
    return {};
}

QCoro::Task<> SettingState::saveAddress(int dialogId, Server server, QString address)
{
    const ServerSetting &kind = setting(server);
    const auto alive = m_lifetime.token();
    try {
        co_await Preferences::instance().write(kind.address, address);
    } catch (const std::exception &error) {
        insertLog(cacheKeyName(kind.address) + QStringLiteral(" catch ") + QString::fromUtf8(error.what()),
                  {.err = true});
        if (alive)
            emit toastRequested(texts::text(texts::kSaveFailed), kToastMs);
        co_return;
    }
    if (!alive)
        co_return;
    (m_store.*kind.customMap).setKey(QString::fromLatin1(kind.addressMember), address);
    sendAddress(server);
    closeDialog(dialogId);
}

QString SettingState::confirmRelay(int dialogId, const QString &urls, const QString &username,
                                   const QString &credential)
{
    if (const auto problem = addressRefusal(Turn, m_store.useCustomTurn.get(), urls))
        return *problem;
    detach(saveRelay(dialogId, urls, username, credential));
    return {};
}

QCoro::Task<> SettingState::saveRelay(int dialogId, QString urls, QString username, QString credential)
{
    const auto alive = m_lifetime.token();
    try {
        co_await Preferences::instance().write(CacheKey::turnUrls, urls);
        co_await Preferences::instance().write(CacheKey::turnUsername, username);
        co_await Preferences::instance().write(CacheKey::turnCredential, credential);
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("turnServer catch ") + maskCredentials(QString::fromUtf8(error.what())),
                  {.err = true});
        if (alive)
            emit toastRequested(texts::text(texts::kSaveFailed), kToastMs);
        co_return;
    }
    if (!alive)
        co_return;
    ObservableMap &server = m_store.customTurnServer;
    server.setKey(QStringLiteral("urls"), urls);
    server.setKey(QStringLiteral("username"), username);
    server.setKey(QStringLiteral("credential"), credential);
    sendTurnServer();
    closeDialog(dialogId);
}

QString SettingState::readableLogLine(const QString &line) const
{
    return zarvo::readableLogLine(line);
}

void SettingState::clearCache()
{
    detach(removeTodayLock());
}

QCoro::Task<> SettingState::removeTodayLock()
{
    const auto alive = m_lifetime.token();
    try {
        co_await Preferences::instance().remove(CacheKey::todaylock);
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("clearCache catch ") + QString::fromUtf8(error.what()), {.err = true});
        co_return;
    }
    if (alive)
        emit toastRequested(texts::text(texts::kCacheCleared), kToastMs);
}

}  // namespace zarvo
