#include "fake_engine_io_server.h"

#include <QHostAddress>
#include <QWebSocket>

namespace zarvo::test {

FakeEngineIoServer::FakeEngineIoServer(Options options)
    : m_options(options), m_server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QWebSocketServer::newConnection, this, &FakeEngineIoServer::accept);
}

FakeEngineIoServer::~FakeEngineIoServer()
{
    dropConnections();
}

QString FakeEngineIoServer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort());
}

QStringList FakeEngineIoServer::receivedEvents() const
{
    QStringList events;
    for (const QString &frame : m_received) {
        if (frame.startsWith(QLatin1String("42")))
            events.append(frame);
    }
    return events;
}

void FakeEngineIoServer::sendText(const QString &frame)
{
    if (!m_clients.isEmpty())
        m_clients.last()->sendTextMessage(frame);
}

void FakeEngineIoServer::sendBinary(const QByteArray &frame)
{
    if (!m_clients.isEmpty())
        m_clients.last()->sendBinaryMessage(frame);
}

void FakeEngineIoServer::dropConnections()
{
    for (QWebSocket *client : std::exchange(m_clients, {})) {
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
}

void FakeEngineIoServer::accept()
{
    while (QWebSocket *client = m_server.nextPendingConnection()) {
        const int number = ++m_accepted;
        m_clients.append(client);
        m_lastRequestUrl = client->requestUrl();
        connect(client, &QWebSocket::textMessageReceived, this, [this, client, number](const QString &frame) {
            m_received.append(frame);
            if (frame == QLatin1String("40"))
                client->sendTextMessage(QStringLiteral("40{\"sid\":\"socket-%1\"}").arg(number));
        });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            m_clients.removeOne(client);
            client->deleteLater();
        });
        if (m_options.handshake) {
            client->sendTextMessage(QStringLiteral("0{\"sid\":\"engine-%1\",\"upgrades\":[],\"pingInterval\":%2,"
                                                   "\"pingTimeout\":%3,\"maxPayload\":1000000}")
                                        .arg(number)
                                        .arg(m_options.pingIntervalMs)
                                        .arg(m_options.pingTimeoutMs));
        }
    }
}

}  // namespace zarvo::test
