#include "socket_io_client.h"

#include "core/log.h"
#include "core/masking.h"

#include <QSslConfiguration>
#include <QWebSocket>

namespace zarvo::socketio {

namespace {

// Bigger than any signalling message; a larger frame closes the connection instead of filling memory.
constexpr quint64 kMaxIncomingMessageBytes = quint64{32} * 1024 * 1024;
constexpr qsizetype kLoggedFrameChars = 200;

// Runs a listener; one that throws is logged, so that a bad message never ends the process.
template <typename Listener, typename... Args>
void callListener(const QString &what, const Listener &listener, const Args &...args)
{
    try {
        listener(args...);
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("signalling: the listener of ") + what + QStringLiteral(" failed: ") +
                      QString::fromUtf8(error.what()),
                  {.err = true});
    }
}

}  // namespace

SocketIoClient::SocketIoClient(Options options) : m_options(std::move(options)), m_socket(new QWebSocket)
{
    m_socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    if (!m_options.extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_options.extraCaCertificates);
        m_socket->setSslConfiguration(tls);
    }
    QObject::connect(m_socket, &QWebSocket::textMessageReceived, m_socket,
                     [this](const QString &frame) { handleFrame(frame); });
    QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, m_socket, [this](const QByteArray &frame) {
        dropFrame(QString::fromLatin1(frame.left(kLoggedFrameChars).toHex()),
                  QStringLiteral("binary frames are not supported"));
    });
    QObject::connect(m_socket, &QWebSocket::disconnected, m_socket,
                     [this] { handleSocketGone(QStringLiteral("transport close")); });
    // Qt 6.4 has no errorOccurred yet.
    QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), m_socket,
                     [this](QAbstractSocket::SocketError error) {
                         handleSocketGone(error == QAbstractSocket::RemoteHostClosedError
                                              ? QStringLiteral("transport close")
                                              : QStringLiteral("transport error"));
                     });
}

SocketIoClient::~SocketIoClient()
{
    QObject::disconnect(m_socket, nullptr, nullptr, nullptr);
    m_socket->abort();
    m_socket->deleteLater();
}

void SocketIoClient::open()
{
    if (m_state != State::Idle)
        return;
    m_state = State::Opening;
    m_connectTimer =
        Clock::instance().callAfter(m_options.connectTimeout, [this] { finish(QStringLiteral("timeout")); });
    m_socket->open(m_options.url);
}

void SocketIoClient::disconnect()
{
    if (m_state == State::Connected)
        send(encodeDisconnect());
    closeQuietly();
    // A closing handshake only on an open WebSocket; anything else just ends.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close();
    else
        m_socket->abort();
}

void SocketIoClient::emitEvent(const QString &event, const Json &arguments)
{
    const QString frame = encodeEvent(event, arguments);
    if (m_state == State::Connected)
        send(frame);
    else if (m_state != State::Closed)
        m_pending.append(frame);
}

void SocketIoClient::on(const QString &event, EventListener listener)
{
    m_eventListeners[event].push_back(std::move(listener));
}

void SocketIoClient::removeAllListeners()
{
    m_onConnect = nullptr;
    m_onDisconnect = nullptr;
    m_onError = nullptr;
    m_eventListeners.clear();
    m_anyListeners.clear();
}

void SocketIoClient::handleFrame(const QString &frame)
{
    if (m_state == State::Closed)
        return;
    try {
        handleEnginePacket(decodeEnginePacket(frame));
    } catch (const PacketError &error) {
        dropFrame(frame, QString::fromUtf8(error.what()));
    }
}

