#pragma once

#include "core/json.h"
#include "core/lifetime_guard.h"
#include "peer_connection.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace zarvo::rtc {

// One remote session's peer connection and data channels. The viewer's own channel (opened by
// the remote side) decides when the session counts as open and carries its commands; everything
// sent to the viewer leaves through this side's "MessageChannel". The owner drives it: init,
// tracks, handleOffer, then handleAnswer and handleAddIceCandidate; close once at the end. It never
// closes itself: ICE failure and a closed channel are only reported through closeCb.
// Event loop only.
class RTCClass : public QObject {
    Q_OBJECT
public:
    using OpenCallback = std::function<void()>;
    using MessageCallback = std::function<void(const DataChannelMessage &message)>;
    using CloseCallback = std::function<void(const QString &reason)>;

    // `factory` makes the peer connection (default: webrtcbin with the default options).
    RTCClass(QString receiver, QString remoteDeskUserUuid, OpenCallback dataChannelOpenCb,
             MessageCallback dataChannelMessageCb, CloseCallback closeCb, PeerConnectionFactory factory = {});
    ~RTCClass() override;

    // Creates the peer connection with one ICE server entry (`urls` may hold several URLs) and the
    // "MessageChannel". MediaError when the peer connection cannot be made.
    QCoro::Task<> init(QString urls, QString username, QString credential);
    // The local offer, set as the local description; nothing on failure (traced).
    QCoro::Task<std::optional<SessionDescription>> handleOffer(double maxBitrate);
    // Bitrate limits go through the RTP senders: the description passes unchanged.
    SessionDescription handleSdpConstraints(SessionDescription description, double maxBitrate);
    QCoro::Task<bool> handleAnswer(QString sdp, double maxBitrate);
    QCoro::Task<bool> handleAddIceCandidate(IceCandidate candidate);
    // Sends {msgType, requestId, data} as one text frame once the viewer's channel is open
    // (dropped before that). A frame sent while "MessageChannel" itself is still connecting is held
    // and sent when it opens.
    void handleDataChannelSend(QString msgType, QString requestId, Json data);
    void close();

    PeerConnection *peerConnection() const { return m_peerConnection.get(); }
    DataChannel *dataChannel() const { return m_dataChannel.get(); }
    std::optional<DataChannelState> dataChannelState() const { return m_dataChannelState; }
    QString receiver() const { return m_receiver; }
    QString remoteDeskUserUuid() const { return m_remoteDeskUserUuid; }

    static const QString kMessageChannelLabel;  // "MessageChannel"
    static DataChannelInit messageChannelInit();

private:
    void watchPeerChannel(const DataChannelPtr &channel);
    // A message over kMaxMessageBytes is refused and the channel closed; the others go to the owner.
    void onPeerMessage(DataChannel &channel, const DataChannelMessage &message);
    void onPeerChannelState(DataChannelState state);
    void onIceConnectionState(IceConnectionState state);
    void onMessageChannelState(DataChannelState state);
    void sendFrame(const QString &frame);

    QString m_receiver;
    QString m_remoteDeskUserUuid;
    OpenCallback m_dataChannelOpenCb;
    MessageCallback m_dataChannelMessageCb;
    CloseCallback m_closeCb;
    PeerConnectionFactory m_factory;

    PeerConnectionPtr m_peerConnection;
    DataChannelPtr m_dataChannel;
    QList<DataChannelPtr> m_peerChannels;
    std::optional<DataChannelState> m_dataChannelState;
    QStringList m_heldFrames;
    QStringList m_turnUrls;  // of the ICE servers given to init
    bool m_relayGathered = false;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo::rtc
