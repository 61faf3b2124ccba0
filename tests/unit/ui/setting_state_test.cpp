// The settings screen's logic: what it saves, mirrors and sends to the service process.
#include "bridge/bridge_client.h"
#include "core/controller.h"
#include "core/preferences.h"
#include "net/custom_server_urls.h"
#include "settings/setting_state.h"
#include "test_environment.h"
#include "view/dialog_layer.h"
#include "wait.h"

#include <QRegularExpression>

namespace zarvo {
namespace {

class SettingStateTest : public test::AgentTest {
protected:
    // The frames sent so far as "type data", oldest first, and forgets them.
    QStringList takeSent()
    {
        QStringList shown;
        for (const QString &frame : std::exchange(sent, {})) {
            const Json parsed = parseJson(frame);
            shown.append(toQString(parsed["type"]) + ' ' + toQString(parsed["data"]));
        }
        return shown;
    }
    static void save(CacheKey key, const QString &value) { test::run(Preferences::instance().write(key, value)); }

    Controller &store = Controller::instance();
    DialogLayer dialogs;
    QStringList sent;
    SettingState settings{store, dialogs, [this](const QString &frame) { sent.append(frame); }};
};

TEST_F(SettingStateTest, EveryChangeOfTheBridgeSendsTheFourSavedSettingsAgain)
{
    settings.init();
    EXPECT_EQ(
        takeSent(),
        (QStringList{
            R"(handlePowerBoot {"value":false})",
            R"(updateCustomTurnServer {"open":false,"turnUrls":"","turnUsername":"","turnCredential":"","urls":"","username":"","credential":""})",
            R"(updateCustomApiServer {"open":false,"api":""})",
            R"(updateCustomWssServer {"open":false,"wss":""})",
        }));
    EXPECT_FALSE(store.powerBoot.get());

    save(CacheKey::powerBoot, "true");
    save(CacheKey::useCustomTurn, "true");
    save(CacheKey::turnUrls, "turn:relay.example:3478");
    save(CacheKey::turnUsername, "relay");
    save(CacheKey::turnCredential, "s3cret");
    save(CacheKey::useCustomApi, "yes");  // only the exact text "true" is on
    save(CacheKey::api, "https://api.example");
    save(CacheKey::useCustomWss, "true");
    save(CacheKey::wss, "wss://signal.example");
    const QStringList saved{
        R"(handlePowerBoot {"value":true})",
        R"(updateCustomTurnServer {"open":true,"turnUrls":"turn:relay.example:3478","turnUsername":"relay","turnCredential":"s3cret","urls":"turn:relay.example:3478","username":"relay","credential":"s3cret"})",
        R"(updateCustomApiServer {"open":false,"api":"https://api.example"})",
        R"(updateCustomWssServer {"open":true,"wss":"wss://signal.example"})",
    };
    store.wsClientOk.set(true);
    EXPECT_EQ(takeSent(), saved);
    store.wsClientOk.set(false);
    EXPECT_EQ(takeSent(), saved);
    EXPECT_TRUE(store.useCustomWss.get());
    EXPECT_EQ(store.customWssServer.value("open"), true);
    EXPECT_EQ(store.customTurnServer.value("credential"), "s3cret");
}

TEST_F(SettingStateTest, AMalformedAddressIsRefusedWithAReasonInChineseAndNothingIsSaved)
{
    settings.setCustomSwitch(SettingState::Api, true);
    EXPECT_EQ(takeSent(), QStringList{R"(updateUseCustomApiSwitched {"value":true})"});
    EXPECT_EQ(dialogs.kinds(), QStringList{"ApiServerModal"});
    EXPECT_TRUE(store.customApiServer.value("open").toBool());
    EXPECT_TRUE(test::waitUntil([] { return Preferences::instance().read(CacheKey::useCustomApi) == "true"; }));

    // The shared check decides; the reason is the window's own, with an example.
    const QString apiReason = "api服务器地址无效：请填写以 http:// 或 https:// 开头、带主机名的完整地址，例如 "
                              "https://api.example.com（不含用户名、密码、查询参数或 # 片段）";
    for (const QString address : {"", "ftp://api.example", "https://user:pw@api.example"}) {
        ASSERT_TRUE(customServerUrlProblem(address, customApiServerKind())) << address.toStdString();
        EXPECT_EQ(settings.confirmAddress(1, SettingState::Api, address), apiReason) << address.toStdString();
    }
    EXPECT_TRUE(settings.confirmAddress(1, SettingState::Wss, "ftp://signal.example").startsWith("wss服务器地址无效"));
    store.useCustomTurn.set(true);
    const struct {
        const char *urls;
        QString reason;
    } relays[] = {
        {"", "请填写中继服务器地址，例如 turn:host:3478"},
        {"http://relay.example", "第1个中继服务器地址无效：请填写以 turn:、turns: 或 stun: 开头、带主机名的地址，例如 "
                                 "turn:host:3478"},
        {"turn:relay.example:3478, turn:", "第2个中继服务器地址无效：请填写以 turn:、turns: 或 stun: 开头、带主机名的"
                                           "地址，例如 turn:host:3478"}};
    for (const auto &relay : relays)
        EXPECT_EQ(settings.confirmRelay(3, relay.urls, "", ""), relay.reason) << relay.urls;
    store.useCustomTurn.set(false);
    EXPECT_EQ(dialogs.kinds(), QStringList{"ApiServerModal"});
    EXPECT_EQ(Preferences::instance().read(CacheKey::api), std::nullopt);

    EXPECT_EQ(settings.confirmAddress(1, SettingState::Api, "https://api.example:8443"), "");
    EXPECT_TRUE(test::waitUntil([&] { return dialogs.kinds().isEmpty(); }));
    EXPECT_EQ(takeSent(), QStringList{R"(updateCustomApiServer {"open":true,"api":"https://api.example:8443"})"});
    EXPECT_EQ(Preferences::instance().read(CacheKey::api), "https://api.example:8443");

    // Switched off, the address stays saved and an empty one may be confirmed.
    settings.setCustomSwitch(SettingState::Api, false);
    EXPECT_EQ(takeSent(), QStringList{R"(updateUseCustomApiSwitched {"value":false})"});
    EXPECT_EQ(store.customApiServer.value("api"), "https://api.example:8443");
    EXPECT_EQ(settings.confirmAddress(2, SettingState::Wss, ""), "");
    EXPECT_TRUE(
        test::waitUntil([&] { return takeSent() == QStringList{R"(updateCustomWssServer {"open":false,"wss":""})"}; }));
}

TEST_F(SettingStateTest, TheRelayIsSentUnderBothNamesAndItsCredentialNeverReachesTheLog)
{
    BridgeClient bridge(QStringLiteral("secret"));
    SettingState viaBridge(store, dialogs, [&bridge](const QString &frame) { bridge.webSocketClientSend(frame); });
    store.useCustomTurn.set(true);
    EXPECT_NE(viaBridge.confirmRelay(0, "http://relay.example", "relay", "s3cret-relay"), "");
    EXPECT_EQ(viaBridge.confirmRelay(0, "turn:relay.example:3478?transport=tcp", "relay", "s3cret-relay"), "");
    ASSERT_TRUE(test::waitUntil([&] {
        return Preferences::instance().read(CacheKey::turnCredential) == "s3cret-relay" &&
               store.customTurnServer.value("credential") == "s3cret-relay";
    }));
    const QStringList log = store.logList.get();
    const auto sentLine = std::find_if(log.cbegin(), log.cend(), [](const QString &line) {
        return line.contains("webSocketClientSend:") && line.contains("updateCustomTurnServer");
    });
    ASSERT_NE(sentLine, log.cend());
    EXPECT_TRUE(sentLine->contains("relay.example"));
    for (const QString &line : log)
        EXPECT_FALSE(line.contains("s3cret-relay")) << line.toStdString();
}

TEST_F(SettingStateTest, PowerOnIsSavedBeforeItIsSentAndClearingTheCacheKeepsEverythingButTodaylock)
{
    test::run(settings.powerBootChanged(true));
    EXPECT_EQ(Preferences::instance().read(CacheKey::powerBoot), "true");
    const QStringList powerBoot = takeSent();
    ASSERT_EQ(powerBoot.size(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^handlePowerBoot \{"value":true,"id":"[0-9A-Za-z]{8}"\}$)")
                    .match(powerBoot[0])
                    .hasMatch())
        << powerBoot[0].toStdString();

    save(CacheKey::todaylock, "2026-12-16");
    save(CacheKey::deskUserUuid, "A1B2C3D4");
    QStringList toasts;
    QObject::connect(&settings, &SettingState::toastRequested,
                     [&toasts](const QString &text, int) { toasts.append(text); });
    test::run(settings.removeTodayLock());
    EXPECT_EQ(Preferences::instance().read(CacheKey::todaylock), std::nullopt);
    EXPECT_EQ(Preferences::instance().read(CacheKey::deskUserUuid), "A1B2C3D4");
    EXPECT_EQ(Preferences::instance().read(CacheKey::powerBoot), "true");
    EXPECT_EQ(toasts, QStringList{"清除成功！"});
}

TEST_F(SettingStateTest, APowerOnChangeTheServiceCouldNotApplyGoesBackWithAToast)
{
    settings.init();
    takeSent();
    QStringList toasts;
    QObject::connect(&settings, &SettingState::toastRequested,
                     [&toasts](const QString &text, int) { toasts.append(text); });
    const auto idSent = [this] {
        const QStringList frames = takeSent();
        return frames.isEmpty() ? QString() : frames.last().section(R"("id":")", 1).section('"', 0, 0);
    };
    const auto answer = [this](bool value, bool ok, const QString &id) {
        store.powerBootResult.set(dumpCompact(Json{{"value", value}, {"ok", ok}, {"id", id.toStdString()}}));
    };

    // An answer to something else (the start's own send, an older change) changes nothing.
    test::run(settings.powerBootChanged(true));
    const QString id = idSent();
    ASSERT_EQ(id.size(), 8);
    answer(true, false, "");
    answer(true, false, "older123");
    store.powerBootResult.set("not json");
    EXPECT_TRUE(store.powerBoot.get());
    EXPECT_TRUE(toasts.isEmpty());

    answer(true, false, id);
    EXPECT_FALSE(store.powerBoot.get());
    EXPECT_EQ(toasts, QStringList{"开机自启设置失败，已恢复原来的设置"});
    EXPECT_TRUE(test::waitUntil([] { return Preferences::instance().read(CacheKey::powerBoot) == "false"; }));
    EXPECT_TRUE(takeSent().isEmpty());  // nothing is sent again: the service keeps what it has
    answer(true, false, id);            // the same answer twice goes back once
    EXPECT_EQ(toasts.size(), 1);

    // Applied: the switch stays.
    test::run(settings.powerBootChanged(true));
    answer(true, true, idSent());
    EXPECT_TRUE(store.powerBoot.get());
    EXPECT_EQ(toasts.size(), 1);
}

}  // namespace
}  // namespace zarvo
