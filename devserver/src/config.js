// Command-line flags and environment variables → one validated configuration object.
import { parseArgs } from 'node:util';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const DEVSERVER_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

export const USAGE = `Usage: node src/main.js [options]

  --data-dir DIR             accounts, settings, secrets, certificates, pictures (default: devserver/data)
  --bind ADDRESS             address every listener binds to (default 127.0.0.1)
  --public-host HOST         host written into URLs handed out (default: the bind address,
                             127.0.0.1 when binding to a wildcard address)
  --api-port N               HTTP API, signalling (/rtc) and admin (default 8480)
  --storage-port N           HTTPS object storage / CDN (default 8443)
  --udp-port N               UDP side channel (default 4300)
  --turn-port N              coturn listening port (default 3478)
  --free-ports               every port above 0: the system picks free ones (see the ready line)
  --turn                     start coturn with the credentials that /desk_config/rtc_config hands out
  --turn-realm REALM         TURN realm (default zarvodesk.local)
  --signing-secret-file PATH file holding the 44-character Base64 request-signing secret
  --payload-key-file PATH    file holding the 32-character payload key
  --exit-with-stdin          stop when standard input closes (for test harnesses)
  --quiet                    log warnings and errors only
  --help                     this text

Environment (flags win): ZARVO_DEVSERVER_DATA_DIR, ZARVO_DEVSERVER_BIND, ZARVO_DEVSERVER_PUBLIC_HOST,
ZARVO_DEVSERVER_API_PORT, ZARVO_DEVSERVER_STORAGE_PORT, ZARVO_DEVSERVER_UDP_PORT,
ZARVO_DEVSERVER_TURN_PORT, ZARVO_DEVSERVER_TURN=1, ZARVO_SIGNING_SECRET, ZARVO_PAYLOAD_KEY.
Without a secret or key, random ones are generated into DATA_DIR/secrets.json (mode 0600).
`;

const OPTIONS = {
  'data-dir': { type: 'string' },
  bind: { type: 'string' },
  'public-host': { type: 'string' },
  'api-port': { type: 'string' },
  'storage-port': { type: 'string' },
  'udp-port': { type: 'string' },
  'turn-port': { type: 'string' },
  'free-ports': { type: 'boolean' },
  turn: { type: 'boolean' },
  'turn-realm': { type: 'string' },
  'signing-secret-file': { type: 'string' },
  'payload-key-file': { type: 'string' },
  'exit-with-stdin': { type: 'boolean' },
  quiet: { type: 'boolean' },
  help: { type: 'boolean' },
};

const PORTS = {
  api: ['ZARVO_DEVSERVER_API_PORT', 8480],
  storage: ['ZARVO_DEVSERVER_STORAGE_PORT', 8443],
  udp: ['ZARVO_DEVSERVER_UDP_PORT', 4300],
  turn: ['ZARVO_DEVSERVER_TURN_PORT', 3478],
};

const SIGNING_SECRET_FORM = /^[A-Za-z0-9+/]{42}(?:[A-Za-z0-9+/]{2}|[A-Za-z0-9+/]=|==)$/;
const PAYLOAD_KEY_FORM = /^[\x21-\x7e]{32}$/;
const REALM_FORM = /^[A-Za-z0-9.-]{1,64}$/;

export function checkSigningSecret(value, where) {
  if (!SIGNING_SECRET_FORM.test(value)) throw new Error(`${where}: the signing secret must be 44 characters of Base64`);
  return value;
}

export function checkPayloadKey(value, where) {
  if (!PAYLOAD_KEY_FORM.test(value)) throw new Error(`${where}: the payload key must be 32 printable ASCII characters`);
  return value;
}

function port(value, fallback, name) {
  if (value === undefined || value === '') return fallback;
  if (!/^\d{1,5}$/.test(value) || Number(value) > 65535) throw new Error(`${name}: not a port number: ${value}`);
  return Number(value);
}

function wildcard(address) {
  return address === '0.0.0.0' || address === '::';
}

/** @returns the configuration, or {help: true} when --help was given. Throws on bad input. */
export function parseConfig(argv, env = process.env) {
  const { values: flags } = parseArgs({ args: argv, options: OPTIONS, strict: true, allowPositionals: false });
  if (flags.help) return { help: true };
  const pick = (flag, variable) => flags[flag] ?? env[variable];
  const free = flags['free-ports'] === true;
  const bind = pick('bind', 'ZARVO_DEVSERVER_BIND') ?? '127.0.0.1';
  const realm = flags['turn-realm'] ?? 'zarvodesk.local';
  if (!REALM_FORM.test(realm)) throw new Error(`--turn-realm: letters, digits, dots and hyphens only: ${realm}`);
  const secretFromEnv = env.ZARVO_SIGNING_SECRET;
  const keyFromEnv = env.ZARVO_PAYLOAD_KEY;
  return {
    dataDir: path.resolve(pick('data-dir', 'ZARVO_DEVSERVER_DATA_DIR') ?? path.join(DEVSERVER_DIR, 'data')),
    bind,
    publicHost: pick('public-host', 'ZARVO_DEVSERVER_PUBLIC_HOST') ?? (wildcard(bind) ? '127.0.0.1' : bind),
    ports: Object.fromEntries(
      Object.entries(PORTS).map(([name, [variable, fallback]]) => {
        const chosen = port(pick(`${name}-port`, variable), fallback, `--${name}-port`);
        return [name, free ? 0 : chosen];
      }),
    ),
    startTurn: flags.turn === true || env.ZARVO_DEVSERVER_TURN === '1',
    turnRealm: realm,
    signingSecret: secretFromEnv ? checkSigningSecret(secretFromEnv, 'ZARVO_SIGNING_SECRET') : undefined,
    payloadKey: keyFromEnv ? checkPayloadKey(keyFromEnv, 'ZARVO_PAYLOAD_KEY') : undefined,
    signingSecretFile: flags['signing-secret-file'],
    payloadKeyFile: flags['payload-key-file'],
    exitWithStdin: flags['exit-with-stdin'] === true,
    quiet: flags.quiet === true,
  };
}
