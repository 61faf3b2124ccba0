// The local service (API, signalling, storage, UDP, coturn) and the device account on it.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { start, waitFor } from './children.mjs';

const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

/** Eight characters from an alphabet without look-alikes. */
export function randomCode() {
  return Array.from(crypto.randomBytes(8), (byte) => CODE_ALPHABET[byte % CODE_ALPHABET.length]).join('');
}

/** Starts devserver with TURN on free ports; resolves with its ready line and secrets. */
export async function startLocalService(root, dir) {
  const dataDir = path.join(dir, 'devserver');
  const logFile = path.join(dir, 'devserver.log');
  const child = start('devserver', process.execPath,
    [path.join(root, 'devserver/src/main.js'), '--data-dir', dataDir, '--free-ports', '--turn', '--exit-with-stdin'],
    { stdin: 'pipe' });
  let stdout = '';
  child.stdout.on('data', (chunk) => { stdout += chunk; });
  child.stderr.pipe(fs.createWriteStream(logFile, { flags: 'a', mode: 0o600 }));
  const line = await waitFor(() => stdout.split('\n').find((text) => text.startsWith('{')), 30000,
    `the local service did not start (see ${logFile})`);
  const ready = JSON.parse(line);
  const secrets = JSON.parse(fs.readFileSync(ready.secretsFile, 'utf8'));
  return { ready, secrets, logFile };
}

/** Creates a device account through the service's admin hook. */
export async function createAccount(ready, uuid, password) {
  const answer = await fetch(`${ready.admin}/accounts`, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ uuid, password }),
  });
  if (!answer.ok) throw new Error(`the account could not be created: ${answer.status} ${await answer.text()}`);
}
