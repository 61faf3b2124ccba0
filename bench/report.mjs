// Collects the benchmarks' figures (one JSON file per section, written by the bench programs) into
// report.json and report.md, with what was measured on and how far each target of the agent is.
// Usage: node bench/report.mjs FIGURES_DIR BUILD_DIR REPORT_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [figuresDir, buildDir, reportDir] = process.argv.slice(2);
if (!reportDir) {
  console.error('usage: node bench/report.mjs FIGURES_DIR BUILD_DIR REPORT_DIR');
  process.exit(2);
}

const sections = {};
for (const file of fs
  .readdirSync(figuresDir)
  .filter((name) => name.endsWith('.json'))
  .sort())
  sections[path.basename(file, '.json')] = JSON.parse(fs.readFileSync(path.join(figuresDir, file), 'utf8'));

// A command's first line of output, or null when it cannot run.
function firstLine(command, args) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] })
      .split('\n')[0]
      .trim();
  } catch {
    return null;
  }
}

function cacheValue(name) {
  const cache = fs.readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8');
  return cache.match(new RegExp(`^${name}:[A-Z]+=(.*)$`, 'm'))?.[1] ?? '';
}

const repository = path.dirname(path.dirname(new URL(import.meta.url).pathname));
const machine = {
  date: new Date().toISOString().slice(0, 16).replace('T', ' ') + ' UTC',
  commit: firstLine('git', ['-C', repository, 'describe', '--always', '--dirty']),
  build: `${cacheValue('CMAKE_BUILD_TYPE') || 'default'}${/^(ON|TRUE|1)$/i.test(cacheValue('ZARVO_SANITIZE')) ? ', ASan/UBSan' : ''}`,
  cpu: `${os.cpus()[0]?.model ?? '?'} × ${os.cpus().length}`,
  // Versions only: `--version` prints and exits, it starts no server (the benchmarks run those as the
  // desktop's user).
  chromium: firstLine('chromium', ['--version']),
  x11vnc: firstLine('x11vnc', ['-version']),
  mutter: firstLine('mutter', ['--version']),
};

const cell = (value, unit = '') => (value === null || value === undefined ? '–' : `${value}${unit}`);
const table = (head, rows) =>
  [
    `| ${head.join(' | ')} |`,
    `|${head.map(() => '---').join('|')}|`,
    ...rows.map((row) => `| ${row.join(' | ')} |`),
  ].join('\n');

// How far a figure is from its target: met, or the factor still to gain.
function verdict(value, limit) {
  if (typeof value !== 'number') return 'not measured';
  return value <= limit ? 'met' : `missed (${Math.round((value / limit) * 10) / 10} × the target)`;
}

const media = sections.media_latency;
const SETUPS = { agent: 'this agent', chromium: 'Chromium sharing the screen', x11vnc: 'x11vnc + noVNC' };
const STAGES = {
  drawn: 'Wayland: change asked → drawn by the window (GTK)',
  composited: 'Wayland: drawn → into the encoder (compositor, screen cast, PipeWire, I420)',
  changeSeen: 'X change → seen (damage)',
  grabbed: 'seen → grabbed (frame pacing, XShm grab)',
  converted: 'grabbed → converted (I420)',
  queued: 'converted → into the encoder',
  encoded: 'encode',
  sent: 'encoded → last packet to webrtcbin',
  network: 'last packet to webrtcbin → received (webrtcbin, loopback, browser)',
  toReceived: 'X change → received (capture, encode, network)',
  jitterBuffer: 'received → handed to the display, less decode (jitter buffer)',
  decode: 'decode',
};
const LOADS = ['still', 'typing', 'motion'];
const SENDER_LOADS = ['still', 'stillSilent', 'typing', 'motion'];
const setupsOf = (setups) => Object.entries(setups).filter(([name]) => SETUPS[name]);
const wayland = sections.wayland_media;
const LOGINS = { x11: 'X11 login', wayland: 'GNOME Wayland login' };
const loginsOf = (logins) => Object.entries(logins).filter(([name]) => LOGINS[name]);
const PARTS = { agent: 'the agent', displayServer: 'display server', pipewire: 'PipeWire' };

