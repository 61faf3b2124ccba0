#pragma once

#include "bridge_admission.h"
#include "bridge_secrets.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QWebSocket;

namespace zarvo {

// The service process's end of the bridge: a WebSocket server on the loopback interface. Only the UI
// processes this service launched get in, after both ends proved they hold the UI's launch secret
// (BridgeAdmission); every connection let in is in the client set.
class BridgeServer : public QObject {
    Q_OBJECT
public:
    explicit BridgeServer(BridgeSecrets secrets, QObject *parent = nullptr);
    ~BridgeServer() override;

    // The installed server (main installs one; tests install their own).
    static BridgeServer &instance();
    static void setInstance(BridgeServer *server);

    // Listens on "localhost" (both loopback addresses where the machine has them) at `port`; 0 picks
    // a free port. Only in the service process; failures are logged. True while it listens.
    bool webSocketServiceCreate(int port);
    // Sends one already encoded frame to every client, in the order they connected.
    void sendMessageToAllClients(const QString &text);

    BridgeSecrets &secrets() { return m_secrets; }
    quint16 port() const { return m_port; }
    int clientCount() const { return int(m_clients.size()); }

signals:
    void clientAdded();
    void clientRemoved();

private:
    void listen(int port);
    void takePendingConnections(QTcpServer *listener);
    void addClient(QWebSocket *client, uint uid);

    BridgeSecrets m_secrets;
    BridgeAdmission m_admission;
    std::vector<std::unique_ptr<QTcpServer>> m_listeners;
    QList<QWebSocket *> m_clients;
    quint16 m_port = 0;
};

bool webSocketServiceCreate(int port);
void sendMessageToAllClients(const QString &text);

}  // namespace zarvo