void SocketIoClient::handleEnginePacket(const EnginePacket &packet)
{
    switch (packet.type) {
    case EnginePacketType::Open: {
        if (m_state != State::Opening)
            throw PacketError("a second handshake");
        const EngineHandshake handshake = decodeHandshake(packet.payload);
        m_pingDeadline = std::chrono::milliseconds(qint64(handshake.pingIntervalMs) + handshake.pingTimeoutMs);
        armPingWatchdog();
        m_state = State::Joining;
        send(encodeConnect());
        return;
    }
    case EnginePacketType::Ping:
        armPingWatchdog();
        send(encodePong());
        return;
    case EnginePacketType::Close: finish(QStringLiteral("transport close")); return;
    case EnginePacketType::Message: handleSocketPacket(decodeSocketPacket(packet.payload)); return;
    case EnginePacketType::Pong:
    case EnginePacketType::Upgrade:
    case EnginePacketType::Noop: return;
    }
}

void SocketIoClient::handleSocketPacket(const SocketPacket &packet)
{
    if (packet.nsp != QLatin1String("/"))
        throw PacketError("a packet for another namespace");
    switch (packet.type) {
    case SocketPacketType::Connect: {
        if (m_state != State::Joining)
            throw PacketError("a connect packet outside the handshake");
        m_state = State::Connected;
        m_id = toQString(packet.data["sid"]);
        m_connectTimer.reset();
        for (const QString &frame : std::exchange(m_pending, {}))
            send(frame);
        if (const auto listener = m_onConnect)
            callListener(QStringLiteral("connect"), listener, packet.data);
        return;
    }
    case SocketPacketType::Disconnect: finish(QStringLiteral("io server disconnect")); return;
    case SocketPacketType::ConnectError: finish(QStringLiteral("connect error: ") + dumpCompact(packet.data)); return;
    case SocketPacketType::Event:
        if (m_state != State::Connected)
            throw PacketError("an event before the connection was made");
        dispatchEvent(eventName(packet), eventArguments(packet));
        return;
    case SocketPacketType::Ack: throw PacketError("an acknowledgement, but this client asks for none");
    }
}

void SocketIoClient::dispatchEvent(const QString &event, const Json &arguments)
{
    const auto alive = m_lifetime.token();
    const auto anyListeners = m_anyListeners;
    for (const auto &listener : anyListeners) {
        callListener(event, listener, event, arguments);
        if (!alive)
            return;
    }
    const auto found = m_eventListeners.find(event);
    if (found == m_eventListeners.end())
        return;
    const auto listeners = found->second;
    for (const auto &listener : listeners) {
        callListener(event, listener, arguments);
        if (!alive)
            return;
    }
}

void SocketIoClient::handleSocketGone(const QString &why)
{
    if (m_state == State::Closed)
        return;
    const bool wasConnected = m_state == State::Connected;
    const QString detail = m_socket->errorString();
    finish(wasConnected || detail.isEmpty() ? why : why + QStringLiteral(": ") + detail);
}

void SocketIoClient::armPingWatchdog()
{
    m_pingWatchdog = Clock::instance().callAfter(m_pingDeadline, [this] { finish(QStringLiteral("ping timeout")); });
}

void SocketIoClient::send(const QString &frame)
{
    m_socket->sendTextMessage(frame);
}

void SocketIoClient::finish(const QString &reason)
{
    if (m_state == State::Closed)
        return;
    const bool lost = m_state == State::Connected;
    closeQuietly();
    m_socket->abort();
    const auto listener = lost ? m_onDisconnect : m_onError;
    if (listener)
        callListener(lost ? QStringLiteral("disconnect") : QStringLiteral("error"), listener, reason);
}

void SocketIoClient::closeQuietly()
{
    m_state = State::Closed;
    m_id.clear();
    m_pending.clear();
    m_connectTimer.reset();
    m_pingWatchdog.reset();
}

void SocketIoClient::dropFrame(const QString &frame, const QString &why)
{
    insertLog(QStringLiteral("signalling: dropped a frame from the server (") + why + QStringLiteral("): ") +
                  maskCredentials(frame).left(kLoggedFrameChars),
              {.err = true});
}

}  // namespace zarvo::socketio