// Per stage, p50 / p95 of each setup (named by `names`) whose changes could be joined; null when none could.
function stagesTable(setups, names) {
  const joined = setups.filter(([, figures]) => figures.stagesMs?.joined > 0);
  if (!joined.length) return null;
  const stagesOf = (figures) => Object.fromEntries(figures.stagesMs.stages.map((stage) => [stage.stage, stage]));
  const byName = joined.map(([name, figures]) => [name, stagesOf(figures)]);
  const stageRows = Object.entries(STAGES)
    .filter(([key]) => byName.some(([, stages]) => stages[key]))
    .map(([key, label]) => [
      label,
      ...byName.map(([, stages]) => (stages[key] ? `${stages[key].p50} / ${stages[key].p95}` : '')),
    ]);
  stageRows.push([
    'changes joined',
    ...joined.map(([, figures]) => `${figures.stagesMs.joined} of ${figures.latencyMs.count}`),
  ]);
  return table(['stage', ...joined.map(([name]) => names[name])], stageRows);
}

// Every setup that did not show every change (or could not show a block), first thing in the report:
// its latency stands on the changes it showed only.
const lines = ['# Benchmark report', ''];
if (media || wayland) {
  const short = [];
  const noteShort = (sizes, setupsOfSize, names) => {
    for (const [size, setups] of Object.entries(sizes ?? {})) {
      for (const [name, figures] of setupsOfSize(setups)) {
        const blocks = figures.failedBlocks ? `, ${figures.failedBlocks} blocks without a picture` : '';
        if (figures.shown < figures.changes || figures.failedBlocks)
          short.push(`${names[name]} at ${size}: shown ${figures.shown} of ${figures.changes}${blocks}`);
      }
    }
  };
  noteShort(media?.sizes, setupsOf, SETUPS);
  noteShort(wayland?.sizes, loginsOf, { x11: 'the agent on X11', wayland: 'the agent on Wayland' });
  lines.push(
    short.length
      ? `**Not every change was shown.** ${short.join('; ')}. A change not shown within 2 s is left out of the ` +
          'latency, which then flatters that setup.'
      : 'Every change was shown by every setup.',
    '',
  );
}
if (media) {
  lines.push('## Glass-to-glass latency', '');
  lines.push(
    `${media.blocks} alternating blocks of ${media.changesPerBlock} colour changes per setup, each in a colour of its ` +
      `own, ${media.frameRate} frames/s; shown: the changes whose colour the page showed within 2 s.`,
    '',
  );
  const rows = [];
  for (const [size, setups] of Object.entries(media.sizes)) {
    for (const [name, figures] of setupsOf(setups)) {
      const latency = figures.latencyMs;
      rows.push([
        size,
        SETUPS[name],
        `${figures.shown} of ${figures.changes}`,
        `${cell(latency.p50)} / ${cell(latency.p95)}`,
        name === 'agent' ? '' : cell(setups.agentOver?.[name]),
      ]);
    }
  }
  lines.push(table(['size', 'setup', 'shown', 'p50 / p95 ms', 'agent p50 ÷ this'], rows), '');

  lines.push('### How each setup was set up', '');
  const firstSize = Object.values(media.sizes)[0];
  for (const [name, figures] of setupsOf(firstSize)) {
    const sent = figures.sending
      ? ` Sent as ${figures.sending.codec} by ${figures.sending.encoder}, content ${figures.sending.contentType}, ` +
        `degradation ${figures.sending.degradationPreference}.`
      : '';
    lines.push(`- ${SETUPS[name]}: ${figures.how}.${sent}`);
  }
  lines.push('');
  const missed = Object.entries(media.sizes).flatMap(([size, setups]) =>
    setupsOf(setups)
      .filter(([, figures]) => figures.missed?.length)
      .map(
        ([name, figures]) =>
          `- ${SETUPS[name]} at ${size}: ${figures.missed.map((m) => `#${m.colour} (block ${m.block})`).join(', ')}`,
      ),
  );
  if (missed.length) lines.push('The changes not shown, by colour:', '', ...missed, '');

  lines.push('### Where the time goes', '');
  lines.push(
    'Per stage, p50 / p95 ms over the changes whose frame could be joined (the agent: its "frame timing" lines ' +
      "with the viewer's times of the same frame, found by its RTP time stamp; Chromium: the viewer's times only). " +
      'Percentiles of the stages do not add up to those of the whole.',
    '',
  );
  for (const [size, setups] of Object.entries(media.sizes)) {
    const stages = stagesTable(setupsOf(setups), SETUPS);
    if (stages) lines.push(`${size}:`, '', stages, '');
  }

  lines.push('## Sender CPU', '');
  lines.push(
    `In % of one core (user + system of the sending processes) over ${media.cpuWindowSeconds} s windows, with 1, 2 ` +
      `or 4 receiving pages: the screen still (the tone playing, and silent: the tone paused); typing (a ${media.typing.width}x${media.typing.height} area ` +
      `changing every ${media.typing.intervalMs} ms); full motion (the whole screen, moving noise at 30 frames/s). ` +
      'Frames/s: what the first page showed in full motion.',
    '',
  );
  const cpuRows = [];
  const costRows = [];
  for (const [size, setups] of Object.entries(media.sizes)) {
    for (const [name, figures] of setupsOf(setups)) {
      for (const [count, cpu] of Object.entries(figures.cpu ?? {}))
        cpuRows.push([size, SETUPS[name], count, ...SENDER_LOADS.map((load) => cell(cpu[load], ' %')), cell(cpu.motionFps)]);
      for (const [count, cost] of Object.entries(figures.extraControllerCost ?? {}))
        costRows.push([size, SETUPS[name], `1 → ${count}`, ...LOADS.map((load) => cell(cost[load], ' %'))]);
    }
  }
  lines.push(
    table(['size', 'setup', 'pages', 'still', 'still, silent', 'typing', 'motion', 'frames/s in motion'], cpuRows),
    '',
    'Each extra receiving page costs (CPU with n − CPU with 1) ÷ (n − 1):',
    '',
    table(['size', 'setup', 'pages', 'still', 'typing', 'motion'], costRows),
    '',
  );
}

