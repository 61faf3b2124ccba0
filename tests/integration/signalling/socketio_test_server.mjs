// A Socket.IO 4 server for the signalling client's tests, at the path the real service uses: ping
// settings of the test's choice, every event echoed back as "echo" {event, args, socketId}, and TLS
// with a private CA when asked. Prints one JSON ready line on stdout; stops when stdin closes.
//   node socketio_test_server.mjs [--ping-interval MS] [--ping-timeout MS] [--tls-dir DIR]
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import https from 'node:https';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const devserver = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../devserver');
const { Server } = createRequire(path.join(devserver, 'package.json'))('socket.io');
const { ensureCertificates } = await import(pathToFileURL(path.join(devserver, 'src/storage/certs.js')).href);

const { values } = parseArgs({
  options: { 'ping-interval': { type: 'string' }, 'ping-timeout': { type: 'string' }, 'tls-dir': { type: 'string' } },
});

let server = http.createServer();
let caFile = null;
if (values['tls-dir']) {
  const files = await ensureCertificates(values['tls-dir'], ['127.0.0.1']);
  server = https.createServer({ cert: await readFile(files.certFile), key: await readFile(files.keyFile) });
  caFile = files.caFile;
}

const io = new Server(server, {
  path: '/rtc',
  addTrailingSlash: false,
  serveClient: false,
  transports: ['websocket'],
  pingInterval: Number(values['ping-interval'] ?? 25000),
  pingTimeout: Number(values['ping-timeout'] ?? 20000),
});
io.on('connection', (socket) => {
  socket.onAny((event, ...args) => socket.emit('echo', { event, args, socketId: socket.id }));
});

server.listen(0, '127.0.0.1', () => {
  const scheme = caFile ? 'wss' : 'ws';
  process.stdout.write(`${JSON.stringify({ ready: true, url: `${scheme}://127.0.0.1:${server.address().port}`, caFile })}\n`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
