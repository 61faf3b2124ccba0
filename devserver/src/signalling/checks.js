// Shapes of the WebRTC members relayed between the two sides of a session.

export const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

const MAX_SDP = 256 * 1024;

export function isSessionDescription(value, type) {
  return isObject(value) && value.type === type && typeof value.sdp === 'string' && value.sdp.length <= MAX_SDP;
}

/** {candidate, sdpMid, sdpMLineIndex}, each of which may be absent (or null for the last two). */
export function isCandidate(value) {
  if (!isObject(value)) return false;
  const { candidate, sdpMid, sdpMLineIndex } = value;
  return (
    (candidate === undefined || (typeof candidate === 'string' && candidate.length <= 4096)) &&
    (sdpMid === undefined || sdpMid === null || typeof sdpMid === 'string') &&
    (sdpMLineIndex === undefined || sdpMLineIndex === null || (Number.isInteger(sdpMLineIndex) && sdpMLineIndex >= 0))
  );
}

/** Only the three candidate members, so a peer receives exactly what its handler reads. */
export function candidateOf({ candidate, sdpMid, sdpMLineIndex }) {
  return Object.fromEntries(
    Object.entries({ candidate, sdpMid, sdpMLineIndex }).filter(([, item]) => item !== undefined),
  );
}
