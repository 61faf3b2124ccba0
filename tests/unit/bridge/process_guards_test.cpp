#include "bridge/bridge_client.h"
#include "bridge/bridge_server.h"
#include "bridge_test.h"

#include <QTcpServer>

namespace zarvo {
namespace {

class ProcessGuardsTest : public test::BridgeTest {
protected:
    BridgeServer server{BridgeSecrets(home() + "/secrets")};
    BridgeClient client{QStringLiteral("secret")};
};

TEST_F(ProcessGuardsTest, TheServiceOperationsRefuseInTheUiProcess)
{
    runAsService(false);
    server.webSocketServiceCreate(0);
    server.sendMessageToAllClients(R"({"type":"x","data":"{\"deskUserPassword\":\"pw-1\"}"})");
    EXPECT_EQ(server.port(), 0);
    const QStringList expected{
        "====当前模式不能webSocketServiceCreate====",
        R"(====当前模式不能sendMessageToAllClients {"type":"x","data":"{\"deskUserPassword\":\"******\"}"}====)"};
    EXPECT_EQ(logMessages(), expected);
}

TEST_F(ProcessGuardsTest, TheUiOperationsRefuseInTheServiceProcess)
{
    runAsService(true);
    client.webSocketClientConnect(4000);
    client.webSocketClientSend("hello");
    EXPECT_FALSE(client.retrying());
    const QStringList expected{"====当前模式不能webSocketClientConnect====",
                               "====当前模式不能webSocketClientSend hello===="};
    EXPECT_EQ(logMessages(), expected);
}

TEST_F(ProcessGuardsTest, OnlyTheFirstConnectCallDoesAnything)
{
    runAsService(false);
    client.webSocketClientConnect(0);
    const QStringList afterFirst = logMessages();
    EXPECT_TRUE(afterFirst.contains("webSocketClientConnect port:0"));
    client.webSocketClientConnect(0);
    EXPECT_EQ(logMessages(), afterFirst);
}

TEST_F(ProcessGuardsTest, ABindFailureIsLoggedWithThePort)
{
    runAsService(true);
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost));
    const int taken = occupant.serverPort();
    server.webSocketServiceCreate(taken);
    EXPECT_TRUE(loggedContaining(QStringLiteral("webSocketServiceCreate catch wsPort:%1,").arg(taken)));

    BridgeServer second(BridgeSecrets(home() + "/secrets"));
    second.webSocketServiceCreate(-1);
    EXPECT_TRUE(loggedContaining("webSocketServiceCreate catch wsPort:-1,"));
    const QStringList fileLines = [&] {
        QStringList lines;
        for (const auto &call : native().callsOf("writeLog"))
            lines.append(call.arguments.value("str").toString());
        return lines;
    }();
    EXPECT_TRUE(fileLines.filter("[ERROR] webSocketServiceCreate catch wsPort:-1,").size() == 1)
        << fileLines.join('\n').toStdString();
}

TEST_F(ProcessGuardsTest, AServerWithoutClientsLogsOnlyTheFinalBroadcastLine)
{
    runAsService(true);
    server.webSocketServiceCreate(0);
    EXPECT_TRUE(logged(QStringLiteral("webSocketServiceCreate ws://localhost:%1").arg(server.port())));
    store().logList.assignAll({});
    server.sendMessageToAllClients("frame");
    EXPECT_EQ(logMessages(), QStringList{"sendMessageToAllClients frame"});
}

}  // namespace
}  // namespace zarvo
