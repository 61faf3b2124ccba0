#include "core/controller.h"
#include "fake_engine_io_server.h"
#include "free_port.h"
#include "signalling/signal_msg_type.h"
#include "signalling/ws_class.h"
#include "test_environment.h"
#include "wait.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::FakeEngineIoServer;
using test::waitUntil;

Json eventFrame(const QString &frame)
{
    return Json::parse(frame.mid(2).toStdString());
}

class WsClassTest : public test::AgentTest {
protected:
    WsClassTest()
    {
        store().deskUserUuid.set(QStringLiteral("AB12CD34"));
        m_statusWatch = store().socketStatus.watch([this](const QString &status) { statuses.append(status); });
    }

    ~WsClassTest() override
    {
        if (ws)
            ws->close();
        ws.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static Controller &store() { return Controller::instance(); }

    void start(const QString &url)
    {
        store().wssServer.setKey(QStringLiteral("wss"), url);
        ws = std::make_unique<WsClass>([this](const WsClass::Socket &socket) { connected.append(socket); },
                                       [this](const WsClass::Socket &socket) { closed.append(socket); });
    }

    static bool waitForStatus(const QString &status)
    {
        return waitUntil([&] { return store().socketStatus.get() == status; });
    }

    int consoleCount(const QString &fragment) const
    {
        return int(std::count_if(console().begin(), console().end(),
                                 [&](const QString &line) { return line.contains(fragment); }));
    }

    std::unique_ptr<WsClass> ws;
    QStringList statuses;
    QList<WsClass::Socket> connected;
    QList<WsClass::Socket> closed;

private:
    Subscription m_statusWatch;
};

TEST_F(WsClassTest, ConnectsJoinsAndKeepsTheStoreCurrent)
{
    FakeEngineIoServer server;
    store().packageInfo.setKey(QStringLiteral("version"), QStringLiteral("1.2.3"));
    start(server.url());
    // Sent while connecting: it waits for the connection, without a socket id.
    ws->send(SignalMsgType::message, QStringLiteral("early001"), Json{{"a", 1}});

    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    EXPECT_EQ(statuses, QStringList({QStringLiteral("connecting"), QStringLiteral("connected")}));
    EXPECT_EQ(store().socketId.get(), QStringLiteral("socket-1"));
    EXPECT_FALSE(WsClass::isConnecting());
    ASSERT_EQ(connected.size(), 1);
    EXPECT_EQ(connected.first(), WsClass::socket());

    const QUrl request = server.lastRequestUrl();
    EXPECT_EQ(request.path(), QStringLiteral("/rtc"));
    const QUrlQuery query(request);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("EIO")), QStringLiteral("4"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("transport")), QStringLiteral("websocket"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("X-Zarvo-Env")), QStringLiteral("windows"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("X-Zarvo-App")), QStringLiteral("zarvo_desk"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("X-Zarvo-Appver")), QStringLiteral("1.2.3"));

    ASSERT_TRUE(waitUntil([&] { return server.receivedEvents().size() == 2; }));
    const Json early{
        {"request_id", "early001"}, {"socket_id", nullptr}, {"time", clock().nowMs()}, {"data", {{"a", 1}}}};
    EXPECT_EQ(eventFrame(server.receivedEvents()[0]), Json::array({"message", early}));
    const Json join = eventFrame(server.receivedEvents()[1]);
    EXPECT_EQ(join[0], "join");
    EXPECT_EQ(join[1]["request_id"].get<std::string>().size(), 8u);
    EXPECT_EQ(join[1]["socket_id"], "socket-1");
    EXPECT_EQ(join[1]["time"], clock().nowMs());
    EXPECT_EQ(join[1]["data"], Json::parse(R"({"deskUserUuid":"AB12CD34","roomId":"AB12CD34"})"));

    const QString url = server.url();
    EXPECT_TRUE(consoleHas(QStringLiteral("===WsClass=== ") + url));
    EXPECT_TRUE(consoleHas(QStringLiteral("开始连接wss:") + url));
    EXPECT_TRUE(consoleHas(QStringLiteral("===WsClass onConnect===,socketid:socket-1")));
    EXPECT_TRUE(consoleHas(QStringLiteral("sendJoinsendJoin:AB12CD34")));

    // Events from the server reach the catch-all listener first, then the listeners of their name.
    QStringList heard;
    WsClass::socket()->on(QStringLiteral("joinResult"), [&](const Json &arguments) {
        heard.append(QStringLiteral("joinResult ") + dumpCompact(arguments));
    });
    WsClass::socket()->onAny([&](const QString &event, const Json &arguments) {
        heard.append(QStringLiteral("any ") + event + QLatin1Char(' ') + dumpCompact(arguments));
    });
    server.sendText(QStringLiteral(R"(42["joinResult",{"code":0,"msg":"加入"},2])"));
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, QStringList({QStringLiteral(R"(any joinResult [{"code":0,"msg":"加入"},2])"),
                                  QStringLiteral(R"(joinResult [{"code":0,"msg":"加入"},2])")}));
}

