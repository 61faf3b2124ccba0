#include "core/async.h"
#include "core/controller.h"
#include "core/preferences.h"
#include "core/random_string.h"
#include "session/connect_state.h"
#include "session/fake/fake_peer.h"
#include "signalling/ws_class.h"
#include "test_environment.h"
#include "wait.h"

#include <QSignalSpy>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class ConnectStateTest : public test::AgentTest {
protected:
    ConnectStateTest() { store().isSystemRun.set(true); }

    Controller &store() { return Controller::instance(); }
    QString memoryLog() { return store().logList.get().join('\n'); }
    std::shared_ptr<FakePeer> addSession(const QString &key, const QString &remote)
    {
        auto peer = std::make_shared<FakePeer>(key, remote);
        state.context().rtcMap[key] = peer;
        return peer;
    }

    QList<int> exitCodes;
    ConnectState state{Controller::instance(), [this](int code) { exitCodes.append(code); }};
};

TEST_F(ConnectStateTest, StatusAndIdChangesReachTheUi)
{
    test::run(state.init());
    store().socketStatus.set("connecting");
    store().socketId.set("abc");
    EXPECT_TRUE(memoryLog().contains(
        R"(sendMessageToAllClients {"type":"updateSocketStatus","data":"{\"socketStatus\":\"connecting\"}"})"));
    EXPECT_TRUE(
        memoryLog().contains(R"(sendMessageToAllClients {"type":"updateSocketId","data":"{\"socketId\":\"abc\"}"})"));
}

TEST_F(ConnectStateTest, ServiceStartReadsTheDisplaysAndLeavesTheScreensUncovered)
{
    test::run(state.init());
    QStringList methods = native().methodsCalled();
    methods.removeAll("writeLog");  // the UDP side channel's start lines go to the log file
    const QStringList expected{"updateMonitors", "getAllScreenResolutions", "initParsecVdd"};
    EXPECT_EQ(methods, expected);
    EXPECT_EQ(state.context().display.screenResolutions().size(), 1u);
}

TEST_F(ConnectStateTest, OnlyTheServiceProcessOpensTheUdpSideChannel)
{
    test::run(state.init());
    EXPECT_EQ(store().udpIp.get(), "127.0.0.1");
    EXPECT_NE(state.udp().localPort(), 0);

    store().isSystemRun.set(false);
    ConnectState ui{Controller::instance(), [](int) {}};
    store().udpIp.set("");
    test::run(ui.init());
    EXPECT_EQ(store().udpIp.get(), "");
    EXPECT_EQ(ui.udp().localPort(), 0);
}

TEST_F(ConnectStateTest, LoginEndsEverySessionAndPublishesAnEmptyList)
{
    test::run(state.init());
    auto first = addSession("ctrl-a", "AAAA0001");
    auto second = addSession("ctrl-b", "BBBB0002");
    store().deskUserUuid.set("AB12CD34");
    store().loginTrigger.set("x1");
    EXPECT_EQ(first->closed, 1);
    EXPECT_EQ(second->closed, 1);
    EXPECT_TRUE(state.context().rtcMap.empty());
    EXPECT_EQ(store().showRtcMap.get(), QVariantMap());
    EXPECT_TRUE(memoryLog().contains(R"(sendMessageToAllClients {"type":"setShowRtcMap","data":"{}")"));
}

TEST_F(ConnectStateTest, BreakRequestEndsThatSessionOnly)
{
    test::run(state.init());
    auto kept = addSession("ctrl-a", "AAAA0001");
    auto ended = addSession("ctrl-b", "BBBB0002");
    store().breakRemoteRequest.set(R"({"remoteDeskUserUuid":"BBBB0002","sender":"ctrl-b"})");
    EXPECT_EQ(ended->closed, 1);
    EXPECT_EQ(kept->closed, 0);
    EXPECT_EQ(store().showRtcMap.get(), (QVariantMap{{"ctrl-a", QVariantMap{{"remoteDeskUserUuid", "AAAA0001"}}}}));

    store().breakRemoteRequest.set("not json");  // fails without effect
    EXPECT_EQ(state.context().rtcMap.size(), 1u);
}

TEST_F(ConnectStateTest, ToastTextShowsItsTextForItsDuration)
{
    test::run(state.init());
    QSignalSpy toasts(&state.view(), &SessionView::toastRequested);
    store().toastText.set(R"({"str":"hello","duration":3000,"id":"12345678"})");
    store().toastText.set("{broken");
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), "hello");
    EXPECT_EQ(toasts[0][1].toInt(), 3000);
}

