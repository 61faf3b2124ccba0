// Socket.IO at the exact path "/rtc": every event is checked against the envelope, then handed to
// its handler. Malformed envelopes, refused and unknown events are logged and kept for the admin view.
import { Server } from 'socket.io';
import { BODY_LIMIT } from '../http/api-handler.js';
import { checkEnvelope } from './envelope.js';
import { deviceEvents } from './device-events.js';
import { relayEvents } from './relay-events.js';
import { sessionEvents } from './session-events.js';

export const SIGNALLING_PATH = '/rtc';

/** Events whose sender waits for an answer: a malformed one is answered with code 400 there. */
const RESULT_EVENTS = { join: 'joinResult', startRemote: 'startRemoteResult', leaveRemote: 'leaveRemoteResult' };

const CLIENT_QUERY = { env: 'X-Zarvo-Env', app: 'X-Zarvo-App', appver: 'X-Zarvo-Appver' };

export function attachSignalling(httpServer, services) {
  const { hub, logger } = services;
  const handlers = { ...deviceEvents(services), ...sessionEvents(services), ...relayEvents(services) };
  const io = new Server(httpServer, {
    path: SIGNALLING_PATH,
    addTrailingSlash: false,
    serveClient: false,
    maxHttpBufferSize: BODY_LIMIT,
  });

  const note = (list, socket, event, reason) => {
    list.add({ socketId: socket.id, event, reason, at: new Date().toISOString() });
  };

  async function dispatch(socket, event, args) {
    const handler = Object.hasOwn(handlers, event) ? handlers[event] : undefined;
    if (!handler) {
      note(hub.ignored, socket, event, 'no handler for this event');
      logger.info(`signalling <- ${socket.id} ${event} (ignored)`);
      return;
    }
    const checked = checkEnvelope(args, socket.id);
    if (!checked.ok) {
      note(hub.malformed, socket, event, checked.reason);
      logger.warn(`signalling <- ${socket.id} ${event}: malformed envelope: ${checked.reason}`);
      if (RESULT_EVENTS[event])
        socket.emit(RESULT_EVENTS[event], { code: 400, msg: `malformed message: ${checked.reason}`, data: null });
      return;
    }
    logger.info(`signalling <- ${socket.id} ${event}`, checked.envelope);
    const refuse = (reason) => {
      note(hub.refused, socket, event, reason);
      logger.warn(`signalling <- ${socket.id} ${event} refused: ${reason}`);
    };
    await handler(socket, checked.envelope.data, refuse);
  }

  io.on('connection', (socket) => {
    const query = socket.handshake.query;
    const client = Object.fromEntries(
      Object.entries(CLIENT_QUERY).map(([name, key]) => [name, typeof query[key] === 'string' ? query[key] : null]),
    );
    hub.connected(socket, client);
    logger.info(`signalling connect ${socket.id}`, client);
    socket.onAny((event, ...args) => {
      dispatch(socket, event, args).catch((error) =>
        logger.error(`signalling ${event} from ${socket.id} failed: ${error.stack ?? error}`),
      );
    });
    socket.on('disconnect', (reason) => {
      logger.info(`signalling disconnect ${socket.id} (${reason})`);
      hub.disconnected(socket.id);
    });
  });
  return io;
}
