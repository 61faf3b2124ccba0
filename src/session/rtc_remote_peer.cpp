#include "rtc_remote_peer.h"

namespace zarvo {

RtcRemotePeer::RtcRemotePeer(std::unique_ptr<rtc::RTCClass> rtc) : m_rtc(std::move(rtc)) {}

RtcRemotePeer::~RtcRemotePeer()
{
    m_rtc->close();
    m_rtc.release()->deleteLater();
}

bool RtcRemotePeer::dataChannelOpen() const
{
    return m_rtc->dataChannelState() == rtc::DataChannelState::Open;
}

void RtcRemotePeer::handleDataChannelSend(const QString &msgType, const QString &requestId, const Json &data)
{
    m_rtc->handleDataChannelSend(msgType, requestId, data);
}

QCoro::Task<std::optional<rtc::SessionDescription>> RtcRemotePeer::handleOffer(double maxBitrate)
{
    return m_rtc->handleOffer(maxBitrate);
}

QCoro::Task<bool> RtcRemotePeer::handleAnswer(QString sdp, double maxBitrate)
{
    return m_rtc->handleAnswer(std::move(sdp), maxBitrate);
}

QCoro::Task<bool> RtcRemotePeer::handleAddIceCandidate(rtc::IceCandidate candidate)
{
    return m_rtc->handleAddIceCandidate(std::move(candidate));
}

}  // namespace zarvo
