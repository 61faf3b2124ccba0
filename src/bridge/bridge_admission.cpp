#include "bridge_admission.h"

#include "bridge_handshake.h"
#include "bridge_message.h"
#include "bridge_peer.h"
#include "core/log.h"
#include "upgrade_request.h"

#include <QTcpSocket>
#include <QWebSocket>

namespace zarvo {

namespace {

using namespace std::chrono_literals;

constexpr LogOptions kErrorToFile{.err = true, .file = true};
constexpr auto kAdmissionTime = 10s;
// The handshake's frames are short; a message may only follow it.
constexpr quint64 kMaxHandshakeFrameBytes = 1024;

QString endpointOf(const QAbstractSocket &socket)
{
    return socket.peerAddress().toString() + QLatin1Char(' ') + QString::number(socket.peerPort());
}

QString endpointOf(const QWebSocket &socket)
{
    return socket.peerAddress().toString() + QLatin1Char(' ') + QString::number(socket.peerPort());
}

void logRefusal(const QString &reason)
{
    insertLog(QStringLiteral("webSocketHandler refused ") + reason, kErrorToFile);
}

}  // namespace

BridgeAdmission::BridgeAdmission(BridgeSecrets &secrets, QObject *parent)
    : QObject(parent), m_secrets(secrets), m_handshake(QStringLiteral("zarvodesk"), QWebSocketServer::NonSecureMode)
{
    connect(&m_handshake, &QWebSocketServer::newConnection, this, &BridgeAdmission::takeUpgraded);
}

BridgeAdmission::~BridgeAdmission()
{
    for (auto &[peer, candidate] : m_candidates) {
        if (candidate.tcp)
            candidate.tcp->disconnect(this);
        if (candidate.socket)
            candidate.socket->disconnect(this);
    }
}

int BridgeAdmission::slotsHeldBy(const ProcessIdentity &process) const
{
    return int(std::count_if(m_candidates.cbegin(), m_candidates.cend(),
                             [&process](const auto &entry) { return entry.second.grant.process == process; }));
}

void BridgeAdmission::take(QTcpSocket *socket)
{
    const BridgePeer peer = identifyBridgePeer(*socket, m_secrets.liveGrants());
    QString refusal = peer.refusal;
    if (peer.grant && slotsHeldBy(peer.grant->process) >= kSlotsPerPeer)
        refusal = QStringLiteral("a connection from process %1: it has %2 in admission already")
                      .arg(peer.grant->process.pid)
                      .arg(kSlotsPerPeer);
    const QString endpoint = endpointOf(*socket);
    if (!refusal.isEmpty() || m_candidates.count(endpoint) > 0) {
        logRefusal(refusal.isEmpty() ? QStringLiteral("a second connection from one address and port") : refusal);
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Ours from now on, so that it goes with this object and never reports to it half destroyed.
    socket->setParent(this);
    Candidate &candidate = m_candidates[endpoint];
    candidate.grant = *peer.grant;
    candidate.tcp = socket;
    candidate.deadline = Clock::instance().callAfter(kAdmissionTime, [this, endpoint] { drop(endpoint); });
    connect(socket, &QTcpSocket::readyRead, this, [this, endpoint] { inspect(endpoint); });
    connect(socket, &QTcpSocket::disconnected, this, [this, endpoint] { drop(endpoint); });
    if (socket->bytesAvailable() > 0)
        inspect(endpoint);
}

void BridgeAdmission::inspect(const QString &peer)
{
    const auto found = m_candidates.find(peer);
    if (found == m_candidates.end() || !found->second.tcp)
        return;
    QTcpSocket *socket = found->second.tcp;
    switch (inspectUpgradeRequest(socket->peek(kMaxUpgradeHeadBytes + 5))) {
    case UpgradeVerdict::Incomplete: return;
    case UpgradeVerdict::TooLarge:
        refuseHttp(peer, "431 Request Header Fields Too Large", QStringLiteral("an upgrade request too large"));
        return;
    case UpgradeVerdict::RefuseOrigin:
        refuseHttp(peer, "403 Forbidden", QStringLiteral("an upgrade request with an Origin header"));
        return;
    case UpgradeVerdict::Accept:
        socket->disconnect(this);
        found->second.handedOver = true;
        connect(socket, &QTcpSocket::disconnected, this, [this, peer] { drop(peer); });
        m_handshake.handleConnection(socket);
        return;
    }
}

void BridgeAdmission::takeUpgraded()
{
    while (QWebSocket *socket = m_handshake.nextPendingConnection()) {
        const QString peer = endpointOf(*socket);
        const auto found = m_candidates.find(peer);
        if (found == m_candidates.end()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // From here the WebSocket holds the connection, reports its end and takes it along when it goes.
        socket->setParent(this);
        if (found->second.tcp) {
            found->second.tcp->disconnect(this);
            found->second.tcp->setParent(socket);
        }
        socket->setMaxAllowedIncomingFrameSize(kMaxHandshakeFrameBytes);
        socket->setMaxAllowedIncomingMessageSize(kMaxHandshakeFrameBytes);
        found->second.socket = socket;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, peer](const QString &frame) { onFrame(peer, frame); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, peer] { refuse(peer, QStringLiteral("a binary frame in the handshake")); });
        connect(socket, &QWebSocket::disconnected, this, [this, peer] { drop(peer); });
    }
}

void BridgeAdmission::onFrame(const QString &peer, const QString &frame)
{
    const auto found = m_candidates.find(peer);
    if (found == m_candidates.end())
        return;
    try {
        if (found->second.clientNonce.isEmpty())
            answerChallenge(found->second, frame);
        else
            checkClientProof(peer, frame);
    } catch (const std::exception &error) {
        refuse(peer, QStringLiteral("a handshake that went wrong: ") + QString::fromUtf8(error.what()));
    }
}

void BridgeAdmission::answerChallenge(Candidate &candidate, const QString &frame)
{
    candidate.clientNonce = readChallenge(frame);
    candidate.serverNonce = newBridgeNonce();
    const QByteArray proof = serverProofOf(candidate.grant.key, candidate.clientNonce, candidate.serverNonce);
    candidate.socket->sendTextMessage(serverProofFrame({candidate.serverNonce, proof}));
}

void BridgeAdmission::checkClientProof(const QString &peer, const QString &frame)
{
    Candidate &candidate = m_candidates.at(peer);
    const QByteArray expected = clientProofOf(candidate.grant.key, candidate.clientNonce, candidate.serverNonce);
    if (!proofMatches(expected, readClientProof(frame))) {
        refuse(peer, QStringLiteral("a connection from process %1 with a wrong proof of its launch secret")
                         .arg(candidate.grant.process.pid));
        return;
    }
    QWebSocket *socket = candidate.socket;
    const uint uid = candidate.grant.uid;
    socket->disconnect(this);
    socket->setParent(nullptr);
    socket->setMaxAllowedIncomingFrameSize(quint64(kBridgeMaxFrameBytes));
    socket->setMaxAllowedIncomingMessageSize(quint64(kBridgeMaxFrameBytes));
    m_candidates.erase(peer);
    emit admitted(socket, uid);
}

void BridgeAdmission::refuseHttp(const QString &peer, const QByteArray &status, const QString &reason)
{
    logRefusal(reason);
    QTcpSocket *socket = m_candidates.at(peer).tcp;
    m_candidates.erase(peer);
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void BridgeAdmission::refuse(const QString &peer, const QString &reason)
{
    logRefusal(reason);
    drop(peer);
}

// A connection that leaves admission without passing: whatever holds it goes.
void BridgeAdmission::drop(QString peer)
{
    const auto found = m_candidates.find(peer);
    if (found == m_candidates.end())
        return;
    const QPointer<QTcpSocket> tcp = found->second.tcp;
    const QPointer<QWebSocket> socket = found->second.socket;
    const bool handedOver = found->second.handedOver;
    m_candidates.erase(found);
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    } else if (tcp) {
        // During the WebSocket handshake the connection is its server's, which lets it go once closed.
        tcp->disconnect(this);
        tcp->abort();
        if (!handedOver)
            tcp->deleteLater();
    }
}

}  // namespace zarvo
