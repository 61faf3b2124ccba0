// Drives the system's headless Chromium for the C++ tests: one JSON request per line on stdin,
// one JSON answer per line on stdout ({id, ok, value} or {id, ok: false, error}).
//   {id, op: "open", url}            -> value: page number
//   {id, op: "eval", page, script}   -> value: the script's (awaited) result; the script is a function body
//   {id, op: "close", page}
// Ends, closing the browser, when stdin closes. Chromium runs with a fresh profile that is removed after.
// An optional JSON argument changes the launch: {"display": ":5", "args": [...]} runs a windowed
// Chromium on that X display with extra switches (a browser that shares that screen).
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const launch = JSON.parse(process.argv[2] ?? '{}');
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvo-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.ZARVO_CHROMIUM ?? '/usr/bin/chromium',
  headless: !launch.display,
  // A windowed browser keeps the window size of its switches.
  viewport: launch.display ? null : undefined,
  env: launch.display ? { ...process.env, DISPLAY: launch.display } : process.env,
  args: [
    // A headless browser is the viewer, another computer: what it plays must not play on the desktop it
    // views, whose sound server the test's environment names (the agent would record it as the desktop's).
    ...(launch.display ? ['--ozone-platform=x11'] : ['--headless', '--disable-audio-output']),
    ...(launch.args ?? []),
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=no-user-gesture-required',
    '--allow-loopback-in-peer-connection',
    '--disable-features=WebRtcHideLocalIpsWithMdns',
  ],
});
const pages = [];
const reply = (answer) => process.stdout.write(`${JSON.stringify(answer)}\n`);

async function handle(request) {
  switch (request.op) {
    case 'open': {
      const page = pages.length === 0 && context.pages().length > 0 ? context.pages()[0] : await context.newPage();
      page.on('console', (message) => process.stderr.write(`[page ${pages.length}] ${message.text()}\n`));
      pages.push(page);
      await page.goto(request.url);
      return pages.length - 1;
    }
    case 'eval':
      return pages[request.page].evaluate(new Function(`return (async () => { ${request.script} })();`));
    case 'close':
      await pages[request.page].close();
      return null;
    default:
      throw new Error(`unknown op ${request.op}`);
  }
}

let queue = Promise.resolve();
readline
  .createInterface({ input: process.stdin })
  .on('line', (line) => {
    queue = queue.then(async () => {
      let request = {};
      try {
        request = JSON.parse(line);
        reply({ id: request.id, ok: true, value: (await handle(request)) ?? null });
      } catch (error) {
        reply({ id: request.id, ok: false, error: String(error?.message ?? error) });
      }
    });
  })
  .on('close', async () => {
    await queue;
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
    process.exit(0);
  });
reply({ ready: true });
