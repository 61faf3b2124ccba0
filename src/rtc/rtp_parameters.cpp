#include "rtp_parameters.h"

#include <cmath>

namespace zarvo::rtc {

QString degradationPreferenceName(DegradationPreference preference)
{
    switch (preference) {
    case DegradationPreference::MaintainFramerate: return QStringLiteral("maintain-framerate");
    case DegradationPreference::MaintainResolution: return QStringLiteral("maintain-resolution");
    case DegradationPreference::Balanced: return QStringLiteral("balanced");
    }
    return {};
}

namespace {

std::optional<QString> refusalOf(const RtpEncodingParameters &encoding)
{
    if (encoding.scaleResolutionDownBy &&
        (!std::isfinite(*encoding.scaleResolutionDownBy) || *encoding.scaleResolutionDownBy < 1.0))
        return QStringLiteral("scaleResolutionDownBy must be a finite number of at least 1");
    if (encoding.maxFramerate && (!std::isfinite(*encoding.maxFramerate) || *encoding.maxFramerate < 0))
        return QStringLiteral("maxFramerate must not be negative");
    if (encoding.maxBitrate && *encoding.maxBitrate < 0)
        return QStringLiteral("maxBitrate must not be negative");
    if (encoding.minBitrate && *encoding.minBitrate < 0)
        return QStringLiteral("minBitrate must not be negative");
    if (encoding.minBitrate && encoding.maxBitrate && *encoding.maxBitrate > 0 &&
        *encoding.minBitrate > *encoding.maxBitrate)
        return QStringLiteral("minBitrate must not exceed maxBitrate");
    if (encoding.numTemporalLayers && *encoding.numTemporalLayers != 1)
        return QStringLiteral("only one temporal layer is produced");
    return std::nullopt;
}

}  // namespace

std::optional<QString> refusalOf(const RtpSendParameters &current, const RtpSendParameters &requested)
{
    if (requested.encodings.size() != current.encodings.size())
        return QStringLiteral("the number of encodings cannot change");
    for (const RtpEncodingParameters &encoding : requested.encodings) {
        if (auto refusal = refusalOf(encoding))
            return refusal;
    }
    return std::nullopt;
}

}  // namespace zarvo::rtc
