// Drives a headless Chromium viewer through one whole session with the running agent and prints a
// pass/fail table. An application on the agent's desktop (check-application.mjs) reports the clicks,
// keys and pastes it receives; on X it also changes colour on demand (for the glass-to-glass latency).
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { CHROMIUM, chromium, openApplication } from './check-application.mjs';
import { sleep, waitFor } from './children.mjs';

/** Runs the steps; each is {name, run: async () => detail text}; a throw fails the step. */
async function runSteps(steps) {
  const rows = [];
  let failed = false;
  for (const step of steps) {
    const started = Date.now();
    try {
      if (failed && step.needsPrevious) throw new Error('skipped: an earlier step failed');
      rows.push({ step: step.name, result: 'pass', detail: (await step.run()) ?? '', ms: Date.now() - started });
    } catch (error) {
      failed = true;
      rows.push({ step: step.name, result: 'FAIL', detail: error.message.split('\n')[0], ms: Date.now() - started });
    }
  }
  return rows;
}

function printTable(rows) {
  const width = Math.max(...rows.map((row) => row.step.length));
  for (const row of rows) process.stdout.write(`${row.result.padEnd(4)}  ${row.step.padEnd(width)}  ${row.detail}\n`);
}

// The service process's resident memory in MiB, or NaN once it is gone.
function residentMiB(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Math.round(Number(status.match(/VmRSS:\s+(\d+)/)[1]) / 1024);
  } catch {
    return NaN;
  }
}

