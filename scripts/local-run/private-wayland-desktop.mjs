// A GNOME Wayland login for the demo user (--wayland), as GDM and the user's systemd leave one: the
// user's session bus in the runtime folder, PipeWire with WirePlumber and its PulseAudio server (a null
// sink, a tone playing), a headless mutter with one monitor and no X, and a session leader, every one
// run as the user.
import fs from 'node:fs';
import path from 'node:path';
import { run, start, waitFor } from './children.mjs';

const SOCKET = 'wayland-0';
export const WAYLAND_MONITOR = { width: 1920, height: 1080, x: 0, y: 0 };

/** The environment of the user's programs on this desktop. */
function userEnvironment(user) {
  return {
    HOME: user.home, USER: user.name, LOGNAME: user.name, PATH: '/usr/local/bin:/usr/bin:/bin',
    XDG_RUNTIME_DIR: user.runtimeDir, DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(user.runtimeDir, 'bus')}`,
    XDG_SESSION_TYPE: 'wayland', XDG_CURRENT_DESKTOP: 'GNOME', WAYLAND_DISPLAY: SOCKET, NO_AT_BRIDGE: '1',
  };
}

async function ownsName(env, user, name) {
  const answer = await run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path',
    '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', name], { env, user });
  return answer.stdout.includes('true');
}

async function startDaemon(dir, user, env, name, command, args, ready, timeoutMs = 10000) {
  const logFile = path.join(dir, `${name}.log`);
  start(name, command, args, { env, user, logFile });
  await waitFor(ready, timeoutMs, `${name} did not start (see ${logFile})`);
}

/** Starts the login; resolves with {display, monitors, env, session} (`session` as logind would say it). */
export async function startPrivateWaylandDesktop(dir, user) {
  const env = userEnvironment(user);
  const inRuntime = (name) => path.join(user.runtimeDir, name);
  await startDaemon(dir, user, env, 'session-bus', 'dbus-daemon',
    ['--session', '--nofork', '--nopidfile', `--address=${env.DBUS_SESSION_BUS_ADDRESS}`], () => fs.existsSync(inRuntime('bus')));
  await startDaemon(dir, user, env, 'pipewire', 'pipewire', [], () => fs.existsSync(inRuntime('pipewire-0')));
  // Without the session manager the compositor's streams never get their first frame.
  await startDaemon(dir, user, env, 'wireplumber', 'wireplumber', [],
    async () => (await run('pw-cli', ['ls', 'Metadata'], { env, user })).stdout.includes('"default"'));
  await startDaemon(dir, user, env, 'pipewire-pulse', 'pipewire-pulse', [], () => fs.existsSync(inRuntime('pulse/native')));
  await run('pactl', ['load-module', 'module-null-sink', 'sink_name=zarvo_demo'], { env, user });
  await startDaemon(dir, user, env, 'mutter', 'mutter',
    ['--wayland', '--headless', '--no-x11', `--wayland-display=${SOCKET}`, '--virtual-monitor',
      `${WAYLAND_MONITOR.width}x${WAYLAND_MONITOR.height}`],
    async () => fs.existsSync(inRuntime(SOCKET)) && await ownsName(env, user, 'org.gnome.Mutter.RemoteDesktop') &&
      await ownsName(env, user, 'org.gnome.Mutter.ScreenCast') && await ownsName(env, user, 'org.gnome.Mutter.DisplayConfig'),
    20000);
  const leader = start('session leader', 'sleep', ['infinity'], { env, user });
  start('tone', 'gst-launch-1.0', ['-q', 'audiotestsrc', 'is-live=true', 'freq=440', 'volume=0.3', '!', 'audioconvert', '!', 'pulsesink'],
    { env, user, logFile: path.join(dir, 'tone.log') });
  return {
    display: SOCKET,
    monitors: [WAYLAND_MONITOR],
    env,
    session: { id: 'c1', user: user.name, uid: user.uid, display: '', type: 'wayland', class: 'user', remote: false,
      leader: leader.pid, runtimePath: user.runtimeDir },
  };
}
