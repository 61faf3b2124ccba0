// The agent under a private home: its deployment settings pointing at the local service, the device
// account stored with zarvodeskctl, and its service process started as the service manager would.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { atStop, run, start, waitFor } from './children.mjs';

export function agentEnvironment(dir, { display, sound, deploymentFile }) {
  const home = path.join(dir, 'agent-home');
  for (const sub of ['config', 'state']) fs.mkdirSync(path.join(home, sub), { recursive: true, mode: 0o700 });
  return {
    ...process.env,
    ...sound.env,
    DISPLAY: display.display,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_STATE_HOME: path.join(home, 'state'),
    ZARVODESK_DEPLOYMENT_FILE: deploymentFile,
  };
}

/** The agent's deployment settings for the local service, readable by this account only. */
export function writeDeployment(dir, { ready, secrets }) {
  const file = path.join(dir, 'deployment.json');
  const settings = {
    apiBaseUrl: ready.api,
    signallingUrl: ready.signalling,
    imageCdnHost: ready.cdnHost,
    extraCaFile: ready.caFile,
    signSecret: secrets.signingSecret,
    payloadKey: secrets.payloadKey,
  };
  fs.writeFileSync(file, JSON.stringify(settings, null, 2), { mode: 0o600 });
  return file;
}

/** Logs the device in with the admin command line (it checks the pair with the API first). */
export async function storeAccount(ctl, env, code, password) {
  const result = await run(ctl, ['account', 'login', code, '-'], { env, input: `${password}\n` });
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

/** Starts the service process; it launches the UI process itself. */
export async function startAgent(agent, env, dir) {
  const console = path.join(dir, 'agent-console.log');
  const portArgument = `--wsPort=${await freePort()}`;
  const service = start('zarvodesk', agent, [portArgument], { env: { ...env, ZARVODESK_SERVICE_MANAGER: '1' }, logFile: console });
  // The UI process the service launched lives in its own session; its port argument is this run's.
  atStop(() => run('pkill', ['-TERM', '-f', '--', `--hide=1 ${portArgument}`]));
  await waitFor(() => fs.existsSync(console) && fs.readFileSync(console, 'utf8').includes('===joinResult==='), 60000,
    `the agent did not come online (see ${console})`);
  return { console, log: path.join(env.XDG_STATE_HOME, 'zarvodesk', 'zarvodesk.log'), pid: service.pid };
}