export async function runCheck({ root, pageUrl, display, agentPid, downloadDir }) {
  const idleMiB = residentMiB(agentPid);
  const browser = await chromium(root).launch({
    executablePath: CHROMIUM, headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required', '--allow-loopback-in-peer-connection',
      '--disable-features=WebRtcHideLocalIpsWithMdns'],
  });
  const app = await openApplication(root, display);
  const { screens } = app;
  const first = screens[0];
  const viewer = await browser.newPage();
  const inViewer = (script, arg) => viewer.evaluate(script, arg);
  const wait = (script, ms, what, arg) => waitFor(() => inViewer(script, arg), ms, what);
  const fileName = `zarvodesk-check-${crypto.randomBytes(4).toString('hex')}.txt`;
  const fileBytes = crypto.randomBytes(48 * 1024).toString('base64');
  let latencies = [];
  try {
    const rows = await runSteps([
      { name: 'connect', run: async () => {
        await viewer.goto(`${pageUrl}&autoconnect=1&screens=${screens.map((_, i) => i).join(',')}`);
        await wait(() => window.zarvo.dataChannelOk, 40000, 'no dataChannelOk from the agent');
        return 'data channel open';
      } },
      { name: 'see every screen', needsPrevious: true, run: async () => {
        await wait((count) => Object.values(window.zarvo.screens).filter((s) => s.frames > 5).length === count,
          30000, `fewer than ${screens.length} screens decoded`, screens.length);
        const sizes = await inViewer(() => Object.values(window.zarvo.screens).map((s) => `${s.width}x${s.height}`).join(' '));
        return `${screens.length} screen(s): ${sizes}`;
      } },
      { name: 'hear audio frames', needsPrevious: true, run: async () => {
        await wait(async () => (await window.zarvo.stats())?.audio?.packetsReceived > 50, 20000, 'no audio packets');
        const audio = await inViewer(async () => (await window.zarvo.stats()).audio);
        return `${audio.packetsReceived} packets, level ${audio.audioLevel?.toFixed(3)}`;
      } },
      { name: 'move and click', needsPrevious: true, run: async () => {
        await wait(() => Array.isArray(window.zarvo.screenInfo), 10000, 'no screen list from the agent');
        const screenid = await inViewer(() => window.zarvo.screenInfo[0].screenid);
        await inViewer((id) => window.zarvo.moveTo(id, 0.5, 0.5) && window.zarvo.click(), screenid);
        const click = await waitFor(() => app.lastClick(), 10000, 'the application saw no click');
        const expected = { x: first.x + first.width / 2, y: first.y + first.height / 2 };
        if (Math.abs(click.x - expected.x) > 3 || Math.abs(click.y - expected.y) > 3) {
          throw new Error(`clicked at ${click.x},${click.y}, expected ${expected.x},${expected.y}`);
        }
        return `clicked at ${click.x},${click.y}`;
      } },
      { name: 'type', needsPrevious: true, run: async () => {
        await app.focusText();
        await inViewer(() => window.zarvo.typeKeys(['KeyZ', 'KeyA', 'KeyR', 'KeyV', 'KeyO'].map((key) => window.zarvo.keyCodes.get(key))));
        await waitFor(async () => (await app.text()).includes('zarvo'), 10000, 'the typed text did not arrive')
          .catch(async (error) => { throw new Error(`${error.message}: "${await app.text()}"`); });
        return 'typed "zarvo"';
      } },
      { name: 'paste', needsPrevious: true, run: async () => {
        await inViewer(() => window.zarvo.paste(' pasted ✓'));
        await waitFor(async () => {
          await app.readClipboard(inViewer);
          return (await app.text()).includes('pasted ✓');
        }, 10000, 'the pasted text did not arrive');
        return 'pasted " pasted ✓"';
      } },
      { name: 'send a file', needsPrevious: true, run: async () => {
        await inViewer(([name, text]) => window.zarvo.sendFile(name, text), [fileName, fileBytes]);
        const file = path.join(downloadDir, fileName);
        await waitFor(() => fs.existsSync(file) && fs.readFileSync(file, 'utf8') === fileBytes, 15000, `${file} did not arrive whole`);
        fs.rmSync(file);
        return `${fileBytes.length} bytes in ${downloadDir}`;
      } },
      { name: 'glass-to-glass latency', needsPrevious: true, run: async () => {
        if (!app.page) return 'measured on X only (the Wayland window has two colours)';
        latencies = await measureLatency(app.page, inViewer);
        const sorted = [...latencies].sort((a, b) => a - b);
        return `median ${sorted[Math.floor(sorted.length / 2)]} ms over ${sorted.length} colour changes (min ${sorted[0]}, max ${sorted.at(-1)})`;
      } },
      { name: 'disconnect', run: async () => {
        await inViewer(() => window.zarvo.leave());
        await sleep(2000);
        return `left the session; agent memory ${idleMiB} MiB before it, ${residentMiB(agentPid)} MiB after`;
      } },
    ]);
    printTable(rows);
    return rows.every((row) => row.result === 'pass');
  } finally {
    await app.close();
    await browser.close();
  }
}

// Changes the application's background and waits for the viewer to show it; the difference of the
// two wall-clock times (same machine) is one measurement.
async function measureLatency(app, inViewer) {
  const colours = ['#ff0000', '#00ff00', '#0000ff', '#ffffff', '#ff00ff', '#00ffff', '#ffff00', '#000000'];
  await app.evaluate(() => { document.getElementById('text').style.display = 'none'; });
  const results = [];
  await inViewer(() => window.zarvo.sampleColours(true));
  for (const colour of colours) {
    const seen = await inViewer(() => window.zarvo.colourChanges.length);
    const changedAt = await app.evaluate((value) => {
      document.body.style.background = value;
      return new Promise((resolve) => requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now())));
    }, colour);
    const want = parseInt(colour.slice(1), 16);
    const shown = await waitFor(() => inViewer(([from, rgb]) => window.zarvo.colourChanges.slice(from).find((change) => {
      const got = parseInt(change.colour, 16);
      const channel = (value, shift) => (value >> shift) & 0xff;
      return [16, 8, 0].every((shift) => Math.abs(channel(got, shift) - channel(rgb, shift)) < 60);
    }), [seen, want]), 10000, `the viewer never showed ${colour}`);
    results.push(Math.round(shown.shownAt - changedAt));
    await sleep(300);
  }
  await inViewer(() => window.zarvo.sampleColours(false));
  return results;
}