if (wayland) {
  lines.push('## GNOME on Wayland beside X11', '');
  lines.push(
    'The same agent serving a GNOME Wayland login and an X11 login, one monitor each, side by side in one run: ' +
      `${wayland.blocks} blocks of ${wayland.changesPerBlock} colour changes per login, taking turns, each change in ` +
      `a colour of its own, ${wayland.frameRate} frames/s, one viewer; shown: the changes whose colour the page ` +
      'showed within 2 s.',
    '',
  );
  const rows = [];
  for (const [size, logins] of Object.entries(wayland.sizes)) {
    const x11 = logins.x11?.latencyMs.p50;
    for (const [name, figures] of loginsOf(logins)) {
      const latency = figures.latencyMs;
      const over = name === 'wayland' && x11 > 0 && latency.p50 ? Math.round((latency.p50 / x11) * 10) / 10 : null;
      rows.push([
        size,
        LOGINS[name],
        `${figures.shown} of ${figures.changes}`,
        `${cell(latency.p50)} / ${cell(latency.p95)}`,
        name === 'wayland' ? cell(over, ' ×') : '',
      ]);
    }
  }
  lines.push(table(['size', 'login', 'shown', 'p50 / p95 ms', 'Wayland p50 ÷ X11'], rows), '');
  for (const [name, figures] of loginsOf(Object.values(wayland.sizes)[0])) lines.push(`- ${LOGINS[name]}: ${figures.how}.`);
  lines.push('');
  lines.push(
    '### Where the time goes on each login',
    '',
    "Per stage, p50 / p95 ms, joined as above. The Wayland capture logs no stage of its own: the window's " +
      'drawing time (it prints when it drew each colour) splits the part before the encoder.',
    '',
  );
  for (const [size, logins] of Object.entries(wayland.sizes)) {
    const stages = stagesTable(loginsOf(logins), LOGINS);
    if (stages) lines.push(`${size}:`, '', stages, '');
  }
  lines.push(
    '### CPU of each part',
    '',
    `In % of one core (user + system) over ${wayland.cpuWindowSeconds} s windows with one viewer: the screen still; ` +
      `typing (a ${wayland.typing.width}x${wayland.typing.height} area changing every ${wayland.typing.intervalMs} ms); ` +
      'full motion (the whole screen, moving noise at 30 frames/s). The agent: its service (and on Wayland the ' +
      "session holder it runs in the login); the display server: Xvfb, or mutter (compositing, the screen cast's " +
      "copy); PipeWire: its daemon (the screen cast's and the sound's graph). Frames/s: what the viewer showed in motion.",
    '',
  );
  const cpuRows = [];
  for (const [size, logins] of Object.entries(wayland.sizes)) {
    for (const [name, figures] of loginsOf(logins)) {
      const cpu = figures.cpu;
      if (!cpu) {
        cpuRows.push([size, LOGINS[name], '–', '–', '–', '–', '–']);
        continue;
      }
      Object.entries(PARTS)
        .filter(([part]) => cpu.still?.[part] !== undefined)
        .forEach(([part, label], index) =>
          cpuRows.push([
            index ? '' : size,
            index ? '' : LOGINS[name],
            label,
            ...LOADS.map((load) => cell(cpu[load]?.[part], ' %')),
            index ? '' : cell(cpu.motionFps),
          ]),
        );
    }
  }
  lines.push(table(['size', 'login', 'part', 'still', 'typing', 'motion', 'frames/s in motion'], cpuRows), '');
}

