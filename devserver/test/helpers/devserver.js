// Starts the service in this process on free ports with a temporary data directory.
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parseConfig } from '../../src/config.js';
import { createLogger } from '../../src/log.js';
import { startDevServer } from '../../src/server.js';

export async function startTestServer(flags = []) {
  const dataDir = await mkdtemp(path.join(tmpdir(), 'devserver-test-'));
  const logLines = [];
  const config = parseConfig(['--data-dir', dataDir, '--free-ports', ...flags], {});
  const server = await startDevServer(config, { logger: createLogger({ write: (line) => logLines.push(line) }) });
  const secrets = JSON.parse(await readFile(server.info.secretsFile, 'utf8'));
  return {
    info: server.info,
    secrets,
    logLines,
    async close() {
      await server.stop();
      await rm(dataDir, { recursive: true, force: true });
    },
  };
}
