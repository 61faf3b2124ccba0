import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createDecipheriv, randomBytes } from 'node:crypto';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { adminPost, apiRequest } from './helpers/http-client.js';
import { turnAllocate } from './helpers/stun.js';

const MAIN = fileURLToPath(new URL('../src/main.js', import.meta.url));
const SIGNING_SECRET = randomBytes(32).toString('base64');
const PAYLOAD_KEY = randomBytes(16).toString('hex');

/**
 * Runs main.js, tied to this process by --exit-with-stdin so it cannot outlive the test; resolves with the parsed ready line, the child, its stderr text so far and its exit. */
async function launch(flags, env = {}) {
  const dataDir = await mkdtemp(path.join(tmpdir(), 'devserver-main-'));
  const child = spawn(process.execPath, [MAIN, '--data-dir', dataDir, '--free-ports', '--exit-with-stdin', ...flags], {
    env: { ...process.env, ZARVO_SIGNING_SECRET: SIGNING_SECRET, ZARVO_PAYLOAD_KEY: PAYLOAD_KEY, ...env },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  const stderr = [];
  child.stderr.on('data', (chunk) => stderr.push(chunk));
  const exit = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const lines = readline.createInterface({ input: child.stdout });
  const firstLine = new Promise((resolve) => lines.once('line', resolve));
  const outcome = await Promise.race([firstLine, exit]);
  const cleanup = () => rm(dataDir, { recursive: true, force: true });
  if (typeof outcome !== 'string') {
    await cleanup();
    return { exit: outcome, stderr: Buffer.concat(stderr).toString() };
  }
  return { ready: JSON.parse(outcome), child, exit, dataDir, stderr: () => Buffer.concat(stderr).toString(), cleanup };
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

test('main prints the ready line, hands out TURN credentials that coturn accepts, and stops coturn with it', async () => {
  const run = await launch(['--turn']);
  try {
    const { ready } = run;
    assert.deepEqual(Object.keys(ready), [
      'ready',
      'pid',
      'api',
      'signalling',
      'signallingPath',
      'admin',
      'storage',
      'cdnHost',
      'caFile',
      'udp',
      'turn',
      'ports',
      'dataDir',
      'secretsFile',
      'secretSources',
    ]);
    assert.equal(ready.api, `http://127.0.0.1:${ready.ports.api}`);
    assert.equal(ready.signalling, `ws://127.0.0.1:${ready.ports.api}`);
    assert.deepEqual(
      [ready.signallingPath, ready.cdnHost, ready.turn.running],
      ['/rtc', `127.0.0.1:${ready.ports.storage}`, true],
    );
    assert.deepEqual(ready.secretSources, { signing: 'environment', payload: 'environment' });
    assert.ok(!Object.values(ready.ports).includes(0));

    const server = { info: ready, secrets: { signingSecret: SIGNING_SECRET } };
    assert.equal(
      (await adminPost(server, '/admin/accounts', { uuid: 'MAIN0001', password: 'mainpw01' })).body.code,
      200,
    );
    const { body } = await apiRequest(server, 'POST', '/desk_config/rtc_config', {
      body: { uuid: 'MAIN0001', password: 'mainpw01' },
    });
    const decipher = createDecipheriv('aes-256-cbc', Buffer.from(PAYLOAD_KEY), Buffer.from(body.data.iv));
    const { turnserver } = JSON.parse(
      Buffer.concat([decipher.update(body.data.encryptData, 'base64'), decipher.final()]).toString(),
    );
    assert.equal(turnserver.urls, `turn:127.0.0.1:${ready.ports.turn}`);

    const relay = { host: '127.0.0.1', port: ready.ports.turn, username: turnserver.username };
    assert.deepEqual(await turnAllocate({ ...relay, password: turnserver.credential }), {
      ok: true,
      errorCode: undefined,
      realm: 'zarvodesk.local',
    });
    assert.equal((await turnAllocate({ ...relay, password: `${turnserver.credential}x` })).errorCode, 401);

    const coturnPid = Number(await readFile(path.join(run.dataDir, 'turn', 'turnserver.pid'), 'utf8'));
    assert.ok(alive(coturnPid));
    run.child.kill('SIGTERM');
    assert.deepEqual(await run.exit, { code: 0, signal: null });
    assert.ok(!alive(coturnPid), 'coturn stopped with the service');

    const log = run.stderr();
    assert.match(log, /POST \/desk_config\/rtc_config -> HTTP 200/);
    for (const secret of [SIGNING_SECRET, PAYLOAD_KEY, turnserver.credential, 'mainpw01'])
      assert.ok(!log.includes(secret), 'a secret reached the log');
  } finally {
    run.child.kill('SIGKILL');
    await run.cleanup();
  }
});

test('with --exit-with-stdin the service stops when its standard input closes', async () => {
  const run = await launch(['--quiet']);
  try {
    assert.equal(run.ready.turn.running, false);
    run.child.stdin.end();
    assert.deepEqual(await run.exit, { code: 0, signal: null });
    assert.match(run.stderr(), /stopping \(stdin closed\)/);
  } finally {
    run.child.kill('SIGKILL');
    await run.cleanup();
  }
});

test('bad configuration ends the start with a clear message', async () => {
  const cases = [
    [['--api-port', 'http'], {}, 2, /--api-port: not a port number/],
    [['--frobnicate'], {}, 2, /Unknown option '--frobnicate'/],
    [[], { ZARVO_SIGNING_SECRET: 'short' }, 2, /signing secret must be 44 characters/],
    [[], { ZARVO_PAYLOAD_KEY: 'é'.repeat(32) }, 2, /payload key must be 32 printable ASCII/],
  ];
  for (const [flags, env, code, message] of cases) {
    const run = await launch(flags, env);
    if (run.child) {
      run.child.kill('SIGKILL');
      await run.cleanup();
      assert.fail(`started despite ${flags.join(' ') || JSON.stringify(env)}`);
    }
    assert.equal(run.exit.code, code);
    assert.match(run.stderr, message);
    assert.ok(!run.stderr.includes(SIGNING_SECRET));
  }
});
