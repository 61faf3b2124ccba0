#pragma once

#include "peer_connection.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QVariantMap>

#include <optional>

namespace zarvo::rtc {

// What a tuning request acts on: the senders of the most recently started session, and the screens
// its picture height is measured against.
struct TuningTarget {
    QPointer<PeerConnection> peerConnection;   // null when there is no such session
    QMap<int, QVariantMap> screenResolutions;  // screen id -> record with size {width, height} and scale
    QList<int> selectScreen;
};

// Each reads its text, refuses bad values silently, then rewrites the parameters of every sender in
// turn (a sender without encodings gets one) and traces each result. None of them fails.
QCoro::Task<> changeMinBitrate(TuningTarget target, QString value);       // Mbit/s, > 0
QCoro::Task<> changeMaxBitrate(TuningTarget target, QString value);       // Mbit/s, > 0
QCoro::Task<> changeMaxFramerate(TuningTarget target, QString value);     // integer >= 0
QCoro::Task<> changeResolutionRatio(TuningTarget target, QString value);  // picture height, integer >= 0
QCoro::Task<> changeDegradationPreference(TuningTarget target, std::optional<QString> value);
// All of the above in one write per sender; nothing unless all four numbers pass.
QCoro::Task<> changeRtcParams(TuningTarget target, QString degradationPreference, QString resolutionRatio,
                              QString maxBitrate, QString maxFramerate, QString minBitrate);
// Content hints are not supported: traced only.
void changeVideoContentHint();

// The scale that brings the tallest selected screen (height x scale) down to `height` rows: at least 1,
// heights above 4320 count as 4320, and a height of 0 means no scaling.
double handleScaleResolutionDownBy(int height, const QMap<int, QVariantMap> &screenResolutions,
                                   const QList<int> &selectScreen);

}  // namespace zarvo::rtc
