#pragma once

#include "bridge/bridge_client.h"
#include "bridge/bridge_message.h"
#include "bridge/bridge_server.h"
#include "bridge_test.h"

#include <memory>

namespace zarvo::test {

// A real bridge server on a free loopback port and a real client holding a secret bound to this
// process (which plays the launched UI), both in this process and sharing its store.
class BridgeLoopbackTest : public BridgeTest {
protected:
    ~BridgeLoopbackTest() override;

    QString secretsPath() const { return home() + "/state/zarvodesk/bridge-secrets"; }
    // Starts a server (on `port`, or a free one) and answers whether it listens.
    bool startServer(quint16 port = 0);
    // A fresh secret, bound to this process as the launched UI, of this user's session.
    QString bindToThisProcess();
    // Connects a new client with a fresh secret bound to this process and waits until both ends see it.
    bool connectClient();
    // Sends from the UI side.
    void send(const QString &type, const Json &data);
    // Broadcasts from the service side.
    void broadcast(const QString &type, const Json &data, bool withId = false);

    std::unique_ptr<BridgeServer> server;
    std::unique_ptr<BridgeClient> client;
};

}  // namespace zarvo::test
