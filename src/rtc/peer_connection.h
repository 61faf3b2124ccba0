#pragma once

#include "data_channel.h"
#include "media_stream.h"
#include "rtp_sender.h"
#include "webrtc_types.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace zarvo::rtc {

// W3C RTCPeerConnection, the part this agent uses: the side that always makes the offer and only
// sends media. Operations and signals run on the event loop; failures of the asynchronous
// operations are MediaError exceptions.
class PeerConnection : public QObject {
    Q_OBJECT
public:
    virtual DataChannelPtr createDataChannel(const QString &label, const DataChannelInit &init) = 0;
    // Starts sending the track as part of `stream` (its id becomes the track's msid).
    virtual RtpSenderPtr addTrack(MediaStreamTrackPtr track, const MediaStream &stream) = 0;
    virtual QList<RtpSenderPtr> getSenders() const = 0;

    virtual QCoro::Task<SessionDescription> createOffer() = 0;
    virtual QCoro::Task<> setLocalDescription(SessionDescription description) = 0;
    virtual QCoro::Task<> setRemoteDescription(SessionDescription description) = 0;
    virtual QCoro::Task<> addIceCandidate(IceCandidate candidate) = 0;

    virtual IceConnectionState iceConnectionState() const = 0;
    // Stops every sender and the transport; the connection cannot be used again.
    virtual void close() = 0;

signals:
    void iceCandidate(const zarvo::rtc::IceCandidate &candidate);
    void iceConnectionStateChange(zarvo::rtc::IceConnectionState state);
    // A channel that the remote peer opened.
    void dataChannel(zarvo::rtc::DataChannelPtr channel);
};

using PeerConnectionPtr = std::unique_ptr<PeerConnection>;
using PeerConnectionFactory = std::function<PeerConnectionPtr(const RtcConfiguration &configuration)>;

}  // namespace zarvo::rtc
