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

}  // namespace zarvo