const input = sections.input_latency;
if (input) {
  lines.push('## Input latency', '');
  lines.push(
    table(
      ['sent', 'sent per s', 'arrived', 'p50 ms', 'p99 ms', 'max ms'],
      [
        [
          input.sent,
          input.sentPerSecond,
          input.arrived,
          cell(input.latencyMs.p50),
          cell(input.latencyMs.p99),
          cell(input.latencyMs.max),
        ],
      ],
    ),
    '',
  );
}

const load = sections.input_load;
if (load) {
  lines.push(`## Input under load (${load.seconds} s)`, '');
  lines.push(
    `${load.sent} moves at ${load.sentPerSecond} per second overall (${load.sendingPerSecond} while sending), ` +
      `${load.arrived} arrived; latency p50 ${cell(load.latencyMs.p50)} ms, p99 ${cell(load.latencyMs.p99)} ms, ` +
      `max ${cell(load.latencyMs.max)} ms.`,
    '',
  );
  lines.push(
    table(
      ['minute', 'moves', 'p50 ms', 'p99 ms', 'max ms', 'service RSS MiB'],
      load.minutes.map((minute) => [
        minute.minute,
        minute.latencyMs.count,
        cell(minute.latencyMs.p50),
        cell(minute.latencyMs.p99),
        cell(minute.latencyMs.max),
        cell(Math.round(minute.residentKiB / 1024)),
      ]),
    ),
    '',
  );
}

const bitrate = sections.bitrate_obedience;
if (bitrate) {
  lines.push('## Bitrate obedience (full motion, 1280x720)', '');
  lines.push(`Before any change (the page's default maximum): ${bitrate.defaultRateMbps} Mbit/s.`, '');
  lines.push(
    table(
      ['maxBitrate', 'within 1.1 × after', 'steady (from 2 s) Mbit/s', `each ${bitrate.windowMs} ms, Mbit/s`],
      bitrate.steps.map((step) => [
        `${step.maxMbps} Mbit/s`,
        step.withinAfterMs === null ? 'never' : `${step.withinAfterMs} ms`,
        `${cell(step.steadyMinMbps)} – ${cell(step.steadyMaxMbps)}`,
        step.windowsMbps.join(' '),
      ]),
    ),
    '',
  );
}

const dispatch = sections.dispatch;
if (dispatch) {
  lines.push('## Dispatch throughput (fake platform)', '');
  lines.push(
    table(
      ['benchmark', 'per second', 'µs each'],
      Object.entries(dispatch).map(([name, figures]) => [name, figures.perSecond, figures.microsecondsEach]),
    ),
    '',
  );
}

const capturePaths = sections.capture_paths;
if (capturePaths) {
  const round = (value, unit) => cell(typeof value === 'number' ? Math.round(value * 100) / 100 : value, unit);
  lines.push('## Capture cost of each path to the pixels (1920x1080, X server run by the desktop user)', '');
  lines.push(
    table(
      ['path', 'whole frame p50 / p95', 'typing change p50 / p95', 'wrong', 'CPU still', 'CPU typing', 'taken because'],
      Object.entries(capturePaths).map(([name, f]) => [
        name,
        `${round(f.wholeFrameMs.p50, ' ms')} / ${round(f.wholeFrameMs.p95, ' ms')}`,
        `${round(f.typingChangeMicroseconds.p50, ' µs')} / ${round(f.typingChangeMicroseconds.p95, ' µs')}`,
        f.typingChangesWrong,
        round(f.stillDesktop.cpuPercent, ' %'),
        round(f.typingDesktop.cpuPercent, ' %'),
        f.path,
      ]),
    ),
    '',
    'Grab + conversion to I420 per frame; CPU of the capturing process (no encoder) on a still desktop and with a 200x30 area changing ten times a second.',
    '',
  );
}

const memory = sections.session_memory;
if (memory) {
  lines.push(`## Service memory over ${memory.sessions} sessions`, '');
  lines.push(
    table(
      ['idle', 'during 1st', 'after 1st', 'during 50th', `after ${memory.sessions}th`, 'growth', 's per session'],
      [
        [
          `${memory.idleKiB} KiB`,
          `${memory.duringSession1KiB} KiB`,
          `${memory.afterSession1KiB} KiB`,
          `${memory.duringSession50KiB} KiB`,
          `${memory[`afterSession${memory.sessions}KiB`]} KiB`,
          `${memory.growthPercent} %`,
          memory.secondsPerSession,
        ],
      ],
    ),
    '',
  );
}

