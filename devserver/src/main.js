#!/usr/bin/env node
// Starts the local service and prints one JSON "ready" line on stdout; logs go to stderr.
// Stops cleanly (coturn included) on SIGINT, SIGTERM and, with --exit-with-stdin, when stdin closes.
import { parseConfig, USAGE } from './config.js';
import { startDevServer } from './server.js';

let config;
try {
  config = parseConfig(process.argv.slice(2));
} catch (error) {
  process.stderr.write(`${error.message}\n\n${USAGE}`);
  process.exit(2);
}
if (config.help) {
  process.stdout.write(USAGE);
  process.exit(0);
}

let server;
try {
  server = await startDevServer(config);
} catch (error) {
  process.stderr.write(`devserver failed to start: ${error.message}\n`);
  process.exit(1);
}

let stopping = false;
async function shutdown(why) {
  if (stopping) return;
  stopping = true;
  process.stderr.write(`devserver stopping (${why})\n`);
  await server.stop();
  process.exit(0);
}

process.on('exit', () => server.killChildrenNow());
process.on('SIGINT', () => shutdown('SIGINT'));
process.on('SIGTERM', () => shutdown('SIGTERM'));
if (config.exitWithStdin) {
  process.stdin.on('end', () => shutdown('stdin closed'));
  process.stdin.on('error', () => shutdown('stdin error'));
  process.stdin.resume();
}
process.stdout.write(`${JSON.stringify(server.info)}\n`);
