// The desktop the agent serves. On a machine with a graphical login (logind names an active X11 session
// on seat0 whose display answers, or a Wayland one) that login, which the agent finds through logind
// itself; otherwise, and with --headless, a throw-away user's login on a private Xvfb (with --wayland a
// headless GNOME compositor), announced by a logind stand-in on a private system bus.
import fs from 'node:fs';
import path from 'node:path';
import { atStop, run } from './children.mjs';
import { createDemoUser } from './demo-user.mjs';
import { startLogind } from './logind.mjs';
import { startPrivateDesktop } from './private-desktop.mjs';
import { startPrivateWaylandDesktop } from './private-wayland-desktop.mjs';

async function loginctl(args) {
  const result = await run('loginctl', args);
  return result.code === 0 ? result.stdout.trim() : '';
}

function properties(text) {
  return Object.fromEntries(text.split('\n').map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
}

async function account(name) {
  const entry = (await run('getent', ['passwd', name])).stdout.trim().split(':');
  return { name, uid: Number(entry[2]), gid: Number(entry[3]), home: entry[5] };
}

async function activeLogin() {
  const id = await loginctl(['show-seat', 'seat0', '--property=ActiveSession', '--value']);
  if (!id) return null;
  const session = properties(await loginctl(['show-session', id, '--property=Name,Type,Display']));
  if (session.Type === 'wayland') return { display: '', wayland: true, user: await account(session.Name), systemBus: null, own: false };
  if (session.Type !== 'x11' || !session.Display) return null;
  if ((await run('xdpyinfo', ['-display', session.Display])).code !== 0) return null;
  return { display: session.Display, user: await account(session.Name), systemBus: null, own: false };
}

// The device account goes into the user's own preferences for the run; theirs come back at the end.
function setPreferencesAside(user) {
  const folder = path.join(user.home, '.config', 'zarvodesk');
  const aside = `${folder}.before-demo`;
  if (fs.existsSync(folder) && !fs.existsSync(aside)) fs.renameSync(folder, aside);
  atStop(() => {
    fs.rmSync(folder, { recursive: true, force: true });
    if (fs.existsSync(aside)) fs.renameSync(aside, folder);
  });
}

/**
 * Resolves with {display, wayland, user: {name, uid, gid, home}, systemBus (the stand-in's bus, or null), own}
 * and, for a private Wayland login, its `monitors` and the user's `env`.
 */
export async function openDesktop({ root, dir, headless, wayland }) {
  const login = headless || wayland ? null : await activeLogin();
  if (login) {
    setPreferencesAside(login.user);
    return login;
  }
  const user = await createDemoUser();
  atStop(() => user.remove());
  const desktop = wayland ? await startPrivateWaylandDesktop(dir, user) : await startPrivateDesktop(dir, user);
  return { ...desktop, wayland, user, systemBus: await startLogind(root, dir, desktop.session), own: true };
}
