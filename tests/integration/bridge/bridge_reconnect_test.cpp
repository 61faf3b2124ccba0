// The client finds its way back to a restarted server, one attempt at a time, within its budget.
#include "bridge_loopback.h"
#include "free_port.h"
#include "wait.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

using BridgeReconnectTest = test::BridgeLoopbackTest;

TEST_F(BridgeReconnectTest, ARestartedServerIsFoundAgainAndTheBudgetRefilled)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(connectClient());
    EXPECT_EQ(client->retryBudget(), BridgeClient::kRetryBudget);
    EXPECT_FALSE(client->retrying());
    const quint16 port = server->port();

    server.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !client->connected(); }));
    EXPECT_FALSE(store().wsClientOk.get());
    EXPECT_TRUE(logged("webSocketClientConnect onDone") || logged("webSocketClientConnect onError"));
    EXPECT_TRUE(client->retrying());
    EXPECT_LT(client->retryBudget(), BridgeClient::kRetryBudget);

    ASSERT_TRUE(startServer(port));  // the same secrets file: the running UI's secret is still known
    advance(2s);
    ASSERT_TRUE(test::waitUntil([&] { return client->connected() && server->clientCount() == 1; }));
    EXPECT_TRUE(store().wsClientOk.get());
    EXPECT_EQ(client->retryBudget(), BridgeClient::kRetryBudget);
    EXPECT_FALSE(client->retrying());
    EXPECT_EQ(loggedCount("webSocketClientConnect _channel.ready成功"), 2);

    client->webSocketClientSend(makeBridgeFrame("updateUseCustomApiSwitched", R"({"value":true})"));
    EXPECT_TRUE(test::waitUntil([&] { return store().useCustomApi.get(); }));
}

// A server that accepts the connection but never answers the upgrade: each tick abandons the hung
// attempt for a new one, so there is never more than one attempt or one timer.
TEST_F(BridgeReconnectTest, OneAttemptAndOneTimerAtATime)
{
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> accepted;
    QObject::connect(&mute, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = mute.nextPendingConnection())
            accepted.append(socket);
    });
    const auto open = [&] {
        return std::count_if(accepted.cbegin(), accepted.cend(),
                             [](QTcpSocket *socket) { return socket->state() == QAbstractSocket::ConnectedState; });
    };
    client = std::make_unique<BridgeClient>(QStringLiteral("secret"));
    client->webSocketClientConnect(mute.serverPort());
    for (int tick = 1; tick <= 4; ++tick) {
        ASSERT_TRUE(test::waitUntil([&] { return accepted.size() == tick; }));
        test::pumpEvents(30ms);
        EXPECT_EQ(open(), 1);
        EXPECT_EQ(clock().pendingCalls(), 1);
        advance(2s);
    }
    EXPECT_FALSE(client->connected());
}

// Nobody listens: every attempt and every failure costs one, so 200 last for 100 retries.
TEST_F(BridgeReconnectTest, TheBudgetRunsOutAndRetryingStops)
{
    const QString port = QString::number(test::freeTcpPort());
    client = std::make_unique<BridgeClient>(QStringLiteral("secret"));
    client->webSocketClientConnect(port.toInt());
    const auto failures = [] { return loggedCount("webSocketClientConnect catch"); };
    for (int round = 1; client->retrying() && round <= 150; ++round) {
        ASSERT_TRUE(test::waitUntil([&] { return failures() == round; })) << logMessages().join('\n').toStdString();
        advance(2s);
    }
    const int attempts = loggedCount("webSocketClientConnect port:" + port);
    ASSERT_TRUE(test::waitUntil([&] { return failures() == attempts; }));
    EXPECT_EQ(attempts, 101);
    EXPECT_FALSE(client->retrying());
    for (int left = 0; left < BridgeClient::kRetryBudget; ++left)
        EXPECT_EQ(loggedCount(QStringLiteral("webSocketClientConnect 尝试重连, 剩余次数: %1").arg(left)), 1) << left;
    EXPECT_TRUE(logged("webSocketClientConnect 重连次数已用完"));

    advance(10s);
    test::pumpEvents(50ms);
    EXPECT_EQ(loggedCount("webSocketClientConnect port:" + port), attempts);
}

}  // namespace
}  // namespace zarvo
