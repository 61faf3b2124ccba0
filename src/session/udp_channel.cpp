#include "udp_channel.h"

#include "core/async.h"
#include "core/controller.h"
#include "core/deployment_settings.h"
#include "core/log.h"
#include "udp_server_address.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

namespace zarvo {

namespace {

constexpr std::chrono::seconds kLongestLookupRetry{60};

bool bindAnywhere(QUdpSocket &socket)
{
    // Both families: a server name may resolve to an IPv6 address only.
    return socket.bind(QHostAddress::Any, 0);
}

// Each character's code modulo 256: the server reads one character per byte.
QByteArray oneBytePerCharacter(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    std::transform(text.cbegin(), text.cend(), bytes.begin(), [](QChar ch) { return char(ch.unicode() & 0xff); });
    return bytes;
}

}  // namespace

UdpChannel::UdpChannel(Controller &store, MessageHandler onMessage, Binder binder)
    : m_store(store), m_onMessage(std::move(onMessage)), m_binder(binder ? std::move(binder) : Binder(bindAnywhere))
{
}

UdpChannel::~UdpChannel()
{
    closeSocket();
}

void UdpChannel::start()
{
    detach(handleGetUdpIp());
    handleConnectUdp();
    m_announcementTimer = Clock::instance().callEvery(kAnnouncementPeriod, [this] {
        if (m_store.screenWallSetimg.get() != QLatin1String("none"))
            announce();
    });
}

QCoro::Task<> UdpChannel::handleGetUdpIp()
{
    if (m_udpIpResolving)
        co_return;
    m_udpIpResolving = true;
    const auto alive = m_lifetime.token();
    const QString address = co_await domainToIp(udpServerHost());
    if (!alive)
        co_return;
    m_udpIpResolving = false;
    m_store.udpIp.set(address);
    insertLog(QStringLiteral("handleGetUdpIp Ok:") + address, {.file = true});
    if (!address.isEmpty()) {
        m_lookupRetryDelay = std::chrono::seconds(1);
        co_return;
    }
    // Not found now (the network may not be up yet at boot): the channel is useless without it.
    m_lookupRetryTimer = Clock::instance().callAfter(m_lookupRetryDelay, [this] {
        m_expiredLookupTimer = std::move(m_lookupRetryTimer);
        detach(handleGetUdpIp());
    });
    m_lookupRetryDelay = std::min(m_lookupRetryDelay * 2, kLongestLookupRetry);
}

void UdpChannel::handleConnectUdp()
{
    if (m_udpConnecting)
        return;
    m_udpConnecting = true;
    insertLog(QStringLiteral("upd开始连接"), {.file = true});
    auto socket = std::make_unique<QUdpSocket>();
    if (!m_binder(*socket)) {
        m_udpConnecting = false;
        insertLog(QStringLiteral("handleConnectUdp catch:") + socket->errorString(), {.err = true, .file = true});
        handleReconnectUdp();
        return;
    }
    m_udpSocket = std::move(socket);
    insertLog(QStringLiteral("upd连接成功"), {.file = true});
    announce();
    m_udpConnecting = false;
    QObject::connect(m_udpSocket.get(), &QUdpSocket::readyRead, &m_receiver, [this] { readDatagrams(); });
    QObject::connect(m_udpSocket.get(), &QUdpSocket::stateChanged, &m_receiver,
                     [this](QAbstractSocket::SocketState state) {
                         if (state == QAbstractSocket::UnconnectedState)
                             onSocketClosed();
                     });
}

void UdpChannel::onSocketClosed()
{
    // Once: the socket may signal again before it goes.
    m_udpSocket->disconnect(&m_receiver);
    insertLog(QStringLiteral("UDP 套接字关闭"), {.err = true, .file = true});
    // Not inside the socket's own signal: the socket goes with the reconnection.
    QMetaObject::invokeMethod(
        &m_receiver, [this] { handleReconnectUdp(); }, Qt::QueuedConnection);
}

void UdpChannel::handleReconnectUdp()
{
    closeSocket();
    m_rebindTimer = Clock::instance().callAfter(kRebindDelay, [this] {
        m_expiredRebindTimer = std::move(m_rebindTimer);
        handleConnectUdp();
    });
}

void UdpChannel::closeSocket()
{
    if (!m_udpSocket)
        return;
    m_udpSocket->disconnect(&m_receiver);
    m_udpSocket->close();
    m_udpSocket.reset();
}

quint16 UdpChannel::localPort() const
{
    return m_udpSocket ? m_udpSocket->localPort() : 0;
}

void UdpChannel::announce()
{
    Json info = Json::object();
    info["socketid"] = toStd(m_store.socketId.get());
    info["deskUserUuid"] = toStd(m_store.deskUserUuid.get());
    updSocketSend(QStringLiteral("updateUdpInfo"), info);
}

void UdpChannel::updSocketSend(const QString &type, const Json &data)
{
    const QString ip = m_store.udpIp.get();
    if (ip.isEmpty())
        return;
    try {
        const QHostAddress server(ip);
        if (server.isNull())
            throw std::invalid_argument("not an IP address: " + ip.toStdString());
        if (!m_udpSocket)
            return;
        Json message = Json::object();
        message["type"] = toStd(type);
        message["data"] = toStd(dumpCompact(data));
        const QByteArray bytes = oneBytePerCharacter(dumpCompact(message));
        if (m_udpSocket->writeDatagram(bytes, server, DeploymentSettings::instance().udpPort()) < 0) {
            zarvoPrint(QStringLiteral("updSocketSend"), QStringLiteral("%1 (%2 bytes) not sent: %3")
                                                            .arg(type)
                                                            .arg(bytes.size())
                                                            .arg(m_udpSocket->errorString()));
        }
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("updSocketSend catch"), {.err = true, .file = true});
        insertLog(QString::fromUtf8(error.what()));
    }
}

