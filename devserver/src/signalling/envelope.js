// Every signalling event a client emits carries {request_id, socket_id, time, data}.

const MAX_REQUEST_ID = 64;

/**
 * @returns {{ok: true, envelope: object} | {ok: false, reason: string}}
 * socket_id may be null (sent before the client knew its id); otherwise it must be the sender's own id.
 */
export function checkEnvelope(args, socketId) {
  if (args.length < 1) return { ok: false, reason: 'no message object' };
  const envelope = args[0];
  if (typeof envelope !== 'object' || envelope === null || Array.isArray(envelope)) {
    return { ok: false, reason: 'the message is not an object' };
  }
  const { request_id: requestId, socket_id: claimedId, time, data } = envelope;
  if (typeof requestId !== 'string' || requestId === '' || requestId.length > MAX_REQUEST_ID) {
    return { ok: false, reason: 'request_id must be a non-empty text' };
  }
  if (claimedId !== null && typeof claimedId !== 'string')
    return { ok: false, reason: 'socket_id must be a text or null' };
  if (claimedId !== null && claimedId !== socketId)
    return { ok: false, reason: "socket_id is not the sender's socket id" };
  if (!Number.isSafeInteger(time) || time < 0) return { ok: false, reason: 'time must be whole milliseconds' };
  if (typeof data !== 'object' || data === null || Array.isArray(data))
    return { ok: false, reason: 'data must be an object' };
  return { ok: true, envelope };
}
