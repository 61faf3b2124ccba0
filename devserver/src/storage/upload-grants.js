// Temporary upload credentials: one grant per storage key, valid for a few minutes and for one PUT.
import { createHash, randomBytes, timingSafeEqual } from 'node:crypto';

const GRANT_LIFETIME_MS = 10 * 60 * 1000;
const MAX_GRANTS = 1000;

function sameText(a, b) {
  if (typeof a !== 'string' || typeof b !== 'string') return false;
  const digest = (text) => createHash('sha256').update(text).digest();
  return timingSafeEqual(digest(a), digest(b));
}

export class UploadGrants {
  constructor(lifetimeMs = GRANT_LIFETIME_MS) {
    this.lifetimeMs = lifetimeMs;
    this.grants = new Map();
  }

  /** @returns {{authorization: string, securityToken: string, expiresAt: number}} */
  issue(uuid, key, now = Date.now()) {
    const start = Math.floor(now / 1000);
    const end = Math.floor((now + this.lifetimeMs) / 1000);
    const grant = {
      uuid,
      authorization:
        `q-sign-algorithm=sha1&q-ak=devserver&q-sign-time=${start};${end}&q-key-time=${start};${end}` +
        `&q-header-list=host&q-url-param-list=&q-signature=${randomBytes(20).toString('hex')}`,
      securityToken: randomBytes(32).toString('base64url'),
      expiresAt: now + this.lifetimeMs,
    };
    this.grants.delete(key);
    this.grants.set(key, grant);
    if (this.grants.size > MAX_GRANTS) this.grants.delete(this.grants.keys().next().value);
    return grant;
  }

  /**
   * Takes the grant for a PUT when both headers match; it cannot be used again.
   * @returns {{ok: true, uuid: string} | {ok: false, reason: string}}
   */
  consume(key, authorization, securityToken, now = Date.now()) {
    const grant = this.grants.get(key);
    if (!grant) return { ok: false, reason: 'no upload grant for this key' };
    if (grant.expiresAt < now) {
      this.grants.delete(key);
      return { ok: false, reason: 'the upload grant has expired' };
    }
    if (!sameText(authorization, grant.authorization))
      return { ok: false, reason: 'Authorization does not match the grant' };
    if (!sameText(securityToken, grant.securityToken))
      return { ok: false, reason: 'x-cos-security-token does not match the grant' };
    this.grants.delete(key);
    return { ok: true, uuid: grant.uuid };
  }
}
