// The bridge over real loopback sockets: every message in both directions.
#include "bridge_loopback.h"
#include "core/preferences.h"
#include "wait.h"

#include <unistd.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class BridgeMessagesTest : public test::BridgeLoopbackTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startServer());
        ASSERT_TRUE(connectClient());
    }
};

// One inbound message: the store fields it sets, the preferences it saves and the triggers it fires;
// every other field the bridge writes stays as it was.
struct InboundCase {
    QString type;
    Json data;
    QVariantMap fields;
    QMap<CacheKey, QString> preferences;
    QStringList triggers;
};

TEST_F(BridgeMessagesTest, EveryInboundMessageChangesTheStoreAndPreferencesAsItsRowSays)
{
    const QString breakRequest = R"({"remoteDeskUserUuid":"R1","sender":"S1"})";
    const qint64 thisUser = ::geteuid();  // the client is this process: an account it hands over is this user's
    const QList<InboundCase> cases{
        {"handleUpdatePassword",
         Json{{"deskUserUuid", "U1"}, {"deskUserPassword", "pw-update"}},
         {{"deskUserUuid", "U1"}, {"deskUserPassword", "pw-update"}, {"accountHolderUid", thisUser}},
         {{CacheKey::deskUserUuid, "U1"}, {CacheKey::deskUserPassword, "pw-update"}},
         {}},
        {"handleLogin",
         Json{{"deskUserUuid", "U2"}, {"deskUserPassword", "pw-login"}},
         {{"deskUserUuid", "U2"}, {"deskUserPassword", "pw-login"}, {"accountHolderUid", thisUser}},
         {{CacheKey::deskUserUuid, "U2"}, {CacheKey::deskUserPassword, "pw-login"}},
         {"loginTrigger"}},
        {"handleInitWs",
         Json{{"roomId", "room"}, {"deskUserUuid", "U3"}, {"deskUserPassword", "pw-init"}},
         {{"deskUserUuid", "U3"}, {"deskUserPassword", "pw-init"}, {"accountHolderUid", thisUser}},
         {{CacheKey::deskUserUuid, "U3"}, {CacheKey::deskUserPassword, "pw-init"}},
         {"initWsTrigger"}},
        {"handleWsBreakRemote", Json::parse(toStd(breakRequest)), {{"breakRemoteRequest", breakRequest}}, {}, {}},
        {"handlePowerBoot", Json{{"value", false}}, {{"powerBoot", false}}, {}, {}},
        {"updateUseCustomTurnSwitched",
         Json{{"value", true}},
         {{"useCustomTurn", true},
          {"customTurnServer", QVariantMap{{"open", true}, {"urls", ""}, {"username", ""}, {"credential", ""}}}},
         {},
         {}},
        {"updateUseCustomApiSwitched",
         Json{{"value", true}},
         {{"useCustomApi", true}, {"customApiServer", QVariantMap{{"open", true}, {"api", ""}}}},
         {},
         {}},
        {"updateUseCustomWssSwitched",
         Json{{"value", true}},
         {{"useCustomWss", true}, {"customWssServer", QVariantMap{{"open", true}, {"wss", ""}}}},
         {},
         {}},
        {"updateCustomTurnServer",
         Json{{"open", false},
              {"turnUrls", "turn:a:3478"},
              {"turnUsername", "ua"},
              {"turnCredential", "pw-turn"},
              {"urls", "turn:b:3478"},
              {"username", "ub"},
              {"credential", "pw-cred"}},
         {{"useCustomTurn", false},
          {"customTurnServer",
           QVariantMap{{"open", false}, {"urls", "turn:b:3478"}, {"username", "ub"}, {"credential", "pw-cred"}}}},
         {{CacheKey::turnUrls, "turn:a:3478"}, {CacheKey::turnUsername, "ua"}, {CacheKey::turnCredential, "pw-turn"}},
         {}},
        {"updateCustomApiServer",
         Json{{"open", false}, {"api", "https://api.example"}},
         {{"useCustomApi", false}, {"customApiServer", QVariantMap{{"open", false}, {"api", "https://api.example"}}}},
         {{CacheKey::api, "https://api.example"}},
         {}},
        {"updateCustomWssServer",
         Json{{"open", false}, {"wss", "wss://sig.example"}},
         {{"useCustomWss", false}, {"customWssServer", QVariantMap{{"open", false}, {"wss", "wss://sig.example"}}}},
         {{CacheKey::wss, "wss://sig.example"}},
         {}},
    };
    for (const InboundCase &row : cases) {
        SCOPED_TRACE(row.type.toStdString());
        const QVariantMap before = bridgeFields();
        send(row.type, row.data);
        const auto settled = [&] {
            const QVariantMap now = bridgeFields();
            for (auto it = row.fields.cbegin(); it != row.fields.cend(); ++it) {
                if (now.value(it.key()) != it.value())
                    return false;
            }
            for (const QString &trigger : row.triggers) {
                if (now.value(trigger) == before.value(trigger))
                    return false;
            }
            const Preferences saved(Preferences::defaultDirectory());  // what the file holds
            for (auto it = row.preferences.cbegin(); it != row.preferences.cend(); ++it) {
                if (saved.read(it.key()) != it.value())
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(test::waitUntil(settled));
        const QVariantMap after = bridgeFields();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (row.triggers.contains(it.key()))
                EXPECT_EQ(it.value().toString().size(), 8) << it.key().toStdString();
            else if (!row.fields.contains(it.key()))
                EXPECT_EQ(it.value(), before.value(it.key())) << it.key().toStdString();
        }
    }
    EXPECT_TRUE(test::waitUntil([&] { return native().callsOf("setServiceStartupType").size() == 1; }));
    EXPECT_EQ(native().callsOf("setServiceStartupType").first().arguments.value("flag"), "false");
    EXPECT_FALSE(logged("webSocketHandler catch"));
    for (const char *secret : {"pw-update", "pw-login", "pw-init", "pw-turn", "pw-cred"}) {
        EXPECT_FALSE(loggedContaining(secret)) << secret;
        EXPECT_FALSE(consoleHas(secret)) << secret;
    }
}

TEST_F(BridgeMessagesTest, TheCustomSignallingServerNotifiesItsWatcherOncePerKey)
{
    int notified = 0;
    const Subscription watching = store().customWssServer.watch([&](const QVariantMap &) { ++notified; });
    send("updateCustomWssServer", Json{{"open", true}, {"wss", "wss://sig.example"}});
    ASSERT_TRUE(test::waitUntil([&] { return notified == 2; }));
    test::pumpEvents(50ms);
    EXPECT_EQ(notified, 2);
}

TEST_F(BridgeMessagesTest, ExitSetsTheTriggerOnlyAfter300Milliseconds)
{
    client->webSocketClientSend(R"({"type":"exit","data":""})");
    ASSERT_TRUE(test::waitUntil([&] { return logged(R"(webSocketHandler message:{"type":"exit","data":""})"); }));
    advance(299ms);
    EXPECT_EQ(store().exitTrigger.get(), "");
    advance(1ms);
    EXPECT_EQ(store().exitTrigger.get(), "1");
}

TEST_F(BridgeMessagesTest, TwoEqualLoginsFireTheLoginWatcherTwice)
{
    int fired = 0;
    const Subscription watching = store().loginTrigger.watch([&](const QString &) { ++fired; });
    const Json account{{"deskUserUuid", "AB12CD34"}, {"deskUserPassword", "pw"}};
    send("handleLogin", account);
    send("handleLogin", account);
    EXPECT_TRUE(test::waitUntil([&] { return fired == 2; }));
}

TEST_F(BridgeMessagesTest, ADisconnectedClientIsNotSentTo)
{
    auto staying = std::move(client);
    ASSERT_TRUE(connectClient());
    client.reset();
    ASSERT_TRUE(test::waitUntil([&] { return server->clientCount() == 1; }));
    store().logList.assignAll({});
    broadcast("updateSocketId", Json{{"socketId", "sock-7"}});
    const QString frame = R"({"type":"updateSocketId","data":"{\"socketId\":\"sock-7\"}"})";
    const QString laterFrame = QString(frame).replace("sock-7", "sock-8");
    EXPECT_EQ(logMessages().mid(0, 2),
              (QStringList{"sendMessageToAllClients-item " + frame, "sendMessageToAllClients " + frame}));
    EXPECT_TRUE(test::waitUntil([&] { return store().socketId.get() == "sock-7"; }));

    client = std::move(staying);
    client.reset();
    ASSERT_TRUE(test::waitUntil([&] { return server->clientCount() == 0; }));
    store().logList.assignAll({});
    broadcast("updateSocketId", Json{{"socketId", "sock-8"}});
    EXPECT_EQ(logMessages(), QStringList{"sendMessageToAllClients " + laterFrame});
}