// The targets, each against what this run measured.
const agentAt = (size) => media?.sizes[size]?.agent;
const slowestStep = bitrate?.steps.reduce((worst, step) => Math.max(worst, step.withinAfterMs ?? Infinity), 0);
const commandRate = dispatch
  ? Math.min(
      ...Object.entries(dispatch)
        .filter(([name]) => name.startsWith('dispatchCommands'))
        .map(([, f]) => f.perSecond),
    )
  : undefined;
const targets = [
  ['720p30 latency p50 ≤ 30 ms', agentAt('1280x720')?.latencyMs.p50, 30, ' ms'],
  ['720p30 p50 ≤ 0.6 × Chromium', media?.sizes['1280x720']?.agentOver?.chromium, 0.6, ' ×'],
  ['720p30 p50 ≤ 0.7 × x11vnc + noVNC', media?.sizes['1280x720']?.agentOver?.x11vnc, 0.7, ' ×'],
  ['1080p30 latency p50 ≤ 40 ms', agentAt('1920x1080')?.latencyMs.p50, 40, ' ms'],
  ['static 1080p ≤ 1.5 % of a core (a tone playing)', agentAt('1920x1080')?.cpu?.['1']?.still, 1.5, ' %'],
  ['static 1080p ≤ 1.5 % of a core (silent)', agentAt('1920x1080')?.cpu?.['1']?.stillSilent, 1.5, ' %'],
  ['typing (1080p) ≤ 8 % of a core', agentAt('1920x1080')?.cpu?.['1']?.typing, 8, ' %'],
  ['full-motion 720p30 ≤ 20 % of a core', agentAt('1280x720')?.cpu?.['1']?.motion, 20, ' %'],
  ['input p50 ≤ 2 ms', input?.latencyMs.p50, 2, ' ms'],
  ['input p99 ≤ 10 ms', input?.latencyMs.p99, 10, ' ms'],
  ['received ≤ 1.1 × maxBitrate within 2 s', slowestStep, 2000, ' ms'],
  ['RSS after 100 sessions within 10 % of after the first', memory?.growthPercent, 10, ' %'],
];
// The agent's own targets on a Wayland login (its CPU: the agent's part alone, as on X11).
const onWayland = (size) => wayland?.sizes[size]?.wayland;
targets.push(
  ['Wayland: 720p30 latency p50 ≤ 30 ms', onWayland('1280x720')?.latencyMs.p50, 30, ' ms'],
  ['Wayland: 1080p30 latency p50 ≤ 40 ms', onWayland('1920x1080')?.latencyMs.p50, 40, ' ms'],
  ['Wayland: static 1080p ≤ 1.5 % of a core', onWayland('1920x1080')?.cpu?.still?.agent, 1.5, ' %'],
  ['Wayland: typing (1080p) ≤ 8 % of a core', onWayland('1920x1080')?.cpu?.typing?.agent, 8, ' %'],
  ['Wayland: full-motion 720p30 ≤ 20 % of a core', onWayland('1280x720')?.cpu?.motion?.agent, 20, ' %'],
);
// A step that never came within its maximum is "never", not a number of ms.
const targetRows = targets.map(([name, value, limit, unit]) =>
  value === Infinity ? [name, 'never', 'missed'] : [name, cell(value, unit), verdict(value, limit)],
);
targetRows.push([
  '≥ 100,000 dispatched commands per second',
  cell(commandRate),
  typeof commandRate === 'number'
    ? commandRate >= 100000
      ? 'met'
      : `missed (${Math.round((100000 / commandRate) * 10) / 10} × too slow)`
    : 'not measured',
]);
const extraCost = agentAt('1280x720')?.extraControllerCost?.['4']?.motion;
targetRows.push([
  'each extra controller costs no more than its own encode',
  typeof extraCost === 'number' ? `${extraCost} % each (720p motion, 1 → 4 pages)` : '–',
  'against the encode stage: see the notes',
]);
lines.push('## Targets', '', table(['target', 'this run', ''], targetRows), '');

lines.push(
  '## Measured on',
  '',
  table(
    ['measured', ''],
    Object.entries(machine).map(([key, value]) => [key, cell(value)]),
  ),
  '',
);

fs.mkdirSync(reportDir, { recursive: true });
fs.writeFileSync(path.join(reportDir, 'report.json'), `${JSON.stringify({ machine, ...sections }, null, 2)}\n`);
fs.writeFileSync(path.join(reportDir, 'report.md'), `${lines.join('\n')}\n`);