TEST_F(ConnectStateTest, StopPrivacyScreenEventReachesTheLatestSession)
{
    test::run(state.init());
    native().pushEvent({{"type", "stopPrivacyScreen"}});  // no session under sender: nothing
    auto peer = addSession("ctrl-a", "AAAA0001");
    state.context().sender = "ctrl-a";
    native().pushEvent({{"type", "captureScreen"}, {"code", 1}});
    native().pushEvent({{"type", "stopPrivacyScreen"}});
    ASSERT_EQ(peer->sent.size(), 1);
    EXPECT_EQ(peer->sent[0].first, "slaveStopPrivacyScreen");
    EXPECT_EQ(peer->sent[0].second, (Json{{"msg", "ok"}}));
}

TEST_F(ConnectStateTest, ExitEndsTheProcessEvenWhenStopServiceNeverAnswers)
{
    test::run(state.init());
    native().hang("stopService");
    native().clearCalls();
    store().exitTrigger.set("1");
    advance(999ms);
    EXPECT_TRUE(exitCodes.isEmpty());
    advance(1ms);
    EXPECT_TRUE(consoleHas("Stopping service timed out, returning success."));
    // The clean-up: privacy screen off, effects restored, eight displays removed.
    EXPECT_EQ(native().callsOf("changePrivacyScreen").value(0).arguments.value("mode"), 0);
    EXPECT_EQ(native().callsOf("removeDisplay").size(), 8);
    advance(499ms);
    EXPECT_TRUE(exitCodes.isEmpty());
    advance(1ms);
    EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST_F(ConnectStateTest, ExitAfterAFailedStopServiceStillEnds)
{
    test::run(state.init());
    native().answer("stopService", FakePlatform::Failure{"no systemd"});
    store().exitTrigger.set("1");
    advance(500ms);
    EXPECT_TRUE(consoleHas("stopService-错误: 'no systemd'"));
    EXPECT_EQ(exitCodes, QList<int>{0});
}

// SIGTERM: the service is already being stopped, so only the sessions and the desktop are dealt with,
// each native call waited for, before the exit.
TEST_F(ConnectStateTest, ShutdownEndsTheSessionsRestoresTheDesktopAndExitsWithoutStoppingTheService)
{
    test::run(state.init());
    auto first = addSession("ctrl-a", "AAAA0001");
    auto second = addSession("ctrl-b", "BBBB0002");
    native().clearCalls();
    detach(state.shutdown());
    detach(state.shutdown());  // a second request changes nothing
    EXPECT_EQ(first->closed, 1);
    EXPECT_EQ(second->closed, 1);
    EXPECT_TRUE(state.context().rtcMap.empty());
    test::pumpEvents(10ms);
    EXPECT_TRUE(memoryLog().contains("exit sequence: done"));
    advance(499ms);
    EXPECT_TRUE(exitCodes.isEmpty());
    advance(1ms);
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_TRUE(native().callsOf("stopService").isEmpty());
    EXPECT_EQ(native().callsOf("changePrivacyScreen").value(0).arguments.value("mode"), 0);
    EXPECT_EQ(native().callsOf("disableVisualEffects").value(0).arguments.value("disable"), false);
    EXPECT_GE(native().callsOf("removeDisplay").size(), 8);
}

TEST_F(ConnectStateTest, ShutdownEndsTheProcessWhenTheDesktopStopsAnswering)
{
    test::run(state.init());
    native().hang("changePrivacyScreen");
    detach(state.shutdown());
    advance(2999ms);
    EXPECT_FALSE(memoryLog().contains("exit sequence: done"));
    advance(1ms);
    EXPECT_TRUE(memoryLog().contains("exit sequence: done"));
    advance(500ms);
    EXPECT_EQ(exitCodes, QList<int>{0});
}

// Another user, a log-out, the login screen: what the viewers saw belongs to the old session.
TEST_F(ConnectStateTest, ADesktopSessionChangeEndsTheSessionsAndRereadsTheDisplays)
{
    test::run(state.init());
    auto peer = addSession("ctrl-a", "AAAA0001");
    native().clearCalls();
    native().pushEvent({{"type", "desktopSessionChanged"}, {"display", ":7"}, {"user", "bob"}});
    test::pumpEvents(10ms);
    EXPECT_EQ(peer->closed, 1);
    EXPECT_TRUE(state.context().rtcMap.empty());
    const QStringList methods = native().methodsCalled();
    EXPECT_TRUE(methods.contains("updateMonitors"));
    EXPECT_TRUE(methods.contains("getAllScreenResolutions"));
}

TEST_F(ConnectStateTest, SignallingIsOnlyForALoggedInServiceProcess)
{
    test::run(state.init());
    state.account().handleInitWs();
    EXPECT_TRUE(memoryLog().contains("====没登录，不能handleInitWs==="));
    store().isSystemRun.set(false);
    state.account().handleInitWs();
    EXPECT_TRUE(memoryLog().contains("====当前模式不能handleInitWs==="));
    EXPECT_EQ(state.context().ws, nullptr);
}

TEST_F(ConnectStateTest, TheSignallingReconnectsOnlyWhenTheCustomServerAskedForChanges)
{
    store().deskUserUuid.set("AB12CD34");
    store().deskUserPassword.set("secret12");
    test::run(state.init());
    const auto connections = [this] { return int(memoryLog().count("===WsClass=== ")); };
    const int before = connections();
    struct Step {
        bool open;
        const char *wss;
        bool reconnects;
    };
    // What a window sends again on every bridge connection changes nothing; a new server does.
    const Step steps[] = {{false, "", false},
                          {false, "wss://kept.example", false},
                          {true, "wss://kept.example", true},
                          {true, "wss://kept.example", false},
                          {true, "wss://other.example", true},
                          {false, "wss://other.example", true}};
    int expected = before;
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.wss) + (step.open ? " on" : " off"));
        store().customWssServer.setKey("open", step.open);
        store().customWssServer.setKey("wss", QString::fromLatin1(step.wss));
        expected += step.reconnects ? 1 : 0;
        EXPECT_EQ(connections(), expected);
    }
}

