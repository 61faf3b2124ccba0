// Every process the run starts, stopped in reverse order at the end; nothing else is touched.
import { spawn } from 'node:child_process';
import fs from 'node:fs';

const started = [];
const stopSteps = [];

/** Runs `step` when everything stops, after the started processes are gone. */
export function atStop(step) {
  stopSteps.push(step);
}

/**
 * Starts a program with its output appended to `logFile` (or piped when logFile is null), as `user`
 * ({uid, gid}) when given. At the end it gets `graceMs` after SIGTERM before SIGKILL.
 */
export function start(name, command, args, { env = process.env, logFile = null, stdin = 'ignore', user = null, graceMs = 2000 } = {}) {
  const out = logFile ? fs.openSync(logFile, 'a', 0o600) : 'pipe';
  const child = spawn(command, args, { env, stdio: [stdin, out, logFile ? out : 'pipe'], detached: true, ...identity(user) });
  if (logFile) fs.closeSync(out);
  child.on('error', (error) => process.stderr.write(`demo: ${name} cannot start: ${error.message}\n`));
  started.push({ name, child, graceMs });
  return child;
}

function identity(user) {
  return user ? { uid: user.uid, gid: user.gid, cwd: user.home } : {};
}

/** Runs a program to its end (as `user` when given); resolves with {code, stdout, stderr}. */
export function run(command, args, { env = process.env, input = null, user = null } = {}) {
  return new Promise((resolve) => {
    const child = spawn(command, args, { env, stdio: ['pipe', 'pipe', 'pipe'], ...identity(user) });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => { stdout += chunk; });
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('error', (error) => resolve({ code: -1, stdout, stderr: error.message }));
    child.on('close', (code) => resolve({ code, stdout, stderr }));
    if (input !== null) child.stdin.end(input);
    else child.stdin.end();
  });
}

const alive = (child) => child.exitCode === null && child.signalCode === null;

/** Stops every started process group (TERM, then KILL after its grace time), newest first. */
export async function stopAll() {
  for (const { child, graceMs } of started.reverse()) {
    if (!alive(child)) continue;
    try { process.kill(-child.pid, 'SIGTERM'); } catch { /* already gone */ }
    const deadline = Date.now() + graceMs;
    while (alive(child) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
    if (alive(child)) { try { process.kill(-child.pid, 'SIGKILL'); } catch { /* already gone */ } }
  }
  started.length = 0;
  for (const step of stopSteps.splice(0)) await step();
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls `condition` (sync or async) until it is truthy; throws `message` after `timeoutMs`. */
export async function waitFor(condition, timeoutMs, message) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(message);
    await sleep(100);
  }
}
