// The X display and the sound server the agent works on: the caller's own when there are any,
// otherwise a private Xvfb with one monitor and room for a virtual display, and a private
// PulseAudio with a null sink playing a tone.
import path from 'node:path';
import { run, start, waitFor } from './children.mjs';

const MONITOR = { width: 1920, height: 1080 };
const SPARE_WIDTH = 1280; // screen area no monitor claims: room for one virtual display

async function displayWorks(display) {
  return display && (await run('xdpyinfo', ['-display', display])).code === 0;
}

async function startXvfb() {
  const xvfb = start('Xvfb', 'Xvfb', ['-displayfd', '1', '-screen', '0', `${MONITOR.width + SPARE_WIDTH}x${MONITOR.height}x24`,
    '-noreset', '-nolisten', 'tcp'], { logFile: null });
  let number = '';
  xvfb.stdout.on('data', (chunk) => { number += chunk; });
  xvfb.stderr.resume();
  await waitFor(() => number.includes('\n'), 10000, 'Xvfb did not start');
  const display = `:${number.trim()}`;
  const geometry = `${MONITOR.width}/${MONITOR.width / 4}x${MONITOR.height}/${MONITOR.height / 4}+0+0`;
  const monitor = await run('xrandr', ['-display', display, '--setmonitor', 'ZARVO-0', geometry, 'screen']);
  if (monitor.code !== 0) throw new Error(`xrandr --setmonitor failed: ${monitor.stderr}`);
  // Something to look at: a coloured desktop.
  await run('xsetroot', ['-display', display, '-solid', '#2b5797']);
  return { display, own: true };
}

/** The display to use: $DISPLAY when it answers (unless headless), otherwise a private Xvfb. */
export async function openDisplay({ headless }) {
  if (!headless && (await displayWorks(process.env.DISPLAY))) return { display: process.env.DISPLAY, own: false };
  return startXvfb();
}

async function soundWorks(env) {
  return (await run('pactl', ['info'], { env })).code === 0;
}

/** The sound server: the caller's when it answers, otherwise a private one with a tone playing. */
export async function openSound(dir, display) {
  if (!display.own && (await soundWorks(process.env))) return { env: {}, own: false };
  const runtime = path.join(dir, 'pulse');
  const socket = path.join(runtime, 'native');
  const env = { ...process.env, PULSE_RUNTIME_PATH: runtime, HOME: runtime };
  start('pulseaudio', 'pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '-L', `module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
    '-L', 'module-null-sink sink_name=zarvo_demo', '-L', 'module-always-sink'], { env, logFile: path.join(dir, 'pulseaudio.log') });
  const server = `unix:${socket}`;
  const withServer = { ...process.env, PULSE_SERVER: server };
  await waitFor(() => soundWorks(withServer), 10000, 'PulseAudio did not start');
  start('tone', 'gst-launch-1.0', ['-q', 'audiotestsrc', 'is-live=true', 'freq=440', 'volume=0.3', '!', 'audioconvert', '!', 'pulsesink'],
    { env: withServer, logFile: path.join(dir, 'tone.log') });
  return { env: { PULSE_SERVER: server }, own: true, log: path.join(dir, 'pulseaudio.log') };
}
