#include "bridge_server.h"

#include "bridge_message.h"
#include "core/async.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/masking.h"
#include "server_message_handler.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <stdexcept>

namespace zarvo {

namespace {

constexpr LogOptions kErrorToFile{.err = true, .file = true};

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
    : QObject(parent), m_secrets(std::move(secrets)), m_admission(m_secrets)
{
    connect(&m_admission, &BridgeAdmission::admitted, this, &BridgeServer::addClient);
}

BridgeServer::~BridgeServer()
{
    if (installed() == this)
        installed() = nullptr;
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

bool BridgeServer::webSocketServiceCreate(int port)
{
    if (!Controller::instance().isSystemRun.get()) {
        insertLog(QStringLiteral("====当前模式不能webSocketServiceCreate===="));
        return false;
    }
    try {
        listen(port);
        insertLog(QStringLiteral("webSocketServiceCreate ws://localhost:") + QString::number(m_port), {.file = true});
        return true;
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
        insertLog(
            QStringLiteral("webSocketServiceCreate catch wsPort:%1,%2").arg(port).arg(QString::fromUtf8(error.what())),
            kErrorToFile);
        return false;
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
    while (QTcpSocket *socket = listener->nextPendingConnection())
        m_admission.take(socket);
}

void BridgeServer::addClient(QWebSocket *client, uint uid)
{
    client->setParent(this);
    m_clients.append(client);
    insertLog(QStringLiteral("webSocketHandler add webSocket"));
    connect(client, &QWebSocket::textMessageReceived, this,
            [uid](const QString &frame) { detach(handleBridgeServerFrame(frame, uid)); });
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

bool webSocketServiceCreate(int port)
{
    return BridgeServer::instance().webSocketServiceCreate(port);
}

void sendMessageToAllClients(const QString &text)
{
    BridgeServer::instance().sendMessageToAllClients(text);
}

}  // namespace zarvo