TEST_F(BridgeMessagesTest, EveryOutboundMessageActsInTheUi)
{
    broadcast("updateSocketStatus", Json{{"socketStatus", "connected"}});
    broadcast("updateSocketId", Json{{"socketId", "sock-1"}});
    broadcast("setShowRtcMap", Json{{"k1", {{"remoteDeskUserUuid", "R1"}}}}, true);
    const Json toast{{"str", "已连接"}, {"duration", 3000}, {"id", "abcdefgh"}};
    broadcast("showCustomToast", toast, true);
    EXPECT_TRUE(test::waitUntil([&] { return store().toastText.get() == dumpCompact(toast); }));
    EXPECT_EQ(store().socketStatus.get(), "connected");
    EXPECT_EQ(store().socketId.get(), "sock-1");
    EXPECT_EQ(store().showRtcMap.get(), (QVariantMap{{"k1", QVariantMap{{"remoteDeskUserUuid", "R1"}}}}));

    broadcast("mouseScroll", Json{{"dx", 1}, {"dy", 2}}, true);  // not started hidden: no injection
    ASSERT_TRUE(
        test::waitUntil([&] { return loggedContaining(R"(webSocketClientConnect message:{"type":"mouseScroll")"); }));
    store().args.set({{"hide", "1"}});
    broadcast("mouseScroll", Json{{"dx", 0}, {"dy", -120}}, true);
    ASSERT_TRUE(test::waitUntil([&] { return native().callsOf("mouseScroll").size() == 1; }))
        << logMessages().join('\n').toStdString();
    test::pumpEvents(50ms);
    ASSERT_EQ(native().callsOf("mouseScroll").size(), 1);
    EXPECT_EQ(native().callsOf("mouseScroll").first().arguments, (QVariantMap{{"dx", 0.0}, {"dy", -120.0}}));
    EXPECT_FALSE(logged("webSocketClientConnect catch"));
}

}  // namespace
}  // namespace zarvo
