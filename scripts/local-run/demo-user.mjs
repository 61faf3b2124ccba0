// The demo's desktop user on a machine without a graphical login of its own: a throw-away system
// account with a private home and runtime folder, removed at the end. An account that a run which
// was killed left behind is removed by the next run.
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { run, waitFor } from './children.mjs';

const PREFIX = 'zarvodemo';
// The account's comment names the run that owns it.
const owner = (pid) => `zarvodesk demo run ${pid}`;

function accounts() {
  return fs.readFileSync('/etc/passwd', 'utf8').split('\n').map((line) => line.split(':'))
    .filter((fields) => fields.length >= 7 && fields[0].startsWith(PREFIX))
    .map(([name, , uid, gid, comment, home]) => ({ name, uid: Number(uid), gid: Number(gid), comment, home }));
}

function runAlive(comment) {
  const pid = Number(comment.replace(owner(''), ''));
  try {
    return Number.isInteger(pid) && pid > 0 && fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('main.mjs');
  } catch {
    return false;
  }
}

/** The pids of the live processes running as `uid`. */
function processesOf(uid) {
  const pids = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = fs.readFileSync(`/proc/${entry}/status`, 'utf8');
      const ids = status.match(/^Uid:\s+(.*)$/m)[1].split(/\s+/).map(Number);
      if (ids.includes(uid) && !/^State:\s+Z/m.test(status)) pids.push(Number(entry));
    } catch { /* gone meanwhile */ }
  }
  return pids;
}

async function remove(account) {
  for (const pid of processesOf(account.uid)) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* gone meanwhile */ }
  }
  await waitFor(() => processesOf(account.uid).length === 0, 5000, `processes of ${account.name} do not end`);
  await run('userdel', ['--force', account.name]);
  const base = path.dirname(account.home);
  if (path.basename(base).startsWith('zarvodesk-demo-user-')) fs.rmSync(base, { recursive: true, force: true });
}

/** Creates the account; resolves with {name, uid, gid, home, runtimeDir, remove()}. */
export async function createDemoUser() {
  for (const stale of accounts().filter((account) => !runAlive(account.comment))) await remove(stale);
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvodesk-demo-user-'));
  // The user reaches its folders through the base, which it cannot list.
  fs.chmodSync(base, 0o711);
  const name = `${PREFIX}${crypto.randomBytes(3).toString('hex')}`;
  const home = path.join(base, 'home');
  const made = await run('useradd', ['--system', '--user-group', '--no-create-home', '--home-dir', home,
    '--shell', '/usr/sbin/nologin', '--comment', owner(process.pid), name]);
  if (made.code !== 0) throw new Error(`useradd failed: ${made.stderr.trim()}`);
  const account = accounts().find((entry) => entry.name === name);
  const runtimeDir = path.join(base, 'runtime');
  for (const folder of [home, runtimeDir]) {
    fs.mkdirSync(folder, { mode: 0o700 });
    fs.chownSync(folder, account.uid, account.gid);
  }
  return { ...account, runtimeDir, remove: () => remove(account) };
}
