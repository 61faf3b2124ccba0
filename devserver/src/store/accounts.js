// Device accounts (device code + connection password) in DATA_DIR/accounts.json.
// Passwords are kept as salted scrypt hashes, never in clear.
import { randomBytes, scrypt, timingSafeEqual } from 'node:crypto';
import path from 'node:path';
import { promisify } from 'node:util';
import { AttemptLimiter } from './attempt-limiter.js';
import { readJsonFile, writeJsonFile } from './json-file.js';

const scryptAsync = promisify(scrypt);
const HASH_OPTIONS = { N: 4096, r: 8, p: 1 };
const EIGHT_CHARACTERS = /^[^\s\p{Cc}]{8}$/u;
const DEVICE_CODE = /^[A-Za-z0-9]{8}$/;

const WRONG_CREDENTIALS = '设备码或连接密码错误';
const TOO_MANY_ATTEMPTS = '密码错误次数过多，请一分钟后再试';

/** Device codes are eight ASCII letters or digits: they name folders and rooms. */
export function isDeviceCode(value) {
  return typeof value === 'string' && DEVICE_CODE.test(value);
}

/** Connection passwords are eight characters, without spaces or control characters. */
export function isEightCharacters(value) {
  return typeof value === 'string' && EIGHT_CHARACTERS.test(value);
}

async function hashPassword(password, salt) {
  return (await scryptAsync(password, salt, 32, HASH_OPTIONS)).toString('base64');
}

export async function openAccounts(dataDir, { limiter = new AttemptLimiter() } = {}) {
  const file = path.join(dataDir, 'accounts.json');
  const stored = (await readJsonFile(file)) ?? { accounts: {} };
  if (typeof stored.accounts !== 'object' || stored.accounts === null) throw new Error(`${file}: no "accounts" object`);
  const accounts = new Map(Object.entries(stored.accounts));
  let writing = Promise.resolve();

  const save = () => {
    writing = writing.then(() => writeJsonFile(file, { accounts: Object.fromEntries(accounts) }, 0o600));
    return writing;
  };

  const setPassword = async (uuid, password, createdAt) => {
    const salt = randomBytes(16).toString('base64');
    const now = new Date().toISOString();
    accounts.set(uuid, { salt, hash: await hashPassword(password, salt), createdAt: createdAt ?? now, updatedAt: now });
    await save();
  };

  const matches = async (uuid, password) => {
    const account = accounts.get(uuid);
    if (!account?.hash || typeof password !== 'string') return false;
    const hash = await hashPassword(password, account.salt);
    return timingSafeEqual(Buffer.from(hash), Buffer.from(account.hash));
  };

  return {
    has: (uuid) => typeof uuid === 'string' && accounts.has(uuid),

    list: () =>
      [...accounts].map(([uuid, account]) => ({ uuid, createdAt: account.createdAt, updatedAt: account.updatedAt })),

    /** @returns {Promise<boolean>} false when the code is taken. */
    async register(uuid, password) {
      if (accounts.has(uuid)) return false;
      accounts.set(uuid, {}); // claims the code while the hash is computed
      await setPassword(uuid, password);
      return true;
    },

    async changePassword(uuid, newPassword) {
      await setPassword(uuid, newPassword, accounts.get(uuid)?.createdAt);
    },

    /** @returns {Promise<{ok: true} | {ok: false, code: number, msg: string}>} */
    async authenticate(uuid, password) {
      const key = String(uuid);
      if (limiter.blocked(key)) return { ok: false, code: 429, msg: TOO_MANY_ATTEMPTS };
      if (await matches(uuid, password)) {
        limiter.succeed(key);
        return { ok: true };
      }
      limiter.fail(key);
      return { ok: false, code: 403, msg: WRONG_CREDENTIALS };
    },
  };
}
