#pragma once

#include <QString>
#include <QStringList>

// The type names of signalling messages: each is the event name on the signalling socket and also the
// msgType of data-channel messages. Each name stands for the same text.
// clang-format off
#define ZARVO_SIGNAL_MSG_TYPES(X) \
    X(nativeWebRtcOffer) \
    X(nativeWebRtcAnswer) \
    X(nativeWebRtcCandidate) \
    X(changeMaxBitrate) \
    X(changeMinBitrate) \
    X(changeMaxFramerate) \
    X(changeResolutionRatio) \
    X(changeDegradationPreference) \
    X(changeVideoContentHint) \
    X(changeAudioContentHint) \
    X(changeRtcParamsBatch) \
    X(changeParsecVddDisplay) \
    X(changePrivacyScreen) \
    X(slaveStopPrivacyScreen) \
    X(updateScreenInfo) \
    X(delayTest) \
    X(delayTestResult) \
    X(join) \
    X(joinResult) \
    X(keepJoin) \
    X(screenInfo) \
    X(screenInfoResult) \
    X(videoLoadedmetadataResult) \
    X(startRemote) \
    X(startRemoteResult) \
    X(startRtcResult) \
    X(leaveRemote) \
    X(leaveRemoteResult) \
    X(breakRemote) \
    X(remoteCmd) \
    X(message) \
    X(dataChannelOk) \
    X(fileTransfer) \
    X(forward) \
    X(screenwall) \
    X(screenwallSetimg) \
    X(updateScreenWallConfig) \
    X(startHandleScreenWallConfig) \
    X(stopHandleScreenWallConfig) \
    X(phoneScreenRecord) \
    X(phoneScreenRecordResult) \
    X(phoneShowGlobalMask) \
    X(phoneRemoveGlobalMask) \
    X(phoneShowGlobalMaskResult) \
    X(phoneRemoveGlobalMaskResult) \
    X(phoneScreenRecordSocketId) \
    X(phoneScreenRecordSocketIdResult)
// clang-format on

namespace zarvo::SignalMsgType {

#define ZARVO_SIGNAL_MSG_TYPE_NAME(name) inline const QString name = QStringLiteral(#name);
ZARVO_SIGNAL_MSG_TYPES(ZARVO_SIGNAL_MSG_TYPE_NAME)
#undef ZARVO_SIGNAL_MSG_TYPE_NAME

// Every name, in table order.
inline const QStringList &all()
{
#define ZARVO_SIGNAL_MSG_TYPE_ITEM(name) name,
    static const QStringList names{ZARVO_SIGNAL_MSG_TYPES(ZARVO_SIGNAL_MSG_TYPE_ITEM)};
#undef ZARVO_SIGNAL_MSG_TYPE_ITEM
    return names;
}

}  // namespace zarvo::SignalMsgType
