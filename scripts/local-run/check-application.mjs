// The application the check's viewer works in, on the agent's desktop: it reports the clicks, keys and
// pastes it receives. On X a visible Chromium window (which can also change colour, for the
// glass-to-glass latency); on a Wayland login the tests' GTK window, run as the desktop's user.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { run, waitFor } from './children.mjs';

const TARGET_PAGE = `data:text/html,<title>zarvodesk check</title>
<body style="margin:0;background:%23000">
<textarea id="text" style="position:absolute;left:25%;top:25%;width:50%;height:50%;font-size:32px"></textarea>
<script>
window.events = [];
for (const type of ['mousedown', 'mouseup']) document.addEventListener(type, (e) => events.push({ type, x: e.screenX, y: e.screenY }));
</script></body>`;
export const CHROMIUM = process.env.ZARVO_CHROMIUM ?? '/usr/bin/chromium';

export function chromium(root) {
  const require = createRequire(path.join(root, 'tests/e2e/browser/package.json'));
  return require('playwright-core').chromium;
}

async function xMonitors(display) {
  const listed = await run('xrandr', ['-display', display, '--listmonitors']);
  return listed.stdout.split('\n').map((line) => line.match(/^\s*\d+: \S+ (\d+)\/\d+x(\d+)\/\d+\+(\d+)\+(\d+)/))
    .filter(Boolean).map(([, width, height, x, y]) => ({ width: +width, height: +height, x: +x, y: +y }));
}

/** A kiosk Chromium window on the first monitor of an X display. */
async function openChromiumApplication(root, desktop) {
  const screens = await xMonitors(desktop.display);
  const first = screens[0];
  const browser = await chromium(root).launch({
    executablePath: CHROMIUM, headless: false, env: { ...process.env, DISPLAY: desktop.display },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', `--window-position=${first.x},${first.y}`,
      `--window-size=${first.width},${first.height}`, '--kiosk'],
  });
  const page = await browser.newPage();
  await page.goto(TARGET_PAGE);
  // A bare X server has no window manager to give the clicked window the keyboard.
  await run('xdotool', ['search', '--sync', '--name', 'zarvodesk check', 'windowfocus', '--sync'],
    { env: { ...process.env, DISPLAY: desktop.display } });
  return {
    screens,
    lastClick: () => page.evaluate(() => window.events.find((e) => e.type === 'mouseup')),
    focusText: () => page.evaluate(() => document.getElementById('text').focus()),
    text: () => page.evaluate(() => document.getElementById('text').value),
    // The paste's Ctrl+V brings the clipboard's text into the text field.
    readClipboard: async () => {},
    page,
    close: () => browser.close(),
  };
}

/** The tests' GTK window, full screen on the Wayland login's monitor, its events read from its output. */
async function openWaylandApplication(root, desktop) {
  const script = path.join(desktop.user.home, 'wayland_test_window.py');
  fs.copyFileSync(path.join(root, 'tests/support/wayland_test_window.py'), script);
  fs.chownSync(script, desktop.user.uid, desktop.user.gid);
  const window = spawn('/usr/bin/python3', [script], {
    env: { ...desktop.env, GDK_BACKEND: 'wayland' }, uid: desktop.user.uid, gid: desktop.user.gid, cwd: desktop.user.home,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const lines = [];
  let partial = '';
  window.stdout.on('data', (chunk) => {
    const parts = (partial + chunk).split('\n');
    partial = parts.pop();
    lines.push(...parts);
  });
  await waitFor(() => lines.includes('READY'), 10000, 'the Wayland test window did not show');
  const typed = () => lines.map((line) => line.match(/^KEY press \d+ (\S)$/)).filter(Boolean).map((match) => match[1]).join('');
  return {
    screens: desktop.monitors,
    lastClick: () => {
      const release = lines.map((line) => line.match(/^BUTTON release 1 ([\d.]+) ([\d.]+)$/)).filter(Boolean).at(-1);
      return release ? { x: Math.round(+release[1]), y: Math.round(+release[2]) } : null;
    },
    focusText: async () => {},
    // What was typed, then the clipboard's text, which the window prints on F5.
    text: () => typed() + lines.filter((line) => line.startsWith('CLIPBOARD ')).map((line) => line.split(' ').slice(2).join(' ')).join(''),
    readClipboard: (inViewer) => inViewer(() => window.zarvo.typeKeys([window.zarvo.keyCodes.get('F5')])),
    page: null,
    close: async () => { window.kill(); },
  };
}

/**
 * Resolves with {screens, lastClick(), focusText(), text(), readClipboard(inViewer) (once the paste is
 * done, what makes it show in text()), page (X only, for the latency), close()}.
 */
export function openApplication(root, desktop) {
  return desktop.wayland ? openWaylandApplication(root, desktop) : openChromiumApplication(root, desktop);
}
