#pragma once

#include "core/json.h"
#include "rtc/webrtc_types.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace zarvo {

namespace rtc {
class PeerConnection;
}

// What the session machinery needs of one live remote session (a peer connection with its data
// channel): the offer and answer, the viewer's candidates, messages and the end. The WebRTC layer
// provides it; tests use fakes.
class RemotePeer {
public:
    virtual ~RemotePeer() = default;

    virtual QString remoteDeskUserUuid() const = 0;  // the viewer's device code
    virtual QString receiver() const = 0;            // the viewer's signalling socket id
    virtual bool dataChannelOpen() const = 0;
    // Sends one data-channel message {msgType, requestId, data}; dropped while the channel is not open.
    virtual void handleDataChannelSend(const QString &msgType, const QString &requestId, const Json &data) = 0;
    virtual void close() = 0;
    // The local offer, set as the local description; nothing on failure.
    virtual QCoro::Task<std::optional<rtc::SessionDescription>> handleOffer(double maxBitrate) = 0;
    // The viewer's answer; whether it was applied.
    virtual QCoro::Task<bool> handleAnswer(QString sdp, double maxBitrate) = 0;
    // One of the viewer's candidates; whether it was added.
    virtual QCoro::Task<bool> handleAddIceCandidate(rtc::IceCandidate candidate) = 0;
    // The peer connection whose senders stream tuning rewrites; none for a session without media.
    virtual rtc::PeerConnection *peerConnection() const { return nullptr; }
};

// Live sessions by the viewer's socket id, in key order.
using RtcMap = std::map<QString, std::shared_ptr<RemotePeer>>;

}  // namespace zarvo
