// The body of scripts/demo: the whole system on this machine (see the README). With --check it
// then drives a headless Chromium viewer through a session and prints a pass/fail table.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { serviceEnvironment, startAgent, storeAccount, writeDeployment } from './agent.mjs';
import { runCheck } from './check.mjs';
import { stopAll } from './children.mjs';
import { openDesktop } from './desktop.mjs';
import { createAccount, randomCode, startLocalService } from './services.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { values: options } = parseArgs({
  options: {
    check: { type: 'boolean', default: false },
    headless: { type: 'boolean', default: false },
    wayland: { type: 'boolean', default: false },
    agent: { type: 'string' },
    ctl: { type: 'string' },
  },
});
if (!options.agent || !options.ctl) {
  process.stderr.write('usage: main.mjs --agent PATH --ctl PATH [--check] [--headless] [--wayland] (scripts/demo passes them)\n');
  process.exit(2);
}
if (process.getuid() !== 0) {
  process.stderr.write('demo: the agent\'s service runs as root, as systemd starts it (scripts/demo asks sudo)\n');
  process.exit(2);
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvodesk-demo-'));
let stopping = false;
async function stop(code) {
  if (stopping) return;
  stopping = true;
  await stopAll();
  // The logs stay for a look afterwards; the run's secrets and the device's stored pair do not.
  for (const secret of ['deployment.json', 'devserver/secrets.json', 'agent-home/config', 'Xauthority', 'xserver.auth']) {
    fs.rmSync(path.join(dir, secret), { recursive: true, force: true });
  }
  process.exit(code);
}
process.on('SIGINT', () => stop(130));
process.on('SIGTERM', () => stop(143));

const say = (text) => process.stdout.write(`${text}\n`);

try {
  const desktop = await openDesktop({ root, dir, headless: options.headless, wayland: options.wayland });
  const kind = desktop.wayland ? 'a headless GNOME compositor (Wayland)' : 'a private Xvfb';
  say(desktop.own
    ? `display ${desktop.display}: ${kind} with a tone playing, logged in as ${desktop.user.name} (logind stand-in)`
    : `display ${desktop.display || 'wayland'}: ${desktop.user.name}'s login`);
  const service = await startLocalService(root, dir);
  const code = randomCode();
  const password = randomCode();
  await createAccount(service.ready, code, password);
  await storeAccount(options.ctl, desktop.user, service, code, password);
  const env = serviceEnvironment(dir, { deploymentFile: writeDeployment(dir, service), systemBus: desktop.systemBus });
  const logs = await startAgent(options.agent, env, dir);
  const pageUrl = `${service.ready.api}/viewer/?code=${code}&password=${password}`;
  say('');
  say(`viewer page       ${pageUrl}`);
  say(`device code       ${code}`);
  say(`password          ${password}`);
  say(`agent log         ${logs.log}`);
  say(`agent console     ${logs.console}`);
  say(`local service log ${service.logFile}`);
  say('');
  if (options.check) {
    const passed = await runCheck({ root, pageUrl, display: desktop, agentPid: logs.pid, downloadDir: path.join(desktop.user.home, 'Downloads') });
    await stop(passed ? 0 : 1);
  } else {
    say('Open the viewer page in Chromium or Chrome. Ctrl+C stops everything.');
  }
} catch (error) {
  process.stderr.write(`demo: ${error.message}\n(files of this run: ${dir})\n`);
  await stop(1);
}
