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
    rtc::PeerConnection *peerConnection() const override { return m_rtc->peerConnection(); }

    rtc::RTCClass &rtc() const { return *m_rtc; }

private:
    std::unique_ptr<rtc::RTCClass> m_rtc;
};

}  // namespace zarvo
