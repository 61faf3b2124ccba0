#include "tcp_relay.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace zarvo::test {

TcpRelay::TcpRelay(quint16 targetPort) : m_targetPort(targetPort)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_connections, [this] { relayNextConnection(); });
    listen();
}

TcpRelay::~TcpRelay()
{
    cut();
}

QString TcpRelay::httpUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

bool TcpRelay::listen()
{
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void TcpRelay::cut()
{
    m_server.close();
    dropConnections();
}

bool TcpRelay::restore()
{
    return m_server.isListening() || listen();
}

void TcpRelay::dropConnections()
{
    const QList<QTcpSocket *> open = m_connections.findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket *client : open) {
        // Reset at once, as a server that went away leaves its peers.
        client->abort();
        delete client;
    }
}

void TcpRelay::relayNextConnection()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        client->setParent(&m_connections);
        // The upstream connection is the client's child: it goes with it.
        auto *upstream = new QTcpSocket(client);
        QObject::connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
            upstream->write(client->readAll());  // buffered until connected
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, client,
                         [client, upstream] { client->write(upstream->readAll()); });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        QObject::connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
        QObject::connect(client, &QTcpSocket::disconnected, client, [client] { client->deleteLater(); });
        upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}

}  // namespace zarvo::test
