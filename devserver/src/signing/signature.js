// Request signature: MD5 over the body's members plus the shared secret, sorted at the top level,
// written as compact JSON, then the nonce and the timestamp digits.
import { createHash, timingSafeEqual } from 'node:crypto';
import { parseLossless, stringifyCompact } from './lossless-json.js';

const SIGN_HEADER = 'x-zarvo-sign';
const NONCE_HEADER = 'x-zarvo-nonce';
const TIMESTAMP_HEADER = 'x-zarvo-timestamp';

const SIGNATURE_FORM = /^[0-9a-f]{32}$/;
const TIMESTAMP_FORM = /^\d{1,16}$/;
const NONCE_FORM = /^[\x21-\x7e]{1,64}$/;

/**
 * The text that is hashed, for a body given as raw JSON text ("" = no body, signed as an empty map).
 * Throws SyntaxError for a body that is not a JSON object.
 */
export function signingText(rawBody, secret, nonce, timestamp) {
  const body = rawBody.trim() === '' ? new Map() : parseLossless(rawBody);
  if (!(body instanceof Map)) throw new SyntaxError('the body is not a JSON object');
  body.set('secretKey', secret);
  // Default sort: ascending UTF-16 code units, as the clients sort.
  const sorted = new Map([...body.keys()].sort().map((key) => [key, body.get(key)]));
  return `${stringifyCompact(sorted)}${nonce}${timestamp}`;
}

export function computeSignature(rawBody, secret, nonce, timestamp) {
  return createHash('md5')
    .update(signingText(rawBody, secret, nonce, timestamp), 'utf8')
    .digest('hex');
}

/** Remembers nonces for the length of the timestamp window, so a captured request cannot be replayed. */
export class NonceCache {
  constructor(windowMs) {
    this.windowMs = windowMs;
    this.seen = new Map();
  }

  /** True when the nonce is new (and records it). */
  admit(nonce, now) {
    for (const [old, expiry] of this.seen) {
      if (expiry > now) break;
      this.seen.delete(old);
    }
    if (this.seen.has(nonce)) return false;
    this.seen.set(nonce, now + 2 * this.windowMs);
    return true;
  }
}

/**
 * Checks the signature headers of one request.
 * @returns {{ok: true} | {ok: false, msg: string}}
 */
export function verifySignature({ headers, rawBody, secret, now, windowMs, nonces }) {
  const sign = headers[SIGN_HEADER];
  const nonce = headers[NONCE_HEADER];
  const timestamp = headers[TIMESTAMP_HEADER];
  if (typeof sign !== 'string' || sign === '') return { ok: false, msg: 'missing X-Zarvo-Sign' };
  if (typeof nonce !== 'string' || !NONCE_FORM.test(nonce))
    return { ok: false, msg: 'missing or malformed X-Zarvo-Nonce' };
  if (typeof timestamp !== 'string' || !TIMESTAMP_FORM.test(timestamp)) {
    return { ok: false, msg: 'missing or malformed X-Zarvo-Timestamp' };
  }
  if (Math.abs(now - Number(timestamp)) > windowMs) {
    return { ok: false, msg: `stale X-Zarvo-Timestamp (more than ${windowMs / 1000} s from the server's clock)` };
  }
  if (!SIGNATURE_FORM.test(sign)) return { ok: false, msg: 'X-Zarvo-Sign is not 32 lower-case hex digits' };
  let expected;
  try {
    expected = computeSignature(rawBody, secret, nonce, timestamp);
  } catch (error) {
    return { ok: false, msg: `body cannot be signed: ${error.message}` };
  }
  if (!timingSafeEqual(Buffer.from(expected), Buffer.from(sign))) return { ok: false, msg: 'signature mismatch' };
  if (!nonces.admit(nonce, now)) return { ok: false, msg: 'X-Zarvo-Nonce already used' };
  return { ok: true };
}
