// The signalling message type names shared by server, devices and controllers.
const SIGNAL_MSG_TYPES = Object.freeze([
  'nativeWebRtcOffer', 'nativeWebRtcAnswer', 'nativeWebRtcCandidate',
  'changeMaxBitrate', 'changeMinBitrate', 'changeMaxFramerate', 'changeResolutionRatio',
  'changeDegradationPreference', 'changeVideoContentHint', 'changeAudioContentHint',
  'changeRtcParamsBatch', 'changeParsecVddDisplay', 'changePrivacyScreen',
  'slaveStopPrivacyScreen', 'updateScreenInfo', 'delayTest', 'delayTestResult',
  'join', 'joinResult', 'keepJoin', 'screenInfo', 'screenInfoResult',
  'videoLoadedmetadataResult', 'startRemote', 'startRemoteResult', 'startRtcResult',
  'leaveRemote', 'leaveRemoteResult', 'breakRemote', 'remoteCmd', 'message', 'dataChannelOk',
  'fileTransfer', 'forward', 'screenwall', 'screenwallSetimg',
  'updateScreenWallConfig', 'startHandleScreenWallConfig', 'stopHandleScreenWallConfig',
  'phoneScreenRecord', 'phoneScreenRecordResult', 'phoneShowGlobalMask', 'phoneRemoveGlobalMask',
  'phoneShowGlobalMaskResult', 'phoneRemoveGlobalMaskResult',
  'phoneScreenRecordSocketId', 'phoneScreenRecordSocketIdResult',
]);

/** Types only the server itself sends: no client may have them delivered to a peer. */
export const SERVER_ONLY_TYPES = Object.freeze(new Set([
  'joinResult', 'startRemoteResult', 'startRtcResult', 'leaveRemoteResult', 'breakRemote',
]));

export const isSignalMsgType = (name) => SIGNAL_MSG_TYPES.includes(name);
