// Whose desktop the service serves: the users who handed over the account online, or who keep it in
// their own preferences. A desktop that passes to anyone else takes the device out of signalling until
// that user's UI hands over an account.
#include "core/async.h"
#include "core/controller.h"
#include "core/preferences.h"
#include "core/random_string.h"
#include "rtc/fake/fake_peer_connection.h"
#include "session/connect_state.h"
#include "session/fake/fake_peer.h"
#include "test_environment.h"
#include "wait.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kHolder = FakePlatform::kDesktopUid;
constexpr qint64 kOther = kHolder + 1;

QVariantMap keptAccount(const char *code, const char *password)
{
    return {{"deskUserUuid", code}, {"deskUserPassword", password}};
}

class OnlineAccountTest : public test::AgentTest {
protected:
    int reads() { return int(native().callsOf("getUserAccount").size()); }

    OnlineAccount account;
};

TEST_F(OnlineAccountTest, ServesItsHoldersAndTheUsersWhoKeepTheSameAccount)
{
    struct Case {
        const char *what;
        qint64 uid;
        FakePlatform::Answer kept;
        bool served;
        int reads;
    };
    const Case cases[] = {
        {"the holder", kHolder, QVariant(QVariantMap()), true, 0},
        {"a user keeping the same pair", kOther, QVariant(keptAccount("AB12CD34", "pw-online")), true, 1},
        {"a user keeping the code with another password", kOther, QVariant(keptAccount("AB12CD34", "pw-other")), false,
         1},
        {"a user keeping another account", kOther, QVariant(keptAccount("EF56GH78", "pw-online")), false, 1},
        {"a user keeping none", kOther, QVariant(QVariantMap()), false, 1},
        {"a user whose preferences cannot be read", kOther, FakePlatform::Failure{"cannot open preferences.json"},
         false, 1},
        {"no user", -1, QVariant(QVariantMap()), false, 0},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.what);
        native().clearCalls();
        native().answer("getUserAccount", item.kept);
        account.start("AB12CD34", "pw-online", kHolder);
        EXPECT_EQ(test::run(account.servesUser(item.uid)), item.served);
        EXPECT_EQ(reads(), item.reads);
        // A user found to keep the account counts as a holder from then on.
        EXPECT_EQ(test::run(account.servesUser(item.uid)), item.served);
        EXPECT_EQ(reads(), item.reads * (item.served ? 1 : 2));
    }
    EXPECT_TRUE(consoleHas("getUserAccount-错误: 'cannot open preferences.json'"));

    account.clear();
    EXPECT_FALSE(test::run(account.servesUser(kHolder)));
    account.start("", "", kHolder);
    EXPECT_FALSE(test::run(account.servesUser(kHolder)));
}

// The preferences read for one account say nothing about the account that replaced it meanwhile.
TEST_F(OnlineAccountTest, AnAccountReplacedDuringTheReadIsNotServedByIt)
{
    native().answer("getUserAccount", QVariant(keptAccount("AB12CD34", "pw-online")));
    native().delay("getUserAccount", 100ms);
    account.start("AB12CD34", "pw-online", kHolder);
    std::optional<bool> served;
    detach([](OnlineAccount &account, std::optional<bool> &served) -> QCoro::Task<> {
        served = co_await account.servesUser(kOther);
    }(account, served));
    account.start("EF56GH78", "pw-second", kHolder);
    advance(100ms);
    ASSERT_TRUE(served.has_value());
    EXPECT_FALSE(*served);
    EXPECT_FALSE(account.heldBy(kOther));
}

TEST_F(OnlineAccountTest, TheServedDesktopIsRefusedWithItsReason)
{
    account.start("AB12CD34", "pw-online", kHolder);
    EXPECT_EQ(test::run(account.servedDesktop()).display, "");  // the fake's own display
    native().answer("getDesktopSession", QVariant(QVariantMap{{"display", ":1"}, {"user", "b"}, {"uid", kOther}}));
    const OnlineAccount::ServedDesktop other = test::run(account.servedDesktop());
    EXPECT_FALSE(other.display.has_value());
    EXPECT_EQ(other.refusal, OnlineAccount::otherUsersDesktop());
    native().answer("getDesktopSession", FakePlatform::Failure{"no one is logged in"});
    EXPECT_EQ(test::run(account.servedDesktop()).refusal, "no one is logged in");
}

// The service process as the bridge drives it: accounts handed over with their holder, and the desktop
// changing hands as the native side reports it.
class DesktopHandsTest : public test::AgentTest {
protected:
    DesktopHandsTest()
    {
        store().isSystemRun.set(true);
        test::run(state.init());
        state.sessions().setPeerConnectionFactory([](const rtc::RtcConfiguration &configuration) {
            return std::make_unique<rtc::FakePeerConnection>(configuration);
        });
    }

