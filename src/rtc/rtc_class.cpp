#include "rtc_class.h"

#include "core/log.h"
#include "core/masking.h"
#include "core/random_string.h"
#include "ice_server_uri.h"
#include "webrtcbin_peer_connection.h"

namespace zarvo::rtc {

const QString RTCClass::kMessageChannelLabel = QStringLiteral("MessageChannel");

DataChannelInit RTCClass::messageChannelInit()
{
    DataChannelInit init;
    init.ordered = true;
    init.maxRetransmits = 3;
    init.protocol = QStringLiteral("sctp");
    init.negotiated = false;
    init.id = 0;
    return init;
}

RTCClass::RTCClass(QString receiver, QString remoteDeskUserUuid, OpenCallback dataChannelOpenCb,
                   MessageCallback dataChannelMessageCb, CloseCallback closeCb, PeerConnectionFactory factory)
    : m_receiver(std::move(receiver)), m_remoteDeskUserUuid(std::move(remoteDeskUserUuid)),
      m_dataChannelOpenCb(std::move(dataChannelOpenCb)), m_dataChannelMessageCb(std::move(dataChannelMessageCb)),
      m_closeCb(std::move(closeCb)), m_factory(std::move(factory))
{
    if (!m_factory) {
        m_factory = [](const RtcConfiguration &configuration) -> PeerConnectionPtr {
            return std::make_unique<WebrtcbinPeerConnection>(configuration, WebrtcbinPeerConnection::defaultOptions());
        };
    }
}

RTCClass::~RTCClass()
{
    close();
}

QCoro::Task<> RTCClass::init(QString urls, QString username, QString credential)
{
    const Json iceServer{{"urls", toStd(urls)}, {"username", toStd(username)}, {"credential", toStd(credential)}};
    zarvoPrint(QStringLiteral("iceServers"), dumpCompact(maskCredentials(Json::array({iceServer}))));
    RtcConfiguration configuration;
    configuration.iceServers = {IceServer{splitIceUrls(urls), username, credential}};
    m_peerConnection = m_factory(configuration);
    connect(m_peerConnection.get(), &PeerConnection::dataChannel, this, &RTCClass::watchPeerChannel);
    for (const QString &url : configuration.iceServers.front().urls) {
        if (url.startsWith(QLatin1String("turn:")) || url.startsWith(QLatin1String("turns:")))
            m_turnUrls.append(url);
    }
    connect(m_peerConnection.get(), &PeerConnection::iceCandidate, this, [this](const IceCandidate &candidate) {
        if (candidate.candidate && candidate.candidate->contains(QLatin1String(" typ relay")))
            m_relayGathered = true;
    });

    zarvoPrint(QStringLiteral("createDataChannel开始"));
    m_dataChannel = m_peerConnection->createDataChannel(kMessageChannelLabel, messageChannelInit());
    connect(m_dataChannel.get(), &DataChannel::stateChanged, this, &RTCClass::onMessageChannelState);
    zarvoPrint(QStringLiteral("createDataChannel了"));

    connect(m_peerConnection.get(), &PeerConnection::iceConnectionStateChange, this, &RTCClass::onIceConnectionState);
    co_return;
}

QCoro::Task<std::optional<SessionDescription>> RTCClass::handleOffer(double maxBitrate)
{
    if (!m_peerConnection)
        co_return std::nullopt;
    const auto alive = m_lifetime.token();
    try {
        const SessionDescription offer = co_await m_peerConnection->createOffer();
        zarvoPrint(QStringLiteral("创建offer成功"), offer.sdp);
        if (!alive || !m_peerConnection)
            throw MediaError("the session was closed");
        co_await m_peerConnection->setLocalDescription(handleSdpConstraints(offer, maxBitrate));
        zarvoPrint(QStringLiteral("设置本地描述成功"));
        co_return offer;
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("handleOffer错误"), QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

SessionDescription RTCClass::handleSdpConstraints(SessionDescription description, double maxBitrate)
{
    zarvoPrint(QStringLiteral("handleSdpConstraints"));
    zarvoPrint(QString::number(maxBitrate));
    return description;
}

QCoro::Task<bool> RTCClass::handleAnswer(QString sdp, double maxBitrate)
{
    try {
        if (!m_peerConnection)
            throw MediaError("no peer connection");
        co_await m_peerConnection->setRemoteDescription(
            handleSdpConstraints(SessionDescription{QStringLiteral("answer"), sdp}, maxBitrate));
        zarvoPrint(QStringLiteral("设置远程描述成功"));
        co_return true;
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("handleAnswer错误"), QString::fromUtf8(error.what()));
        co_return false;
    }
}

QCoro::Task<bool> RTCClass::handleAddIceCandidate(IceCandidate candidate)
{
    try {
        if (!m_peerConnection)
            throw MediaError("no peer connection");
        co_await m_peerConnection->addIceCandidate(candidate);
        zarvoPrint(QStringLiteral("addCandidate成功"));
        co_return true;
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("addCandidate错误"), QString::fromUtf8(error.what()));
        co_return false;
    }
}

void RTCClass::handleDataChannelSend(QString msgType, QString requestId, Json data)
{
    zarvoPrint(QStringLiteral("dataChannel发消息,") + msgType);
    zarvoPrint(QStringLiteral("dataChannel状态,") +
               (m_dataChannelState ? dataChannelStateName(*m_dataChannelState) : QStringLiteral("null")));
    if (m_dataChannelState != DataChannelState::Open) {
        zarvoPrint(QStringLiteral("dataChannel没有open，不发消息"));
        return;
    }
    zarvoPrint(dumpCompact(maskCredentials(data)));
    if (!m_dataChannel)
        return;
    Json frame = Json::object();
    frame["msgType"] = toStd(msgType);
    frame["requestId"] = toStd(requestId);
    frame["data"] = std::move(data);
    sendFrame(dumpCompact(frame));
}

void RTCClass::sendFrame(const QString &frame)
{
    switch (m_dataChannel->readyState()) {
    case DataChannelState::Open: m_dataChannel->send(frame); break;
    case DataChannelState::Connecting:
        // The viewer's channel can open before ours has its acknowledgement.
        zarvoPrint(QStringLiteral("MessageChannel not open yet, message held"));
        m_heldFrames.append(frame);
        break;
    default: zarvoPrint(QStringLiteral("MessageChannel closed, message dropped")); break;
    }
}

void RTCClass::onMessageChannelState(DataChannelState state)
{
    if (state == DataChannelState::Open) {
        for (const QString &frame : std::exchange(m_heldFrames, {}))
            m_dataChannel->send(frame);
    } else if (state != DataChannelState::Connecting) {
        m_heldFrames.clear();
    }
}

void RTCClass::watchPeerChannel(const DataChannelPtr &channel)
{
    m_peerChannels.append(channel);
    connect(channel.get(), &DataChannel::stateChanged, this, &RTCClass::onPeerChannelState);
    connect(channel.get(), &DataChannel::message, this,
            [this, from = channel.get()](const DataChannelMessage &message) { onPeerMessage(*from, message); });
    // A channel the remote side opened is usually open by the time it is handed over.
    if (channel->readyState() != DataChannelState::Connecting)
        onPeerChannelState(channel->readyState());
}

void RTCClass::onPeerMessage(DataChannel &channel, const DataChannelMessage &message)
{
    if (message.data.size() > kMaxMessageBytes) {
        // The rest of such a message would come as further messages that cannot be told from real
        // ones: nothing more is read from the channel, and its closing ends the session.
        zarvoPrint(QStringLiteral("dataChannel消息过大，拒收并关闭通道"),
                   QStringLiteral("%1 bytes, at most %2").arg(message.data.size()).arg(kMaxMessageBytes));
        disconnect(&channel, &DataChannel::message, this, nullptr);
        channel.close();
        return;
    }
    zarvoPrint(QStringLiteral("dataChannel收到消息"));
    if (m_dataChannelMessageCb)
        m_dataChannelMessageCb(message);
}

void RTCClass::onPeerChannelState(DataChannelState state)
{
    m_dataChannelState = state;
    zarvoPrint(QStringLiteral("onDataChannelState:") + dataChannelStateName(state));
    if (state == DataChannelState::Open) {
        zarvoPrint(QStringLiteral("dataChannel连接成功！"));
        handleDataChannelSend(QStringLiteral("dataChannelOk"), zarvoGetRandomString(8), Json{{"msg", "ok"}});
        if (m_dataChannelOpenCb)
            m_dataChannelOpenCb();  // last: the owner may end the session from here
    } else if (state == DataChannelState::Closed) {
        if (m_closeCb)
            m_closeCb(QString());
    }
}

void RTCClass::onIceConnectionState(IceConnectionState state)
{
    zarvoPrint(QStringLiteral("onIceConnectionState:") + iceConnectionStateName(state));
    if (state == IceConnectionState::Failed || state == IceConnectionState::Disconnected ||
        state == IceConnectionState::Closed) {
        if (m_closeCb)
            m_closeCb(QString());
    }
}

void RTCClass::close()
{
    if (!m_peerConnection && !m_dataChannel)
        return;
    zarvoPrint(QStringLiteral("===close==="));
    // An unreachable or refusing TURN server leaves no other trace: a viewer that may only relay
    // never connects, and the session just times out.
    if (!m_turnUrls.isEmpty() && !m_relayGathered)
        zarvoPrint(QStringLiteral("no relay address from the TURN server during the session"), m_turnUrls.join(','));
    // No callback runs from here on, whatever the closing reports.
    const QList<DataChannelPtr> peerChannels = std::exchange(m_peerChannels, {});
    for (const DataChannelPtr &channel : peerChannels)
        channel->disconnect(this);
    if (m_dataChannel)
        m_dataChannel->disconnect(this);
    m_heldFrames.clear();
    // The channels first, while the connection can still tell the viewer: it sees them close at
    // once and ends its side, instead of waiting for its connection to time out.
    for (const DataChannelPtr &channel : peerChannels)
        channel->close();
    if (m_dataChannel)
        m_dataChannel->close();
    m_dataChannel.reset();
    if (m_peerConnection) {
        m_peerConnection->disconnect(this);
        m_peerConnection->close();
        // Deleted on a later turn: this may run inside one of its own signals.
        m_peerConnection.release()->deleteLater();
    }
}

}  // namespace zarvo::rtc