// A UI process that starts again hands the account over again: the same account keeps the signalling
// connection and the sessions (the new UI is told where things stand); another one starts over.
TEST_F(ConnectStateTest, TheSameAccountHandedOverAgainKeepsTheConnectionAndTheSessions)
{
    test::run(state.init());
    test::run(Preferences::instance().write(CacheKey::deskUserUuid, QStringLiteral("AB12CD34")));
    test::run(Preferences::instance().write(CacheKey::deskUserPassword, QStringLiteral("secret12")));
    const auto connections = [this] { return int(memoryLog().count("===WsClass=== ")); };
    // As the bridge does: stored, then the trigger (the event loop does not run in between: the
    // unanswered signalling connection would end the sessions).
    const auto handOver = [this](const char *uuid, const char *password) {
        store().deskUserUuid.set(QString::fromLatin1(uuid));
        store().deskUserPassword.set(QString::fromLatin1(password));
        store().initWsTrigger.set(zarvoGetRandomString(8));
    };
    handOver("AB12CD34", "secret12");
    ASSERT_EQ(connections(), 1);
    const WsClass *online = state.context().ws.get();
    auto session = addSession("ctrl-a", "AAAA0001");
    const auto pushes = [this] { return int(memoryLog().count("sendMessageToAllClients {")); };
    const int pushedBefore = pushes();

    handOver("AB12CD34", "secret12");
    EXPECT_EQ(connections(), 1);
    EXPECT_EQ(state.context().ws.get(), online);
    EXPECT_EQ(session->closed, 0);
    EXPECT_EQ(state.context().rtcMap.size(), 1u);
    EXPECT_EQ(pushes(), pushedBefore + 3);
    EXPECT_TRUE(memoryLog().contains(R"(sendMessageToAllClients {"type":"setShowRtcMap","data":"{\"ctrl-a\")"));

    handOver("AB12CD34", "changed9");
    EXPECT_EQ(connections(), 2);
    EXPECT_EQ(session->closed, 1);
    EXPECT_TRUE(state.context().rtcMap.empty());
}

TEST_F(ConnectStateTest, KeepAliveSkipsWhileNotConnected)
{
    store().deskUserUuid.set("AB12CD34");
    store().socketId.set("sid");
    store().socketStatus.set("reconnecting");
    state.account().handleKeepAlive();
    for (const char *line :
         {"deskUserUuid:AB12CD34", "socketId:sid", "socketStatus:reconnecting", "不执行fetchWsKeepAlive"})
        EXPECT_TRUE(consoleHas(line)) << line;
    advance(6s);  // the timer runs the step again
    int skips = 0;
    for (const QString &line : console())
        skips += line.contains("不执行fetchWsKeepAlive");
    EXPECT_EQ(skips, 2);
}

}  // namespace
}  // namespace zarvo