    Controller &store() { return Controller::instance(); }
    SessionContext &context() { return state.context(); }
    QString memoryLog() { return store().logList.get().join('\n'); }
    // As the bridge does: the account saved, stored with its holder, then the trigger.
    void handOver(const char *code, const char *password, qint64 holder)
    {
        test::run(Preferences::instance().write(CacheKey::deskUserUuid, QString::fromLatin1(code)));
        test::run(Preferences::instance().write(CacheKey::deskUserPassword, QString::fromLatin1(password)));
        store().deskUserUuid.set(QString::fromLatin1(code));
        store().deskUserPassword.set(QString::fromLatin1(password));
        store().accountHolderUid.set(holder);
        store().initWsTrigger.set(zarvoGetRandomString(8));
    }
    // The native side reports another served session: user `uid`'s, or none (-1).
    void desktopPassesTo(qint64 uid)
    {
        QVariantMap event{{"type", "desktopSessionChanged"}, {"display", uid < 0 ? "" : ":1"}, {"user", "someone"}};
        if (uid >= 0)
            event.insert("uid", uid);
        native().answer("getDesktopSession",
                        QVariant(QVariantMap{{"display", ":1"}, {"user", "someone"}, {"uid", uid}}));
        native().pushEvent(event);
        test::pumpEvents(20ms);
    }
    // A go-ahead from the signalling server for a viewer; answers the break message it was sent.
    QString breakMessageOfASessionStart()
    {
        QString told;
        context().breakRemote = [&](const QString &, const QString &sender, const QString &breakMsg) {
            told = breakMsg;
            context().rtcMap.erase(sender);
        };
        state.sessions().handleWsStartRtcResult(
            Json{{"code", 0},
                 {"data",
                  {{"sender", "ctrl-b"},
                   {"deskUserUuid", "CTRL0002"},
                   {"forceUseMasterTurnserver", true},
                   {"turnServer", R"({"urls":"turn:127.0.0.1:3478","username":"u","credential":"c"})"}}}});
        test::waitUntil([&] { return !told.isEmpty(); }, 1s);
        return told;
    }

    ConnectState state{Controller::instance(), [](int) {}};
};

TEST_F(DesktopHandsTest, ADesktopPassingToAUserWithoutTheAccountTakesTheDeviceOutOfSignalling)
{
    handOver("AB12CD34", "pw-online", kHolder);
    ASSERT_NE(context().ws, nullptr);
    auto session = std::make_shared<FakePeer>("ctrl-a", "CTRL0001");
    context().rtcMap["ctrl-a"] = session;
    store().screenWallSetimg.set("http");

    desktopPassesTo(kOther);
    EXPECT_EQ(session->closed, 1);
    EXPECT_EQ(context().ws, nullptr);
    EXPECT_EQ(store().deskUserUuid.get(), "");
    EXPECT_EQ(store().deskUserPassword.get(), "");
    EXPECT_EQ(store().accountHolderUid.get(), -1);
    EXPECT_EQ(store().screenWallSetimg.get(), "none");
    EXPECT_TRUE(memoryLog().contains(QStringLiteral("the desktop is now uid %1's, who has not handed over the account "
                                                    "online: signalling is left")
                                         .arg(kOther)));

    // Nothing but a hand-over brings an account back: not a new signalling server, not a viewer.
    store().customWssServer.set({{"open", true}, {"wss", "wss://other.example"}});
    EXPECT_EQ(context().ws, nullptr);
    EXPECT_TRUE(memoryLog().contains("====没登录，不能handleInitWs==="));
    EXPECT_EQ(breakMessageOfASessionStart(), OnlineAccount::otherUsersDesktop());

    // The new user's own account serves their desktop.
    handOver("EF56GH78", "pw-second", kOther);
    EXPECT_NE(context().ws, nullptr);
    EXPECT_TRUE(test::run(context().onlineAccount.servesUser(kOther)));
    EXPECT_FALSE(test::run(context().onlineAccount.servesUser(kHolder)));
}

TEST_F(DesktopHandsTest, TheDeviceStaysOnlineForItsHolderAUserKeepingTheAccountAndAnEmptySeat)
{
    struct Case {
        const char *what;
        qint64 uid;
        QVariantMap kept;
    };
    const Case cases[] = {
        {"the holder logs in again", kHolder, {}},
        {"no one at the desktop", -1, {}},
        {"a user keeping the same account", kOther, keptAccount("AB12CD34", "pw-online")},
    };
    handOver("AB12CD34", "pw-online", kHolder);
    const WsClass *online = context().ws.get();
    ASSERT_NE(online, nullptr);
    for (const Case &item : cases) {
        SCOPED_TRACE(item.what);
        native().answer("getUserAccount", QVariant(item.kept));
        desktopPassesTo(item.uid);
        EXPECT_EQ(context().ws.get(), online);
        EXPECT_EQ(store().deskUserUuid.get(), "AB12CD34");
    }
    // That user's UI then hands over the same account: nothing reconnects.
    handOver("AB12CD34", "pw-online", kOther);
    EXPECT_EQ(context().ws.get(), online);
    EXPECT_TRUE(memoryLog().contains("the UI process handed over the account already online"));
}

// The new user's UI may hand over its account while the service still reads that user's preferences:
// the account just handed over stays online.
TEST_F(DesktopHandsTest, AHandOverDuringThePreferenceReadStaysOnline)
{
    handOver("AB12CD34", "pw-online", kHolder);
    native().delay("getUserAccount", 100ms);
    desktopPassesTo(kOther);
    handOver("EF56GH78", "pw-second", kOther);
    const WsClass *online = context().ws.get();
    ASSERT_NE(online, nullptr);
    advance(100ms);
    EXPECT_EQ(context().ws.get(), online);
    EXPECT_EQ(store().deskUserUuid.get(), "EF56GH78");
    EXPECT_FALSE(memoryLog().contains("signalling is left"));
}

}  // namespace
}  // namespace zarvo
