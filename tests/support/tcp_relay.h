#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>

namespace zarvo::test {

// Relays TCP connections from a port of its own to a local server, in this process's event loop. A test
// cuts it to play that server being down (new connections refused, open ones dropped) while the server
// itself stays up, and restores it on the same port.
class TcpRelay {
public:
    explicit TcpRelay(quint16 targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    bool listening() const { return m_server.isListening(); }
    // "http://127.0.0.1:PORT"
    QString httpUrl() const;
    void cut();
    // Listens again on the same port; false when that failed.
    bool restore();

private:
    bool listen();
    void relayNextConnection();
    void dropConnections();

    quint16 m_targetPort;
    quint16 m_port = 0;
    QTcpServer m_server;
    // Parent of the relayed connections, so that cutting drops them all.
    QObject m_connections;
};

}  // namespace zarvo::test
