#pragma once

#include "rtc/rtp_sender.h"

#include <stdexcept>

namespace zarvo::rtc {

// A sender that keeps whatever it is given; it can start without encodings, refuse, or throw.
class FakeRtpSender final : public RtpSender {
public:
    explicit FakeRtpSender(MediaKind kind, QList<RtpEncodingParameters> encodings = {RtpEncodingParameters{}})
        : m_kind(kind)
    {
        parameters.encodings = std::move(encodings);
    }

    MediaKind kind() const override { return m_kind; }
    QString trackId() const override { return QStringLiteral("fake-track"); }
    RtpSendParameters getParameters() override { return parameters; }
    QCoro::Task<bool> setParameters(RtpSendParameters requested) override
    {
        ++writes;
        if (throwOnWrite)
            throw std::runtime_error("sender gone");
        if (!accept)
            co_return false;
        parameters = std::move(requested);
        co_return true;
    }

    RtpSendParameters parameters;
    int writes = 0;
    bool accept = true;
    bool throwOnWrite = false;

private:
    MediaKind m_kind;
};

}  // namespace zarvo::rtc
