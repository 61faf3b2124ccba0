#pragma once

#include "remote_peer.h"
#include "rtc/rtc_class.h"

#include <memory>

namespace zarvo {

// A live session backed by the WebRTC layer's RTCClass.
class RtcRemotePeer final : public RemotePeer {
public:
    explicit RtcRemotePeer(std::unique_ptr<rtc::RTCClass> rtc);
    // Ends the peer connection; the object goes on a later turn because this may run inside one of
    // its own callbacks.
    ~RtcRemotePeer() override;

    QString remoteDeskUserUuid() const override { return m_rtc->remoteDeskUserUuid(); }
    QString receiver() const override { return m_rtc->receiver(); }
    bool dataChannelOpen() const override;
    void handleDataChannelSend(const QString &msgType, const QString &requestId, const Json &data) override;
    void close() override { m_rtc->close(); }
    QCoro::Task<std::optional<rtc::SessionDescription>> handleOffer(double maxBitrate) override;
    QCoro::Task<bool> handleAnswer(QString sdp, double maxBitrate) override;
    QCoro::Task<bool> handleAddIceCandidate(rtc::IceCandidate candidate) override;
    rtc::PeerConnection *peerConnection() const override { return m_rtc->peerConnection(); }

private:
    std::unique_ptr<rtc::RTCClass> m_rtc;
};

}  // namespace zarvo
