#include "node_service.h"
#include "signalling/signal_msg_type.h"
#include "signalling_fixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

// A bare socket.io 4 server (see socketio_test_server.mjs) for what the local service cannot show:
// the exact envelope the server received, a server that stops pinging, TLS.
class SocketIoServerTest : public SignallingFixture {
protected:
    QString startServer(const QStringList &arguments = {})
    {
        const Json ready = server.start(
            QStringLiteral(ZARVO_SOURCE_DIR "/tests/integration/signalling/socketio_test_server.mjs"), arguments);
        return toQString(ready.at("url"));
    }

    NodeService server;
};

TEST_F(SocketIoServerTest, AnEnvelopeArrivesWhole)
{
    start(startServer());
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    const Json data{{"sender", toStd(store().socketId.get())},
                    {"sdp", {{"type", "offer"}, {"sdp", "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n"}}},
                    {"名字", "设备 \"引号\" \\"},
                    {"list", {1, 2.5, -3, nullptr, true, Json::object()}}};
    const qint64 before = Clock::instance().nowMs();
    ws->send(SignalMsgType::nativeWebRtcOffer, QStringLiteral("req12345"), data);

    Json echo;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &[event, arguments] : events) {
            if (event == QLatin1String("echo") && arguments[0]["event"] == "nativeWebRtcOffer")
                echo = arguments[0];
        }
        return !echo.is_null();
    }));
    const Json socketId = toStd(store().socketId.get());
    EXPECT_EQ(echo["socketId"], socketId);  // the id the server sees is the store's
    ASSERT_EQ(echo["args"].size(), 1u);
    const Json &envelope = echo["args"][0];
    EXPECT_EQ(envelope.size(), 4u);
    EXPECT_EQ(envelope["request_id"], "req12345");
    EXPECT_EQ(envelope["socket_id"], socketId);
    EXPECT_EQ(envelope["data"], data);
    ASSERT_TRUE(envelope["time"].is_number_integer());
    EXPECT_GE(envelope["time"].get<qint64>(), before);
    EXPECT_LE(envelope["time"].get<qint64>(), Clock::instance().nowMs());
}

TEST_F(SocketIoServerTest, AServerThatStopsPingingIsLostWithinPingIntervalPlusTimeout)
{
    start(startServer({QStringLiteral("--ping-interval"), QStringLiteral("300"), QStringLiteral("--ping-timeout"),
                       QStringLiteral("200")}));
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected")));
    pumpEvents(1200ms);  // several pings, each answered, or the server would have let go
    ASSERT_EQ(store().socketStatus.get(), QStringLiteral("connected"));

    server.pause();
    QElapsedTimer silent;
    silent.start();
    // The last ping came at most 300 ms ago: the loss is due within 500 ms of it.
    ASSERT_TRUE(waitUntil([&] { return store().socketStatus.get() != QLatin1String("connected"); }, 1500ms));
    RecordProperty("detected_ms", int(silent.elapsed()));
    EXPECT_TRUE(consoleHas(QStringLiteral("ping timeout")));
    EXPECT_TRUE(consoleHas(QStringLiteral("===WsClass onDisconnect===")));
}

TEST_F(SocketIoServerTest, WssTrustsOnlyVerifiedCertificates)
{
    const QTemporaryDir tls;
    const QString url = startServer({QStringLiteral("--tls-dir"), tls.path()});
    ASSERT_TRUE(url.startsWith(QLatin1String("wss://")));

    start(url);  // the private CA is not trusted yet
    ASSERT_TRUE(waitUntil([&] { return consoleHas(QStringLiteral("===WsClass onError===")); }));
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("reconnecting"));
    ws->close();

    const ScopedEnv extraCa("ZARVODESK_EXTRA_CA_FILE", toQString(server.ready().at("caFile")));
    DeploymentSettings::reloadForTesting();
    start(url);
    EXPECT_TRUE(waitForStatus(QStringLiteral("connected")));
}

}  // namespace
}  // namespace zarvo::test