TEST_F(WsClassTest, ChoosesTheCustomUrlOnlyWhenItIsOpen)
{
    struct Case {
        QVariant open;
        QString expected;
    };
    const Case cases[] = {{true, QStringLiteral("ws://custom.invalid")},
                          {false, QStringLiteral("ws://default.invalid")},
                          {QVariant(), QStringLiteral("ws://default.invalid")}};
    for (const Case &c : cases) {
        store().customWssServer.set(
            {{QStringLiteral("open"), c.open}, {QStringLiteral("wss"), QStringLiteral("ws://custom.invalid")}});
        start(QStringLiteral("ws://default.invalid"));
        EXPECT_EQ(ws->wss(), c.expected);
        ws->close();
    }
}

TEST_F(WsClassTest, AfterALossItReconnectsOneSecondLater)
{
    struct Case {
        const char *what;
        std::function<void(FakeEngineIoServer &)> lose;
        QString reason;
    };
    const Case cases[] = {
        {"connection dropped", [](FakeEngineIoServer &server) { server.dropConnections(); },
         QStringLiteral("transport close")},
        {"server leaves the namespace", [](FakeEngineIoServer &server) { server.sendText(QStringLiteral("41")); },
         QStringLiteral("io server disconnect")},
        {"server closes the session", [](FakeEngineIoServer &server) { server.sendText(QStringLiteral("1")); },
         QStringLiteral("transport close")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeEngineIoServer server;
        closed.clear();
        start(server.url());
        ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
        statuses.clear();

        c.lose(server);
        ASSERT_TRUE(waitForStatus(QStringLiteral("reconnecting")));
        EXPECT_EQ(statuses, QStringList({QString(), QStringLiteral("reconnecting")}));
        EXPECT_TRUE(consoleHas(QStringLiteral("===WsClass onDisconnect===")));
        EXPECT_TRUE(consoleHas(c.reason));
        ASSERT_EQ(closed.size(), 1);
        EXPECT_EQ(closed.first(), WsClass::socket());  // kept until the next attempt
        EXPECT_EQ(store().socketId.get(), QString());

        ws->reconnect();  // already reconnecting: no second attempt
        EXPECT_EQ(clock().pendingCalls(), 1);
        advance(999ms);
        EXPECT_EQ(server.connectionsAccepted(), 1);
        advance(1ms);
        EXPECT_TRUE(consoleHas(QStringLiteral("===WsClass reconnecting===")));
        ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
        EXPECT_EQ(store().socketId.get(), QStringLiteral("socket-2"));
        EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 1; }));
        EXPECT_EQ(server.connectionsAccepted(), 2);
        ws->close();
    }
}

