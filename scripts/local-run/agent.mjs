// The agent: its deployment settings pointing at the local service (root's alone, as in
// /etc/zarvodesk), the device account stored by the desktop user with zarvodeskctl, and its service
// process started as systemd starts it: root, an empty environment plus what the unit and the service
// manager set.
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { atStop, run, start, waitFor } from './children.mjs';

const SERVICE_PATH = '/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin';

/** The deployment settings for the local service, readable by root only. */
export function writeDeployment(dir, { ready, secrets }) {
  const file = path.join(dir, 'deployment.json');
  fs.writeFileSync(file, JSON.stringify(deploymentSettings({ ready, secrets }), null, 2), { mode: 0o600 });
  return file;
}

function deploymentSettings({ ready, secrets }) {
  return {
    apiBaseUrl: ready.api,
    signallingUrl: ready.signalling,
    imageCdnHost: ready.cdnHost,
    extraCaFile: ready.caFile,
    signSecret: secrets.signingSecret,
    payloadKey: secrets.payloadKey,
  };
}

/** The service's environment: a private home (so that a real installation's state stays untouched). */
export function serviceEnvironment(dir, { deploymentFile, systemBus }) {
  const home = path.join(dir, 'agent-home');
  for (const sub of ['config', 'state']) fs.mkdirSync(path.join(home, sub), { recursive: true, mode: 0o700 });
  const env = {
    PATH: SERVICE_PATH,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_STATE_HOME: path.join(home, 'state'),
    INVOCATION_ID: crypto.randomBytes(16).toString('hex'),
    ZARVODESK_DEPLOYMENT_FILE: deploymentFile,
  };
  if (systemBus) env.DBUS_SYSTEM_BUS_ADDRESS = systemBus;
  return { ...env, ...sanitizerSettings() };
}

// Not the desktop's settings but this run's: a sanitizer build wants its suppressions.
function sanitizerSettings() {
  return Object.fromEntries(['ASAN_OPTIONS', 'LSAN_OPTIONS', 'UBSAN_OPTIONS'].filter((name) => process.env[name])
    .map((name) => [name, process.env[name]]));
}

/**
 * The desktop user logs the device in with the admin command line (it checks the pair with the API
 * first) into that user's own preferences, where the UI process reads them. The deployment file is
 * root's, so the settings reach zarvodeskctl in its environment, never on a command line.
 */
export async function storeAccount(ctl, user, service, code, password) {
  const reachable = await run('test', ['-x', ctl], { user });
  if (reachable.code !== 0) throw new Error(`${user.name} cannot run ${ctl}: its folders must be open to other users`);
  const settings = deploymentSettings(service);
  const env = {
    HOME: user.home, USER: user.name, LOGNAME: user.name, PATH: SERVICE_PATH,
    ZARVODESK_API_BASE_URL: settings.apiBaseUrl, ZARVODESK_SIGN_SECRET: settings.signSecret,
    ZARVODESK_PAYLOAD_KEY: settings.payloadKey, ...sanitizerSettings(),
  };
  const result = await run(ctl, ['account', 'login', code, '-'], { env, user, input: `${password}\n` });
  if (result.code !== 0) throw new Error(`zarvodeskctl account login failed: ${result.stderr.trim() || result.stdout.trim()}`);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** The pids of the UI processes the service started with `portArgument`. */
function uiProcesses(agent, portArgument) {
  const wanted = [agent, '--hide=1', portArgument].join('\0');
  return fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).filter((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0$/, '') === wanted;
    } catch {
      return false;
    }
  }).map(Number);
}

/** Starts the service process; it launches the UI process into the desktop's login itself. */
export async function startAgent(agent, env, dir) {
  const console = path.join(dir, 'agent-console.log');
  const portArgument = `--wsPort=${await freePort()}`;
  // The service ends its UI process on SIGTERM; what would outlive a failed exit ends here.
  const service = start('zarvodesk', agent, [portArgument], { env, logFile: console, graceMs: 5000 });
  atStop(() => uiProcesses(agent, portArgument).forEach((pid) => {
    try { process.kill(pid, 'SIGKILL'); } catch { /* gone meanwhile */ }
  }));
  await waitFor(() => fs.existsSync(console) && fs.readFileSync(console, 'utf8').includes('===joinResult==='), 60000,
    `the agent did not come online (see ${console})`);
  return { console, log: path.join(env.XDG_STATE_HOME, 'zarvodesk', 'zarvodesk.log'), pid: service.pid };
}
