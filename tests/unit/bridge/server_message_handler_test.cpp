#include "bridge/bridge_message.h"
#include "bridge/server_message_handler.h"
#include "bridge_test.h"
#include "core/async.h"
#include "core/preferences.h"
#include "wait.h"

#include <QDir>
#include <QFile>

namespace zarvo {
namespace {

class ServerMessageHandlerTest : public test::BridgeTest {
protected:
    static constexpr uint kSenderUid = 1000;
    static void handle(const QString &frame, uint senderUid = kSenderUid)
    {
        test::run(handleBridgeServerFrame(frame, senderUid));
    }
    static QString frame(const QString &type, const Json &data) { return makeBridgeFrame(type, dumpCompact(data)); }
    static QString login(const QString &password)
    {
        return frame("handleLogin", Json{{"deskUserUuid", "AB12CD34"}, {"deskUserPassword", toStd(password)}});
    }
};

TEST_F(ServerMessageHandlerTest, BadFramesAreLoggedChangeNothingAndLaterFramesStillWork)
{
    struct Case {
        QString frame;
        const char *what;
    };
    const QList<Case> cases{
        {"not json at all", "not JSON"},
        {R"({"type":"handleLogin","data":{"deskUserUuid":"AB12CD34","deskUserPassword":"pw"}})", "data an object"},
        {frame("handlePowerBoot", Json{{"value", "false"}}), "value a text"},
        {frame("handleLogin", Json{{"deskUserUuid", "AB12CD34"}, {"deskUserPassword", 1234}}), "password a number"},
        {frame("updateCustomWssServer", Json{{"wss", "wss://x"}}), "open missing"},
        {R"({"type":"handleWsBreakRemote","data":null})", "data null"},
        {makeBridgeFrame("handleLogin", QString(5000, QLatin1Char('['))), "deep data"},
    };
    const QVariantMap before = bridgeFields();
    for (const Case &item : cases) {
        store().logList.assignAll({});
        handle(item.frame);
        EXPECT_TRUE(logged("webSocketHandler catch")) << item.what;
        EXPECT_EQ(bridgeFields(), before) << item.what;
    }
    handle(frame("updateUseCustomApiSwitched", Json{{"value", true}}));
    EXPECT_TRUE(store().useCustomApi.get());
}

TEST_F(ServerMessageHandlerTest, AnUnknownTypeIsLoggedOnlyAsAMessage)
{
    const QVariantMap before = bridgeFields();
    handle(frame("noSuchMessage", Json{{"value", true}}));
    EXPECT_EQ(bridgeFields(), before);
    EXPECT_FALSE(logged("webSocketHandler catch"));
    EXPECT_TRUE(loggedContaining("webSocketHandler message:{\"type\":\"noSuchMessage\""));
}

TEST_F(ServerMessageHandlerTest, TheLoggedFrameHasItsPasswordMasked)
{
    handle(login("very-secret"));
    EXPECT_TRUE(loggedContaining("webSocketHandler message:"));
    EXPECT_FALSE(loggedContaining("very-secret"));
    EXPECT_FALSE(consoleHas("very-secret"));
}

TEST_F(ServerMessageHandlerTest, AFailedPreferenceWriteKeepsTheEarlierSteps)
{
    QDir().mkpath(home() + "/config");
    QFile blocker(home() + "/config/zarvodesk");  // a file where the preference folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences::resetInstanceForTesting();
    const QString triggerBefore = store().loginTrigger.get();

    handle(login("pw1"));
    EXPECT_EQ(store().deskUserUuid.get(), "AB12CD34");
    EXPECT_EQ(store().deskUserPassword.get(), "pw1");
    EXPECT_EQ(store().loginTrigger.get(), triggerBefore);  // the step after the failed write never ran
    EXPECT_TRUE(logged("webSocketHandler catch"));

    handle(frame("updateUseCustomWssSwitched", Json{{"value", true}}));
    EXPECT_TRUE(store().useCustomWss.get());
    EXPECT_EQ(store().customWssServer.value("open"), true);
}

// The account is the sender's user's, whatever the frame says; frames handled side by side each fire
// their trigger with their own account and holder.
TEST_F(ServerMessageHandlerTest, AnAccountIsStoredWithTheUserWhoseUiHandedItOver)
{
    const auto account = [](const char *type, const char *code) {
        return frame(type, Json{{"deskUserUuid", code}, {"deskUserPassword", "pw"}, {"uid", 0}});
    };
    const struct {
        const char *type;
        uint sender;
    } cases[] = {{"handleUpdatePassword", 1001}, {"handleLogin", 1002}, {"handleInitWs", 1003}};
    for (const auto &item : cases) {
        SCOPED_TRACE(item.type);
        handle(account(item.type, "AB12CD34"), item.sender);
        EXPECT_EQ(store().accountHolderUid.get(), item.sender);
        EXPECT_EQ(store().deskUserUuid.get(), "AB12CD34");
    }

    QList<std::pair<QString, qint64>> triggered;
    const Subscription watching = store().initWsTrigger.watch([&](const QString &) {
        triggered.append({store().deskUserUuid.get(), store().accountHolderUid.get()});
    });
    detach(handleBridgeServerFrame(account("handleInitWs", "AAAA0001"), 1001));
    detach(handleBridgeServerFrame(account("handleInitWs", "BBBB0002"), 1002));
    ASSERT_TRUE(test::waitUntil([&] { return triggered.size() == 2; }));
    EXPECT_EQ(triggered, (QList<std::pair<QString, qint64>>{{"AAAA0001", 1001}, {"BBBB0002", 1002}}));
}

TEST_F(ServerMessageHandlerTest, PowerBootIsStoredEvenWhenTheNativeSideFailsAndTheUiIsToldUnderItsId)
{
    native().answer("setServiceStartupType", FakePlatform::Failure{"access denied"});
    handle(frame("handlePowerBoot", Json{{"value", false}}));
    EXPECT_FALSE(store().powerBoot.get());
    ASSERT_TRUE(test::waitUntil([&] { return consoleHas("setServiceStartupType-错误: 'access denied'"); }));
    EXPECT_EQ(native().callsOf("setServiceStartupType").first().arguments.value("flag"), "false");
    EXPECT_FALSE(logged("webSocketHandler catch"));
    EXPECT_TRUE(test::waitUntil([] {
        return loggedContaining(R"("type":"powerBootResult","data":"{\"value\":false,\"ok\":false,\"id\":\"\"}")");
    }));

    native().answer("setServiceStartupType", QVariant());
    handle(frame("handlePowerBoot", Json{{"value", true}, {"id", "k3J9xQ2a"}}));
    EXPECT_TRUE(store().powerBoot.get());
    EXPECT_TRUE(test::waitUntil(
        [] { return loggedContaining(R"("data":"{\"value\":true,\"ok\":true,\"id\":\"k3J9xQ2a\"}")"); }));
}

// The addresses a UI may send are the ones zarvodeskctl takes: a refused one is logged with why (never
// the address itself) and nothing of its message is stored.
TEST_F(ServerMessageHandlerTest, ServerSettingsAreCheckedAsTheAdminCommandLineChecksThem)
{
    const auto turn = [](bool open, const char *turnUrls, const char *urls) {
        return frame("updateCustomTurnServer", Json{{"open", open},
                                                    {"turnUrls", turnUrls},
                                                    {"turnUsername", "u"},
                                                    {"turnCredential", "pw-turn"},
                                                    {"urls", urls},
                                                    {"username", "u"},
                                                    {"credential", "pw-turn"}});
    };
    const QString apiRule = "not a valid API server URL: it needs a scheme (http, https) and a host, and no user, "
                            "query or fragment";
    struct Case {
        QString frame;
        QString reason;
    };
    const QList<Case> refused{
        {frame("updateCustomApiServer", Json{{"open", true}, {"api", ""}}), "api: " + apiRule},
        {frame("updateCustomApiServer", Json{{"open", false}, {"api", "ftp://api.example.test"}}), "api: " + apiRule},
        {frame("updateCustomApiServer", Json{{"open", true}, {"api", "https://user:pw-9@api.example.test"}}),
         "api: " + apiRule},
        {frame("updateCustomApiServer", Json{{"open", true}, {"api", "https://api.example.test/?a=b"}}),
         "api: " + apiRule},
        {frame("updateCustomWssServer", Json{{"open", true}, {"wss", "tcp://sig.example.test"}}),
         "wss: not a valid signalling server URL: it needs a scheme (wss, ws, https, http) and a host, and no user, "
         "query or fragment"},
        {frame("updateCustomWssServer", Json{{"open", true}, {"wss", "wss://sig.example.test:0"}}),
         "wss: not a valid signalling server URL: it needs a scheme (wss, ws, https, http) and a host, and no user, "
         "query or fragment"},
        {turn(true, " , ", "turn:relay.example.test"), "turnUrls: no relay URL given"},
        {turn(false, "turn:relay.example.test", "turn:relay.example.test,http://relay.example.test"),
         "urls: the second URL is not a turn:, turns: or stun: URL with a host (turn:HOST[:PORT][?transport=udp|tcp])"},
        {turn(true, "turn:relay.example.test:99999", "turn:relay.example.test"),
         "turnUrls: the first URL is not a turn:, turns: or stun: URL with a host "
         "(turn:HOST[:PORT][?transport=udp|tcp])"},
    };
    const QVariantMap before = bridgeFields();
    for (const Case &item : refused) {
        store().logList.assignAll({});
        handle(item.frame);
        EXPECT_TRUE(logged("webSocketHandler catch")) << item.frame.toStdString();
        EXPECT_TRUE(logged(item.reason)) << logMessages().join('\n').toStdString();
        EXPECT_EQ(bridgeFields(), before) << item.frame.toStdString();
        for (const CacheKey key : {CacheKey::api, CacheKey::wss, CacheKey::turnUrls, CacheKey::turnCredential})
            EXPECT_FALSE(Preferences::instance().read(key)) << item.frame.toStdString();
    }

    handle(frame("updateCustomApiServer", Json{{"open", false}, {"api", ""}}));  // a UI with nothing saved
    handle(frame("updateCustomWssServer", Json{{"open", true}, {"wss", "wss://sig.example.test:8443/rtc"}}));
    handle(turn(true, "turn:relay.example.test:3478?transport=udp, stun:[::1]", "turns:relay.example.test"));
    EXPECT_EQ(store().customApiServer.get(), (QVariantMap{{"open", false}, {"api", ""}}));
    EXPECT_EQ(store().customWssServer.value("wss"), "wss://sig.example.test:8443/rtc");
    EXPECT_EQ(store().customTurnServer.value("urls"), "turns:relay.example.test");
    EXPECT_EQ(Preferences::instance().read(CacheKey::turnUrls),
              "turn:relay.example.test:3478?transport=udp, stun:[::1]");
}

}  // namespace
}  // namespace zarvo