TEST_F(WsClassTest, FailedAttemptsRepeatEverySecond)
{
    const QString addresses[] = {
        QStringLiteral("ws://127.0.0.1:%1").arg(test::freeTcpPort()),  // nothing listens
        QStringLiteral("ftp://127.0.0.1:21"),                          // fails before any connection
    };
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        closed.clear();
        const int before = consoleCount(QStringLiteral("===WsClass onError==="));
        start(address);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            ASSERT_TRUE(
                waitUntil([&] { return consoleCount(QStringLiteral("===WsClass onError===")) == before + attempt; }));
            EXPECT_EQ(store().socketStatus.get(), QStringLiteral("reconnecting"));
            EXPECT_EQ(closed.size(), attempt);
            EXPECT_FALSE(WsClass::isConnecting());
            advance(1s);
        }
        ws->close();
    }
    EXPECT_EQ(consoleCount(QStringLiteral("开始连接wss:")), 8);
}

TEST_F(WsClassTest, AnAttemptThatHearsNothingFailsAfterTenSeconds)
{
    FakeEngineIoServer silent({.handshake = false});
    start(silent.url());
    ASSERT_TRUE(waitUntil([&] { return silent.connectionsAccepted() == 1; }));
    advance(9999ms);
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("connecting"));
    advance(1ms);
    EXPECT_TRUE(consoleHas(QStringLiteral("===WsClass onError===")));
    EXPECT_TRUE(consoleHas(QStringLiteral("timeout")));
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("reconnecting"));
}

TEST_F(WsClassTest, AnswersPingsAndTakesAMissingPingAsALoss)
{
    FakeEngineIoServer server({.pingIntervalMs = 1000, .pingTimeoutMs = 500});
    start(server.url());
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    const auto pongs = [&] { return server.received().count(QStringLiteral("3")); };

    server.sendText(QStringLiteral("2"));
    ASSERT_TRUE(waitUntil([&] { return pongs() == 1; }));
    advance(1400ms);
    server.sendText(QStringLiteral("2"));
    ASSERT_TRUE(waitUntil([&] { return pongs() == 2; }));
    advance(1499ms);
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("connected"));
    advance(1ms);
    EXPECT_TRUE(consoleHas(QStringLiteral("ping timeout")));
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("reconnecting"));
}

TEST_F(WsClassTest, DropsFramesItCannotReadAndStaysConnected)
{
    FakeEngineIoServer server;
    start(server.url());
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    int heard = 0;
    WsClass::socket()->on(QStringLiteral("joinResult"),
                          [](const Json &) { throw std::runtime_error("handler broke"); });
    WsClass::socket()->on(QStringLiteral("joinResult"), [&](const Json &) { ++heard; });

    const QString frames[] = {
        QString(),
        QStringLiteral("9"),
        QStringLiteral("4"),
        QStringLiteral("42"),
        QStringLiteral("42["),
        QStringLiteral("42[1]"),
        QStringLiteral("4{x"),
        QStringLiteral(R"(0{"sid":"again","pingInterval":1,"pingTimeout":1})"),
        QStringLiteral(R"(40{"sid":"again"})"),
        QStringLiteral("431[]"),
        QStringLiteral(R"(451-["x",{"_placeholder":true,"num":0}])"),
        QStringLiteral(R"(42/admin,["joinResult"])"),
        QStringLiteral(R"(42["joinResult",{"credential":"s3cret-value")"),
    };
    for (const QString &frame : frames)
        server.sendText(frame);
    server.sendBinary(QByteArray("\x04\x01\x02", 3));
    server.sendText(QStringLiteral(R"(42["joinResult",{"code":0}])"));

    ASSERT_TRUE(waitUntil([&] { return heard == 1; }));
    EXPECT_EQ(consoleCount(QStringLiteral("signalling: dropped a frame from the server")), int(std::size(frames)) + 1);
    EXPECT_TRUE(consoleHas(QStringLiteral("the listener of joinResult failed: handler broke")));
    EXPECT_FALSE(consoleHas(QStringLiteral("s3cret-value")));
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("connected"));
    EXPECT_EQ(store().socketId.get(), QStringLiteral("socket-1"));
    EXPECT_TRUE(closed.isEmpty());
}

