// A private system bus with the tests' logind stand-in on it, naming the demo's login seat0's active
// session: where the agent's service looks for the desktop on a machine without a graphical login.
import fs from 'node:fs';
import path from 'node:path';
import { start, waitFor } from './children.mjs';

async function startBus(root, dir) {
  const socket = path.join(dir, 'system_bus_socket');
  const config = path.join(dir, 'system-bus.conf');
  const policy = fs.readFileSync(path.join(root, 'tests/support/private_system_bus.conf'), 'utf8');
  fs.writeFileSync(config, policy.replace('SOCKET_PATH', socket), { mode: 0o600 });
  const bus = start('dbus-daemon', 'dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1']);
  let printed = '';
  bus.stdout.on('data', (chunk) => { printed += chunk; });
  bus.stderr.resume();
  return waitFor(() => printed.includes('\n') && printed.trim(), 10000, 'the private system bus did not start');
}

/** Starts both; resolves with the bus address once `session` is seat0's active session. */
export async function startLogind(root, dir, session) {
  const address = await startBus(root, dir);
  const standIn = start('logind stand-in', '/usr/bin/python3', [path.join(root, 'tests/support/logind_stand_in.py')],
    { env: { ...process.env, DBUS_SYSTEM_BUS_ADDRESS: address }, stdin: 'pipe' });
  const answers = [];
  let pending = '';
  standIn.stdout.on('data', (chunk) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop();
    answers.push(...lines.map((line) => JSON.parse(line)));
  });
  standIn.stderr.pipe(fs.createWriteStream(path.join(dir, 'logind-stand-in.log'), { flags: 'a', mode: 0o600 }));
  const next = () => waitFor(() => answers.shift(), 10000, 'the logind stand-in did not answer');
  if (!(await next()).ready) throw new Error('the logind stand-in did not start');
  for (const command of [{ op: 'add', session }, { op: 'activate', id: session.id }]) {
    standIn.stdin.write(`${JSON.stringify(command)}\n`);
    const answer = await next();
    if (!answer.ok) throw new Error(`the logind stand-in refused ${command.op}: ${answer.error}`);
  }
  return address;
}
