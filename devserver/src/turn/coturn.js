// coturn on the bind address with one long-term-credential user. The user's key (not the password)
// goes into a 0600 configuration file; coturn is tied to this process with a parent-death signal
// so it cannot outlive it, and is stopped with it.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { freePort, waitForTcp } from '../util/ports.js';

const STOP_GRACE_MS = 3000;
const START_TIMEOUT_MS = 10_000;

function configuration({ dir, host, port, realm, username, password }) {
  const key = createHash('md5').update(`${username}:${realm}:${password}`).digest('hex');
  const wildcard = host === '0.0.0.0' || host === '::';
  return [
    ...(wildcard ? [] : [`listening-ip=${host}`, `relay-ip=${host}`]),
    `listening-port=${port}`,
    `realm=${realm}`,
    'lt-cred-mech',
    'fingerprint',
    `user=${username}:0x${key}`,
    `userdb=${path.join(dir, 'turndb')}`,
    `pidfile=${path.join(dir, 'turnserver.pid')}`,
    'no-cli',
    'no-tls',
    'no-dtls',
    'no-multicast-peers',
    'allow-loopback-peers',
    'log-file=stdout',
    'simple-log',
    '',
  ].join('\n');
}

/** Where to check that coturn listens: a wildcard bind is reached over loopback. */
function probeAddress(host) {
  if (host === '0.0.0.0') return '127.0.0.1';
  if (host === '::') return '::1';
  return host;
}

/** @returns {Promise<{port: number, stop: () => Promise<void>, killNow: () => void}>} */
export async function startCoturn({ dataDir, host, port, realm, username, password, logger }) {
  const dir = path.join(dataDir, 'turn');
  await fs.mkdir(dir, { recursive: true, mode: 0o700 });
  const chosenPort = port === 0 ? await freePort(host) : port;
  const configFile = path.join(dir, 'turnserver.conf');
  await fs.writeFile(configFile, configuration({ dir, host, port: chosenPort, realm, username, password }), {
    mode: 0o600,
  });
  await fs.chmod(configFile, 0o600);

  const child = spawn('setpriv', ['--pdeathsig', 'KILL', '--', 'turnserver', '-c', configFile], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const exited = new Promise((resolve) => {
    child.once('exit', (code, signal) => resolve({ code, signal }));
    child.once('error', (error) => resolve({ error }));
  });
  const lastLines = [];
  for (const stream of [child.stdout, child.stderr]) {
    readline.createInterface({ input: stream }).on('line', (line) => {
      lastLines.push(line);
      if (lastLines.length > 20) lastLines.shift();
      logger.info(`coturn: ${line}`);
    });
  }
  let running = true;
  const earlyExit = exited.then(({ code, signal, error }) => {
    running = false;
    logger.info(`coturn exited (${error?.message ?? signal ?? code})`);
    throw new Error(
      error ? `cannot start coturn: ${error.message}` : `coturn exited during start:\n${lastLines.join('\n')}`,
    );
  });

  const killNow = () => {
    if (running) child.kill('SIGKILL');
  };
  const stop = async () => {
    if (!running) return;
    child.kill('SIGTERM');
    const timer = setTimeout(killNow, STOP_GRACE_MS);
    await exited;
    clearTimeout(timer);
  };

  try {
    await Promise.race([waitForTcp(probeAddress(host), chosenPort, START_TIMEOUT_MS, () => !running), earlyExit]);
  } catch (error) {
    await stop();
    throw error;
  }
  earlyExit.catch(() => {}); // a later exit is only logged
  logger.info(`coturn listening on ${host}:${chosenPort}, realm ${realm}`);
  return { port: chosenPort, stop, killNow };
}
