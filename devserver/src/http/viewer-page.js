// The browser viewer page: the files of public/viewer under /viewer/, and the Socket.IO
// client it loads. Read-only, fixed file set (no path from the request reaches the file system).
import { promises as fs } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const pageDir = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'public', 'viewer');
const socketIoClient = () => createRequire(import.meta.url).resolve('socket.io-client/dist/socket.io.js');

const FILES = {
  '/viewer/': { file: () => path.join(pageDir, 'index.html'), type: 'text/html; charset=utf-8' },
  '/viewer/viewer.js': {
    file: () => path.join(pageDir, 'viewer.js'),
    type: 'text/javascript; charset=utf-8',
  },
  '/viewer/frame_colour.js': {
    file: () => path.join(pageDir, 'frame_colour.js'),
    type: 'text/javascript; charset=utf-8',
  },
  '/viewer/input.js': { file: () => path.join(pageDir, 'input.js'), type: 'text/javascript; charset=utf-8' },
  '/viewer/viewer.css': { file: () => path.join(pageDir, 'viewer.css'), type: 'text/css; charset=utf-8' },
  '/viewer/socket.io.js': { file: socketIoClient, type: 'text/javascript; charset=utf-8' },
};

/** Answers a GET of one of the page's files; false for every other request. */
export async function serveViewerPage(req, res) {
  const { pathname } = new URL(req.url, 'http://devserver');
  if (pathname === '/viewer') {
    res.writeHead(301, { location: '/viewer/' });
    res.end();
    return true;
  }
  const entry = Object.hasOwn(FILES, pathname) ? FILES[pathname] : undefined;
  if (!entry || req.method !== 'GET') return false;
  try {
    const body = await fs.readFile(entry.file());
    res.writeHead(200, { 'content-type': entry.type, 'content-length': body.length, 'cache-control': 'no-store' });
    res.end(body);
  } catch {
    res.writeHead(404, { 'content-type': 'text/plain' });
    res.end('not found');
  }
  return true;
}