bool UdpChannel::fromServer(const QNetworkDatagram &datagram) const
{
    const QHostAddress server(m_store.udpIp.get());
    return !server.isNull() && datagram.senderPort() == DeploymentSettings::instance().udpPort() &&
           datagram.senderAddress().isEqual(server, QHostAddress::ConvertV4MappedToIPv4);
}

void UdpChannel::dropForeign(const QNetworkDatagram &datagram)
{
    // Anyone can send datagrams to this port.
    if (m_droppedDatagrams.add()) {
        zarvoPrint(QStringLiteral("UDP datagram dropped"),
                   QStringLiteral("from %1 port %2, not the server (%3 dropped so far)")
                       .arg(datagram.senderAddress().toString())
                       .arg(datagram.senderPort())
                       .arg(m_droppedDatagrams.count()));
    }
}

void UdpChannel::readDatagrams()
{
    if (m_udpSocket && !m_udpSocket->hasPendingDatagrams()) {
        // Readable with nothing to read: the system reported an error on the socket, such as its
        // destruction (an unconnected UDP socket has no other error to report). Qt would stop
        // watching the socket after this, so it is replaced.
        onSocketClosed();
        return;
    }
    const auto alive = m_lifetime.token();
    while (alive && m_udpSocket && m_udpSocket->hasPendingDatagrams()) {
        const qint64 size = m_udpSocket->pendingDatagramSize();
        receiveDatagram(m_udpSocket->receiveDatagram(std::min(size, kMaxDatagramBytes)), size);
    }
}

void UdpChannel::receiveDatagram(const QNetworkDatagram &datagram, qint64 size)
{
    if (!fromServer(datagram)) {
        dropForeign(datagram);
        return;
    }
    if (size > kMaxDatagramBytes) {
        zarvoPrint(QStringLiteral("UDP datagram dropped"), QStringLiteral("%1 bytes from the server").arg(size));
        return;
    }
    zarvoPrint(QStringLiteral("接收服务器的响应"));
    if (m_onMessage)
        m_onMessage(QString::fromLatin1(datagram.data()));
}

}  // namespace zarvo
