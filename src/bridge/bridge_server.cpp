#include "bridge_server.h"

#include "bridge_message.h"
#include "core/async.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/masking.h"
#include "server_message_handler.h"
#include "upgrade_request.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <stdexcept>

namespace zarvo {

namespace {

using namespace std::chrono_literals;

constexpr LogOptions kErrorToFile{.err = true, .file = true};
// A client has this long to send its upgrade request.
constexpr auto kUpgradeRequestTime = 10s;
// Connections whose upgrade request is still awaited, at most.
constexpr std::size_t kMaxInspecting = 16;

BridgeServer *&installed()
{
    static BridgeServer *server = nullptr;
    return server;
}

std::runtime_error listenError(const QString &address, int port, const QTcpServer &listener)
{
    return std::runtime_error(
        QStringLiteral("cannot listen on %1:%2: %3").arg(address).arg(port).arg(listener.errorString()).toStdString());
}

}  // namespace

BridgeServer::BridgeServer(BridgeSecrets secrets, QObject *parent)
    : QObject(parent), m_secrets(std::move(secrets)),
      m_handshake(QStringLiteral("zarvodesk"), QWebSocketServer::NonSecureMode)
{
    connect(&m_handshake, &QWebSocketServer::newConnection, this, &BridgeServer::addClients);
}

BridgeServer::~BridgeServer()
{
    if (installed() == this)
        installed() = nullptr;
    for (const auto &[socket, timer] : m_inspecting)
        socket->disconnect(this);
    for (QWebSocket *client : std::as_const(m_clients)) {
        client->disconnect(this);
        delete client;
    }
}

BridgeServer &BridgeServer::instance()
{
    if (BridgeServer *server = installed())
        return *server;
    static BridgeServer fallback{BridgeSecrets(BridgeSecrets::defaultPath())};
    return fallback;
}

void BridgeServer::setInstance(BridgeServer *server)
{
    installed() = server;
}

void BridgeServer::webSocketServiceCreate(int port)
{
    if (!Controller::instance().isSystemRun.get()) {
        insertLog(QStringLiteral("====当前模式不能webSocketServiceCreate===="));
        return;
    }
    try {
        listen(port);
        insertLog(QStringLiteral("webSocketServiceCreate ws://localhost:") + QString::number(m_port), {.file = true});
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
        insertLog(
            QStringLiteral("webSocketServiceCreate catch wsPort:%1,%2").arg(port).arg(QString::fromUtf8(error.what())),
            kErrorToFile);
    }
}

// Both loopback addresses are taken, so that no other program can answer a client whose "localhost"
// resolves to the one left free. A machine without IPv6 has only the first.
void BridgeServer::listen(int port)
{
    if (!m_listeners.empty())
        throw std::logic_error("the bridge server is already listening");
    if (port < 0 || port > 65535)
        throw std::invalid_argument("wsPort is not a port number: " + std::to_string(port));
    auto ipv4 = std::make_unique<QTcpServer>();
    if (!ipv4->listen(QHostAddress::LocalHost, quint16(port)))
        throw listenError(QStringLiteral("127.0.0.1"), port, *ipv4);
    const quint16 bound = ipv4->serverPort();
    auto ipv6 = std::make_unique<QTcpServer>();
    if (!ipv6->listen(QHostAddress::LocalHostIPv6, bound)) {
        if (ipv6->serverError() == QAbstractSocket::AddressInUseError)
            throw listenError(QStringLiteral("[::1]"), bound, *ipv6);
        ipv6.reset();
    }
    m_listeners.push_back(std::move(ipv4));
    if (ipv6)
        m_listeners.push_back(std::move(ipv6));
    for (const auto &listener : m_listeners) {
        QTcpServer *raw = listener.get();
        connect(raw, &QTcpServer::newConnection, this, [this, raw] { takePendingConnections(raw); });
    }
    m_port = bound;
}

void BridgeServer::takePendingConnections(QTcpServer *listener)
{
    while (QTcpSocket *socket = listener->nextPendingConnection()) {
        if (m_inspecting.size() >= kMaxInspecting) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_inspecting[socket] = Clock::instance().callAfter(kUpgradeRequestTime, [this, socket] {
            QTcpSocket *late = socket;  // the call's own copy goes with the timer in forget()
            forget(late);
            late->abort();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        if (socket->bytesAvailable() > 0)
            inspect(socket);
    }
}

void BridgeServer::inspect(QTcpSocket *socket)
{
    const QByteArray received = socket->peek(kMaxUpgradeHeadBytes + 5);
    const auto accepts = [this](QByteArrayView secret) { return m_secrets.accepts(secret); };
    switch (inspectUpgradeRequest(received, accepts)) {
    case UpgradeVerdict::Incomplete: return;
    case UpgradeVerdict::TooLarge:
        refuse(socket, "431 Request Header Fields Too Large", QStringLiteral("an upgrade request too large"));
        return;
    case UpgradeVerdict::RefuseOrigin:
        refuse(socket, "403 Forbidden", QStringLiteral("an upgrade request with an Origin header"));
        return;
    case UpgradeVerdict::RefuseSecret:
        refuse(socket, "401 Unauthorized", QStringLiteral("an upgrade request without the right secret"));
        return;
    case UpgradeVerdict::Accept:
        socket->disconnect(this);
        m_inspecting.erase(socket);
        m_handshake.handleConnection(socket);
        return;
    }
}

void BridgeServer::refuse(QTcpSocket *socket, const QByteArray &status, const QString &reason)
{
    insertLog(QStringLiteral("webSocketHandler refused ") + reason, kErrorToFile);
    socket->disconnect(this);
    m_inspecting.erase(socket);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void BridgeServer::forget(QTcpSocket *socket)
{
    socket->disconnect(this);
    m_inspecting.erase(socket);
    socket->deleteLater();
}

void BridgeServer::addClients()
{
    while (QWebSocket *client = m_handshake.nextPendingConnection()) {
        client->setParent(this);
        client->setMaxAllowedIncomingMessageSize(quint64(kBridgeMaxFrameBytes));
        m_clients.append(client);
        insertLog(QStringLiteral("webSocketHandler add webSocket"));
        connect(client, &QWebSocket::textMessageReceived, this,
                [](const QString &frame) { detach(handleBridgeServerFrame(frame)); });
        connect(client, &QWebSocket::binaryMessageReceived, this, [](const QByteArray &) {
            insertLog(QStringLiteral("webSocketHandler catch"));
            insertLog(QStringLiteral("a binary frame is not a bridge message"));
        });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            m_clients.removeOne(client);
            client->deleteLater();
            emit clientRemoved();
        });
        emit clientAdded();
    }
}

void BridgeServer::sendMessageToAllClients(const QString &text)
{
    const QString shown = maskCredentials(text);
    if (!Controller::instance().isSystemRun.get()) {
        insertLog(QStringLiteral("====当前模式不能sendMessageToAllClients ") + shown + QStringLiteral("===="));
        return;
    }
    // A client that fails is reported and skipped; the others still get the message.
    for (QWebSocket *client : QList<QWebSocket *>(m_clients)) {
        insertLog(QStringLiteral("sendMessageToAllClients-item ") + shown);
        if (client->state() != QAbstractSocket::ConnectedState) {
            zarvoPrint(QStringLiteral("sendMessageToAllClients"), QStringLiteral("the connection is closing"));
            continue;
        }
        client->sendTextMessage(text);
    }
    insertLog(QStringLiteral("sendMessageToAllClients ") + shown);
}

void webSocketServiceCreate(int port)
{
    BridgeServer::instance().webSocketServiceCreate(port);
}

void sendMessageToAllClients(const QString &text)
{
    BridgeServer::instance().sendMessageToAllClients(text);
}

}  // namespace zarvo
