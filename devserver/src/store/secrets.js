// The signing secret, the payload key and the TURN user: from the environment or a file when given,
// otherwise generated once into DATA_DIR/secrets.json (mode 0600). Values are never logged.
import { randomBytes } from 'node:crypto';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { checkPayloadKey, checkSigningSecret } from '../config.js';
import { randomText } from '../signing/payload-crypto.js';
import { readJsonFile, writeJsonFile } from './json-file.js';

function generated() {
  return {
    signingSecret: randomBytes(32).toString('base64'),
    payloadKey: randomText(32),
    turnUsername: `zarvo-${randomText(6)}`,
    turnPassword: randomText(24),
  };
}

async function readSecretFile(file, check, flag) {
  const text = (await fs.readFile(file, 'utf8')).trim();
  return check(text, `${flag} ${file}`);
}

/**
 * @returns {{signingSecret, payloadKey, turnUsername, turnPassword, file: string,
 *            sources: {signing: string, payload: string}}}
 */
export async function loadSecrets(config) {
  const file = path.join(config.dataDir, 'secrets.json');
  let stored = await readJsonFile(file);
  if (stored === undefined) {
    stored = generated();
    await writeJsonFile(file, stored, 0o600);
  }
  checkSigningSecret(stored.signingSecret ?? '', file);
  checkPayloadKey(stored.payloadKey ?? '', file);
  if (typeof stored.turnUsername !== 'string' || typeof stored.turnPassword !== 'string') {
    throw new Error(`${file}: turnUsername and turnPassword must be texts`);
  }
  const secrets = { ...stored, file, sources: { signing: 'secrets-file', payload: 'secrets-file' } };
  if (config.signingSecret) {
    secrets.signingSecret = config.signingSecret;
    secrets.sources.signing = 'environment';
  } else if (config.signingSecretFile) {
    secrets.signingSecret = await readSecretFile(config.signingSecretFile, checkSigningSecret, '--signing-secret-file');
    secrets.sources.signing = path.resolve(config.signingSecretFile);
  }
  if (config.payloadKey) {
    secrets.payloadKey = config.payloadKey;
    secrets.sources.payload = 'environment';
  } else if (config.payloadKeyFile) {
    secrets.payloadKey = await readSecretFile(config.payloadKeyFile, checkPayloadKey, '--payload-key-file');
    secrets.sources.payload = path.resolve(config.payloadKeyFile);
  }
  return secrets;
}
