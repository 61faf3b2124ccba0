#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zarvo::rtc {

enum class MediaKind { Audio, Video };

enum class DegradationPreference { MaintainFramerate, MaintainResolution, Balanced };

// "maintain-framerate", "maintain-resolution", "balanced".
QString degradationPreferenceName(DegradationPreference preference);

// W3C RTCRtpEncodingParameters, the members this agent uses.
struct RtpEncodingParameters {
    bool active = true;
    std::optional<qint64> maxBitrate;  // bits per second
    std::optional<qint64> minBitrate;  // bits per second
    std::optional<double> maxFramerate;
    std::optional<double> scaleResolutionDownBy;
    std::optional<int> numTemporalLayers;

    bool operator==(const RtpEncodingParameters &) const = default;
};

// W3C RTCRtpSendParameters.
struct RtpSendParameters {
    QString transactionId;
    QList<RtpEncodingParameters> encodings;
    std::optional<DegradationPreference> degradationPreference;
};

// The checks setParameters makes before applying anything, as a browser makes them: the number of
// encodings cannot change, a scale is at least 1, rates and bitrates are not negative, a minimum
// bitrate does not exceed the maximum, and only one temporal layer is produced. Answers why the
// parameters are refused, or nothing when they are acceptable.
std::optional<QString> refusalOf(const RtpSendParameters &current, const RtpSendParameters &requested);

}  // namespace zarvo::rtc
