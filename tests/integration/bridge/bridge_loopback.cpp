#include "bridge_loopback.h"

#include "app/process_role.h"
#include "wait.h"

#include <QCoreApplication>

#include <unistd.h>

namespace zarvo::test {

BridgeLoopbackTest::~BridgeLoopbackTest()
{
    client.reset();
    server.reset();
}

bool BridgeLoopbackTest::startServer(quint16 port)
{
    server = std::make_unique<BridgeServer>(BridgeSecrets(secretsPath()));
    runAsService(true);
    server->webSocketServiceCreate(port);
    runAsService(false);
    return server->port() != 0;
}

QString BridgeLoopbackTest::bindToThisProcess()
{
    QString secret = BridgeSecrets::issue();
    server->secrets().bind(secret, QCoreApplication::applicationPid(), ::geteuid());
    return secret;
}

bool BridgeLoopbackTest::connectClient()
{
    const int clientsBefore = server->clientCount();
    client = std::make_unique<BridgeClient>(bindToThisProcess(), [] { return startedHidden(store().args.get()); });
    client->webSocketClientConnect(server->port());
    return waitUntil([&] { return client->connected() && server->clientCount() == clientsBefore + 1; });
}

void BridgeLoopbackTest::send(const QString &type, const Json &data)
{
    client->webSocketClientSend(makeBridgeFrame(type, dumpCompact(data), true));
}

void BridgeLoopbackTest::broadcast(const QString &type, const Json &data, bool withId)
{
    runAsService(true);
    server->sendMessageToAllClients(makeBridgeFrame(type, dumpCompact(data), withId));
    runAsService(false);
}

}  // namespace zarvo::test
