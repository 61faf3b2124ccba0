// Upgrade requests the bridge server refuses, seen from real sockets.
#include "bridge/upgrade_request.h"
#include "bridge_loopback.h"
#include "wait.h"

#include <QTcpSocket>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class BridgeRefusalTest : public test::BridgeLoopbackTest {
protected:
    void SetUp() override { ASSERT_TRUE(startServer()); }

    // Sends a raw upgrade request and answers the status line of the reply ("" when closed unanswered).
    QByteArray statusLineFor(const QByteArray &extraHeaders)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write("GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
                     extraHeaders + "\r\n");
        QByteArray reply;
        test::waitUntil([&] {
            reply += socket.readAll();
            return reply.contains("\r\n") || socket.state() != QAbstractSocket::ConnectedState;
        });
        reply += socket.readAll();
        return reply.left(reply.indexOf("\r\n"));
    }
};

TEST_F(BridgeRefusalTest, OriginMissingOrWrongSecretsAreRefusedAndLogged)
{
    const QByteArray secret = server->secrets().issue().toLatin1();
    struct Case {
        QByteArray headers;
        QByteArray status;
        QString log;
    };
    const QList<Case> cases{
        {"Origin: http://localhost\r\nAuthorization: Bearer " + secret + "\r\n", "HTTP/1.1 403 Forbidden",
         "webSocketHandler refused an upgrade request with an Origin header"},
        {"", "HTTP/1.1 401 Unauthorized", "webSocketHandler refused an upgrade request without the right secret"},
        {"Authorization: Bearer " + QByteArray(64, 'f') + "\r\n", "HTTP/1.1 401 Unauthorized",
         "webSocketHandler refused an upgrade request without the right secret"},
    };
    const QVariantMap before = bridgeFields();
    for (const Case &item : cases) {
        store().logList.assignAll({});
        EXPECT_EQ(statusLineFor(item.headers), item.status) << item.headers.toStdString();
        EXPECT_EQ(logMessages(), QStringList{item.log});
        EXPECT_EQ(server->clientCount(), 0);
    }
    EXPECT_EQ(statusLineFor("Authorization: Bearer " + secret + "\r\n"), "HTTP/1.1 101 Switching Protocols");
    EXPECT_EQ(bridgeFields(), before);
    EXPECT_FALSE(loggedContaining(QString::fromLatin1(secret)));
}

TEST_F(BridgeRefusalTest, AClientWithAWrongSecretNeverConnects)
{
    client = std::make_unique<BridgeClient>(QString(64, QLatin1Char('0')));
    client->webSocketClientConnect(server->port());
    client->webSocketClientSend(makeBridgeFrame("handleLogin", R"({"deskUserUuid":"X","deskUserPassword":"Y"})"));
    const QVariantMap before = bridgeFields();
    ASSERT_TRUE(test::waitUntil([&] { return logged("webSocketClientConnect catch"); }));
    test::pumpEvents(50ms);
    EXPECT_FALSE(client->connected());
    EXPECT_FALSE(store().wsClientOk.get());
    EXPECT_TRUE(logged("webSocketHandler refused an upgrade request without the right secret"));
    EXPECT_EQ(server->clientCount(), 0);
    EXPECT_EQ(bridgeFields(), before);
}

TEST_F(BridgeRefusalTest, AConnectionThatNeverAsksIsDroppedAfterTenSeconds)
{
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(silent.waitForConnected(2000));
    test::pumpEvents(50ms);
    advance(9s);
    test::pumpEvents(50ms);
    EXPECT_EQ(silent.state(), QAbstractSocket::ConnectedState);
    advance(1s);
    EXPECT_TRUE(test::waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
}

}  // namespace
}  // namespace zarvo
