// Connections the bridge refuses, at both ends, seen from real sockets.
#include "bridge/bridge_handshake.h"
#include "bridge_loopback.h"
#include "wait.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

const QString kLogin = makeBridgeFrame("handleLogin", R"({"deskUserUuid":"X","deskUserPassword":"pw-7"})");

class BridgeRefusalTest : public test::BridgeLoopbackTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startServer());
        bindToThisProcess();  // this process plays the launched UI
    }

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

    // A WebSocket from this process that speaks the handshake by hand.
    std::unique_ptr<QWebSocket> rawClient(QStringList &received)
    {
        auto socket = std::make_unique<QWebSocket>();
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived,
                         [&received](const QString &frame) { received.append(frame); });
        socket->open(QUrl(QStringLiteral("ws://localhost:%1").arg(server->port())));
        EXPECT_TRUE(test::waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }
};

TEST_F(BridgeRefusalTest, BrowserPagesAndOversizedRequestsAreRefusedAndLogged)
{
    struct Case {
        QByteArray headers;
        QByteArray status;
        QString log;
    };
    const QList<Case> cases{
        {"Origin: http://localhost\r\n", "HTTP/1.1 403 Forbidden",
         "webSocketHandler refused an upgrade request with an Origin header"},
        {"X: " + QByteArray(20000, 'a') + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large",
         "webSocketHandler refused an upgrade request too large"},
    };
    const QVariantMap before = bridgeFields();
    for (const Case &item : cases) {
        store().logList.assignAll({});
        EXPECT_EQ(statusLineFor(item.headers), item.status) << item.log.toStdString();
        EXPECT_EQ(logMessages(), QStringList{item.log});
        EXPECT_EQ(server->clientCount(), 0);
    }
    EXPECT_EQ(statusLineFor(""), "HTTP/1.1 101 Switching Protocols");
    EXPECT_EQ(bridgeFields(), before);
}

// The server is let through only by the handshake: a message in its place, or a wrong proof, ends the
// connection before anything is done.
TEST_F(BridgeRefusalTest, AClientThatSkipsTheHandshakeOrProvesWronglyIsRefused)
{
    const QVariantMap before = bridgeFields();
    QStringList received;
    auto skipping = rawClient(received);
    skipping->sendTextMessage(kLogin);
    EXPECT_TRUE(test::waitUntil([&] { return skipping->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(logged("webSocketHandler refused a handshake that went wrong: the handshake expected bridgeChallenge"))
        << logMessages().join('\n').toStdString();

    auto guessing = rawClient(received);
    const QByteArray nonce = newBridgeNonce();
    guessing->sendTextMessage(challengeFrame(nonce));
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
    const ServerProof proof = readServerProof(received.first());
    EXPECT_NE(proof.nonce, nonce);
    guessing->sendTextMessage(clientProofFrame(QByteArray(64, '0')));
    guessing->sendTextMessage(kLogin);
    EXPECT_TRUE(test::waitUntil([&] { return guessing->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(logged(QStringLiteral("webSocketHandler refused a connection from process %1 with a wrong proof of "
                                      "its launch secret")
                           .arg(QCoreApplication::applicationPid())));
    test::pumpEvents(50ms);
    EXPECT_EQ(server->clientCount(), 0);
    EXPECT_EQ(bridgeFields(), before);
    EXPECT_FALSE(loggedContaining("webSocketHandler message:"));
}

// A secret that is not the one bound to this process: the server's proof does not check out, so the
// client refuses the server and never connects.
TEST_F(BridgeRefusalTest, AClientWithAnotherSecretNeverConnects)
{
    client = std::make_unique<BridgeClient>(BridgeSecrets::issue());
    client->webSocketClientConnect(server->port());
    client->webSocketClientSend(kLogin);
    const QVariantMap before = bridgeFields();
    ASSERT_TRUE(test::waitUntil([&] { return loggedContaining("webSocketClientConnect refused the server"); }));
    test::pumpEvents(50ms);
    EXPECT_FALSE(client->connected());
    EXPECT_FALSE(store().wsClientOk.get());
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

// Something else took the port first. However it answers the client's challenge, it learns nothing: no
// secret in the upgrade request, no proof, no message; the client logs it and tries again.
TEST_F(BridgeRefusalTest, AServerThatCannotProveItKnowsTheSecretGetsNothing)
{
    const QList<QString> answers{
        makeBridgeFrame("updateSocketId", R"({"socketId":"squatter"})"),
        serverProofFrame({newBridgeNonce(), QByteArray(64, '0')}),
        serverProofFrame(
            {QByteArray(64, '1'), serverProofOf(bridgeKey("a guess"), QByteArray(64, '2'), QByteArray(64, '1'))}),
    };
    QWebSocketServer squatter(QStringLiteral("squatter"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost));
    QList<QNetworkRequest> requests;
    QStringList received;
    QObject::connect(&squatter, &QWebSocketServer::newConnection, [&] {
        QWebSocket *socket = squatter.nextPendingConnection();
        socket->setParent(&squatter);
        requests.append(socket->request());
        QObject::connect(socket, &QWebSocket::textMessageReceived, [&, socket](const QString &frame) {
            received.append(frame);
            socket->sendTextMessage(answers.value(requests.size() - 1));
        });
    });

    const QString secret = BridgeSecrets::issue();
    client = std::make_unique<BridgeClient>(secret);
    client->webSocketClientConnect(squatter.serverPort());
    const QString refusal = QStringLiteral("webSocketClientConnect refused the server on port %1: it did not prove "
                                           "that it knows this UI's launch secret")
                                .arg(squatter.serverPort());
    for (qsizetype attempt = 1; attempt <= answers.size(); ++attempt) {
        ASSERT_TRUE(test::waitUntil([&] { return logMessages().filter(refusal).size() == attempt; }))
            << logMessages().join('\n').toStdString();
        client->webSocketClientSend(kLogin);
        advance(2s);
    }
    EXPECT_FALSE(client->connected());
    EXPECT_FALSE(store().wsClientOk.get());
    ASSERT_EQ(received.size(), answers.size());
    for (const QString &frame : received)
        EXPECT_NO_THROW(readChallenge(frame)) << frame.toStdString();
    for (const QNetworkRequest &request : requests) {
        for (const QByteArray &header : request.rawHeaderList())
            EXPECT_FALSE(request.rawHeader(header).contains(secret.toLatin1())) << header.toStdString();
    }
    EXPECT_FALSE(loggedContaining(secret));
    squatter.close();
}

}  // namespace
}  // namespace zarvo
