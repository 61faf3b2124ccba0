#pragma once

#include "rtp_parameters.h"

#include <QCoroTask>

#include <memory>

namespace zarvo::rtc {

// W3C RTCRtpSender: one track's way into a peer connection. getParameters reads the parameters in
// force; setParameters checks and applies a whole new set and answers whether it took effect.
// Event loop only.
class RtpSender {
public:
    virtual ~RtpSender() = default;

    virtual MediaKind kind() const = 0;
    virtual QString trackId() const = 0;
    virtual RtpSendParameters getParameters() = 0;
    virtual QCoro::Task<bool> setParameters(RtpSendParameters parameters) = 0;
};

using RtpSenderPtr = std::shared_ptr<RtpSender>;

}  // namespace zarvo::rtc
