// A graphical login for the demo user on a machine that has none, as a display manager leaves one:
// an Xvfb run by the user, as GDM's rootless Xorg is (one monitor and room for a virtual display), that
// lets in only clients with its cookie, a
// session leader running as the user with DISPLAY and XAUTHORITY, the user's PulseAudio (its socket in
// the user's runtime folder, its cookie in ~/.config/pulse) with a null sink, and a tone playing.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { run, start, waitFor } from './children.mjs';

const MONITOR = { width: 1920, height: 1080 };
const SPARE_WIDTH = 1280; // screen area no monitor claims: room for one virtual display

/** Adds a cookie for `display` to an X authority file; the cookie goes to xauth on stdin, never on a command line. */
async function addCookie(file, display, cookie) {
  const added = await run('xauth', ['-q', '-f', file, 'source', '-'], { input: `add ${display} MIT-MAGIC-COOKIE-1 ${cookie}\n` });
  if (added.code !== 0) throw new Error(`xauth cannot write ${file}: ${added.stderr.trim()}`);
}

async function startXvfb(user, cookie) {
  // The server reads every entry of its file whatever display it names; its number is not known yet.
  // Both are the user's, as a rootless Xorg is.
  const serverFile = path.join(user.runtimeDir, 'xserver.auth');
  await addCookie(serverFile, ':0', cookie);
  fs.chownSync(serverFile, user.uid, user.gid);
  // A server that is not root cannot make the sockets' folder; a booted system has it.
  fs.mkdirSync('/tmp/.X11-unix', { recursive: true });
  fs.chmodSync('/tmp/.X11-unix', 0o1777);
  const xvfb = start('Xvfb', 'Xvfb', ['-displayfd', '1', '-screen', '0', `${MONITOR.width + SPARE_WIDTH}x${MONITOR.height}x24`,
    '-noreset', '-nolisten', 'tcp', '-auth', serverFile], { logFile: null, user });
  let number = '';
  xvfb.stdout.on('data', (chunk) => { number += chunk; });
  xvfb.stderr.resume();
  await waitFor(() => number.includes('\n'), 10000, 'Xvfb did not start');
  return `:${number.trim()}`;
}

async function arrangeScreen(display) {
  const geometry = `${MONITOR.width}/${MONITOR.width / 4}x${MONITOR.height}/${MONITOR.height / 4}+0+0`;
  const monitor = await run('xrandr', ['-display', display, '--setmonitor', 'ZARVO-0', geometry, 'screen']);
  if (monitor.code !== 0) throw new Error(`xrandr --setmonitor failed: ${monitor.stderr}`);
  // Something to look at: a coloured desktop.
  await run('xsetroot', ['-display', display, '-solid', '#2b5797']);
}

async function startSound(user, env, logFile) {
  const socket = path.join(user.runtimeDir, 'pulse', 'native');
  const cookie = path.join(user.home, '.config', 'pulse', 'cookie');
  start('pulseaudio', 'pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '-L', 'module-native-protocol-unix', '-L', 'module-null-sink sink_name=zarvo_demo'], { env, user, logFile });
  await waitFor(() => fs.existsSync(socket) && fs.existsSync(cookie), 10000, `PulseAudio did not start (see ${logFile})`);
  return { PULSE_SERVER: `unix:${socket}`, PULSE_COOKIE: cookie };
}

/**
 * Starts the login; resolves with {display, session} where `session` is what logind would say of it.
 * This process's own X clients (xrandr, the check's windows) get the cookie through XAUTHORITY.
 */
export async function startPrivateDesktop(dir, user) {
  const cookie = crypto.randomBytes(16).toString('hex');
  const display = await startXvfb(user, cookie);
  const userAuthority = path.join(user.runtimeDir, 'Xauthority');
  await addCookie(userAuthority, display, cookie);
  fs.chownSync(userAuthority, user.uid, user.gid);
  process.env.XAUTHORITY = path.join(dir, 'Xauthority');
  await addCookie(process.env.XAUTHORITY, display, cookie);
  await arrangeScreen(display);

  const env = {
    HOME: user.home, USER: user.name, LOGNAME: user.name, PATH: '/usr/local/bin:/usr/bin:/bin',
    XDG_RUNTIME_DIR: user.runtimeDir, DISPLAY: display, XAUTHORITY: userAuthority,
  };
  const leader = start('session leader', 'sleep', ['infinity'], { env, user });
  const sound = await startSound(user, env, path.join(dir, 'pulseaudio.log'));
  start('tone', 'gst-launch-1.0', ['-q', 'audiotestsrc', 'is-live=true', 'freq=440', 'volume=0.3', '!', 'audioconvert', '!', 'pulsesink'],
    { env: { ...process.env, ...sound }, logFile: path.join(dir, 'tone.log') });
  return {
    display,
    session: { id: 'c1', user: user.name, uid: user.uid, display, type: 'x11', class: 'user', remote: false,
      leader: leader.pid, runtimePath: user.runtimeDir },
  };
}
