#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocketServer>

class QWebSocket;

namespace zarvo::test {

struct FakeEngineIoOptions {
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
    bool handshake = true;  // false: accept the WebSocket and then say nothing
};

// A scripted Engine.IO server on a loopback WebSocket: it sends the handshake, admits the default
// namespace with socket ids "socket-1", "socket-2", ... and records every frame it receives. It never
// pings by itself; tests send pings and anything else by hand.
class FakeEngineIoServer : public QObject {
    Q_OBJECT
public:
    using Options = FakeEngineIoOptions;

    explicit FakeEngineIoServer(Options options = {});
    ~FakeEngineIoServer() override;

    QString url() const;
    int connectionsAccepted() const { return m_accepted; }
    int openConnections() const { return int(m_clients.size()); }
    QUrl lastRequestUrl() const { return m_lastRequestUrl; }
    // Text frames received on every connection, in order.
    const QStringList &received() const { return m_received; }
    // The Socket.IO event frames received ("42..."), in order.
    QStringList receivedEvents() const;

    // To the newest connection.
    void sendText(const QString &frame);
    void sendBinary(const QByteArray &frame);
    void dropConnections();

private:
    void accept();

    Options m_options;
    QWebSocketServer m_server;
    QList<QWebSocket *> m_clients;
    int m_accepted = 0;
    QUrl m_lastRequestUrl;
    QStringList m_received;
};

}  // namespace zarvo::test