TEST_F(WsClassTest, ASecondInstanceStaysUnconnectedWhileASocketExists)
{
    FakeEngineIoServer server;
    start(server.url());
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    const WsClass whileConnected({}, {});
    server.dropConnections();
    ASSERT_TRUE(waitForStatus(QStringLiteral("reconnecting")));
    const WsClass whileLost({}, {});

    EXPECT_EQ(consoleCount(QStringLiteral("===已存在socket！退出===")), 2);
    EXPECT_EQ(whileConnected.wss(), QString());
    EXPECT_EQ(whileLost.wss(), QString());
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

TEST_F(WsClassTest, AnEmptyUrlConnectsNothingUntilClose)
{
    start(QString());
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("connecting"));
    EXPECT_TRUE(consoleHas(QStringLiteral("wss url为空！")));
    EXPECT_TRUE(WsClass::isConnecting());
    EXPECT_EQ(WsClass::socket(), nullptr);

    ws->connect();
    EXPECT_TRUE(consoleHas(QStringLiteral("===connect isConnecting，退出===")));
    advance(30s);
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("connecting"));

    ws->close();
    EXPECT_EQ(store().socketStatus.get(), QString());
    EXPECT_FALSE(WsClass::isConnecting());
}

TEST_F(WsClassTest, ConnectOnAConnectedSocketOnlyRefreshesTheStore)
{
    FakeEngineIoServer server;
    start(server.url());
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    store().socketId.set(QStringLiteral("stale"));
    store().socketStatus.set(QStringLiteral("reconnecting"));

    ws->connect();
    EXPECT_EQ(store().socketId.get(), QStringLiteral("socket-1"));
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("connected"));
    EXPECT_TRUE(consoleHas(QStringLiteral("===connect 连上了，退出===")));
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

TEST_F(WsClassTest, CloseEndsTheConnectionWithoutCallbackOrReconnection)
{
    FakeEngineIoServer server;
    start(server.url());
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    ws->close();
    EXPECT_TRUE(consoleHas(QStringLiteral("===WsClass close===")));
    EXPECT_EQ(store().socketStatus.get(), QString());
    EXPECT_EQ(store().socketId.get(), QString());
    EXPECT_EQ(WsClass::socket(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_TRUE(server.received().contains(QStringLiteral("41")));

    // Closing while a reconnection is pending cancels it.
    start(server.url());
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    server.dropConnections();
    ASSERT_TRUE(waitForStatus(QStringLiteral("reconnecting")));
    ws->close();
    advance(5s);
    test::pumpEvents(50ms);
    EXPECT_EQ(server.connectionsAccepted(), 2);
    EXPECT_EQ(store().socketStatus.get(), QString());
    EXPECT_EQ(closed.size(), 1);  // the loss, not the closes
}

TEST_F(WsClassTest, SendPrintsEveryTypeButTheScreenWallPictureAndNeedsASocket)
{
    start(QString());  // no socket: nothing is sent and nothing is raised
    ws->send(SignalMsgType::screenwallSetimg, QStringLiteral("r1"),
             Json{{"uuid", "AB12CD34"}, {"password", "p4ssw0rd"}, {"base64", "data:image/webp;base64,UklGRg=="}});
    ws->send(SignalMsgType::message, QStringLiteral("r2"), Json{{"deskUserPassword", "p4ssw0rd"}, {"x", 1}});

    EXPECT_TRUE(consoleHas(QStringLiteral("===WsClass send===,screenwallSetimg --- null")));
    EXPECT_FALSE(consoleHas(QStringLiteral("UklGRg")));
    EXPECT_TRUE(consoleHas(QStringLiteral(R"(===WsClass send===,message --- {"deskUserPassword":"******","x":1})")));
    EXPECT_FALSE(consoleHas(QStringLiteral("p4ssw0rd")));
}

TEST_F(WsClassTest, SendJoinNeedsADeviceCode)
{
    store().deskUserUuid.set(QString());
    FakeEngineIoServer server;
    start(server.url());
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    ws->sendJoin();
    test::pumpEvents(50ms);
    EXPECT_EQ(consoleCount(QStringLiteral("sendJoinsendJoin:")), 2);
    EXPECT_TRUE(server.receivedEvents().isEmpty());
}

}  // namespace
}  // namespace zarvo
