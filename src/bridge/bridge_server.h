#pragma once

#include "bridge_secrets.h"
#include "core/clock.h"

#include <QList>
#include <QObject>
#include <QWebSocketServer>

#include <map>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QWebSocket;

namespace zarvo {

// The service process's end of the bridge: a WebSocket server on the loopback interface. An upgrade
// request is let through only without an Origin header and with one of the secrets handed to the UI
// processes this service launched; every open connection is in the client set.
class BridgeServer : public QObject {
    Q_OBJECT
public:
    explicit BridgeServer(BridgeSecrets secrets, QObject *parent = nullptr);
    ~BridgeServer() override;

    // The installed server (main installs one; tests install their own).
    static BridgeServer &instance();
    static void setInstance(BridgeServer *server);

    // Listens on "localhost" (both loopback addresses where the machine has them) at `port`; 0 picks
    // a free port. Only in the service process; failures are logged.
    void webSocketServiceCreate(int port);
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
    void inspect(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const QByteArray &status, const QString &reason);
    void forget(QTcpSocket *socket);
    void addClients();

    BridgeSecrets m_secrets;
    QWebSocketServer m_handshake;
    std::vector<std::unique_ptr<QTcpServer>> m_listeners;
    std::map<QTcpSocket *, Timer> m_inspecting;  // connections whose upgrade request is still awaited
    QList<QWebSocket *> m_clients;
    quint16 m_port = 0;
};

void webSocketServiceCreate(int port);
void sendMessageToAllClients(const QString &text);

}  // namespace zarvo
