// Socket.IO clients as the agent (device) and a viewer connect: path "/rtc" without a trailing
// slash, WebSocket only, identification query parameters, enveloped events.
import { randomBytes } from 'node:crypto';
import { io } from 'socket.io-client';

export async function connectClient(
  server,
  query = { 'X-Zarvo-Env': 'windows', 'X-Zarvo-App': 'zarvo_desk', 'X-Zarvo-Appver': '1.0.0' },
) {
  const socket = io(server.info.signalling, {
    path: server.info.signallingPath,
    addTrailingSlash: false,
    transports: ['websocket'],
    query,
    forceNew: true,
    reconnection: false,
  });
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return socket;
}

export function send(socket, event, data, overrides = {}) {
  socket.emit(event, {
    request_id: randomBytes(4).toString('hex'),
    socket_id: socket.id,
    time: Date.now(),
    data,
    ...overrides,
  });
}

/** The first argument of the next `event` on the socket; rejects after timeoutMs. */
export function nextEvent(socket, event, timeoutMs = 3000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      socket.off(event, handler);
      reject(new Error(`no "${event}" within ${timeoutMs} ms`));
    }, timeoutMs);
    function handler(payload) {
      clearTimeout(timer);
      resolve(payload);
    }
    socket.once(event, handler);
  });
}

/** Resolves true when no `event` arrives within waitMs. */
export function noEvent(socket, event, waitMs = 300) {
  return nextEvent(socket, event, waitMs).then(
    () => false,
    () => true,
  );
}

/** A device socket that has joined as `uuid`. */
export async function joinedDevice(server, uuid) {
  const socket = await connectClient(server);
  const result = nextEvent(socket, 'joinResult');
  send(socket, 'join', { deskUserUuid: uuid, roomId: uuid });
  const answer = await result;
  if (answer.code !== 0) throw new Error(`join failed: ${answer.msg}`);
  return socket;
}
