// Who is connected, which device code each device socket speaks for, and which viewer controls
// which device. Shared by the signalling events, the /ws endpoints, the UDP channel and the admin view.
import { RecentList } from '../util/recent-list.js';

/** The pseudo socket id of the server itself, as a `sender` of server messages and a `receiver` of replies. */
export const SERVER_SOCKET_ID = 'devserver';

export class SignallingHub {
  constructor(logger) {
    this.logger = logger;
    this.sockets = new Map(); // socket id → socket
    this.clients = new Map(); // socket id → {env, app, appver, connectedAt}
    this.devices = new Map(); // device code → {uuid, socketId, joinedAt}
    this.keepAlives = new Map(); // device code → {socketId, at}
    this.sessions = new Map(); // viewer socket id → session
    this.malformed = new RecentList(50);
    this.refused = new RecentList(50);
    this.ignored = new RecentList(50);
    this.serverMessages = new RecentList(50);
  }

  connected(socket, client) {
    this.sockets.set(socket.id, socket);
    this.clients.set(socket.id, { ...client, connectedAt: new Date().toISOString() });
  }

  /** Emits one event to one socket; false when that socket is gone. */
  send(socketId, event, payload) {
    const socket = this.sockets.get(socketId);
    if (!socket) return false;
    socket.emit(event, payload);
    this.logger.info(`signalling -> ${socketId} ${event}`, payload);
    return true;
  }

  onlineDevice(uuid) {
    const device = this.devices.get(uuid);
    return device && this.sockets.has(device.socketId) ? device : undefined;
  }

  deviceCodeOf(socketId) {
    for (const device of this.devices.values()) if (device.socketId === socketId) return device.uuid;
    return undefined;
  }

  /** The socket becomes the device socket of `uuid`; an earlier socket of that code is dropped from it. */
  join(socketId, uuid) {
    const previousCode = this.deviceCodeOf(socketId);
    if (previousCode !== undefined && previousCode !== uuid)
      this.#leaveDevice(previousCode, 'device joined as another code');
    const previous = this.devices.get(uuid);
    if (previous && previous.socketId !== socketId) this.#leaveDevice(uuid, 'device reconnected');
    this.devices.set(uuid, { uuid, socketId, joinedAt: new Date().toISOString() });
  }

  /** @returns {{ok: true} | {ok: false, code: number, msg: string}} */
  keepAlive(uuid, socketId) {
    if (!this.sockets.has(socketId))
      return { ok: false, code: 404, msg: 'socketId is not a connected signalling socket' };
    const joinedAs = this.deviceCodeOf(socketId);
    if (joinedAs !== undefined && joinedAs !== uuid)
      return { ok: false, code: 409, msg: 'socketId belongs to another device' };
    this.keepAlives.set(uuid, { socketId, at: new Date().toISOString() });
    return { ok: true };
  }

  startSession({ viewerSocketId, viewerUuid, deviceUuid, deviceSocketId }) {
    const session = {
      viewerSocketId,
      viewerUuid,
      deviceUuid,
      deviceSocketId,
      startedAt: new Date().toISOString(),
      relayed: { offers: 0, answers: 0, deviceCandidates: 0, viewerCandidates: 0 },
    };
    this.sessions.set(viewerSocketId, session);
    return session;
  }

  /** The session in which `a` and `b` are viewer and device, in either order. */
  sessionBetween(a, b) {
    const asViewer = this.sessions.get(a);
    if (asViewer?.deviceSocketId === b) return asViewer;
    const asDevice = this.sessions.get(b);
    return asDevice?.deviceSocketId === a ? asDevice : undefined;
  }

  /**
   * Ends a viewer's session and tells the other side: the device gets "leaveRemoteResult" when
   * the viewer ended it, the viewer gets "breakRemote" when the device side ended it.
   */
  endSession(viewerSocketId, { endedBy, breakMsg = '' }) {
    const session = this.sessions.get(viewerSocketId);
    if (!session) return undefined;
    this.sessions.delete(viewerSocketId);
    if (endedBy === 'controller') {
      this.send(session.deviceSocketId, 'leaveRemoteResult', {
        sender: viewerSocketId,
        receiver: session.deviceSocketId,
        remoteDeskUserUuid: session.viewerUuid,
        breakMsg,
      });
    } else {
      this.send(viewerSocketId, 'breakRemote', {
        sender: session.deviceSocketId,
        receiver: viewerSocketId,
        deskUserUuid: session.deviceUuid,
        breakMsg,
      });
    }
    this.logger.info(`session ended by the ${endedBy}`, { controller: viewerSocketId, device: session.deviceUuid });
    return session;
  }

  disconnected(socketId) {
    this.endSession(socketId, { endedBy: 'controller' });
    const uuid = this.deviceCodeOf(socketId);
    if (uuid !== undefined) this.#leaveDevice(uuid, 'device disconnected');
    this.sockets.delete(socketId);
    this.clients.delete(socketId);
  }

  #leaveDevice(uuid, breakMsg) {
    const { socketId } = this.devices.get(uuid);
    this.devices.delete(uuid);
    for (const session of [...this.sessions.values()]) {
      if (session.deviceSocketId === socketId) this.endSession(session.viewerSocketId, { endedBy: 'device', breakMsg });
    }
  }

  view() {
    return {
      devices: [...this.devices.values()].map((device) => ({
        ...device,
        online: this.sockets.has(device.socketId),
        lastKeepAlive: this.keepAlives.get(device.uuid) ?? null,
        client: this.clients.get(device.socketId) ?? null,
      })),
      keepAlives: Object.fromEntries(this.keepAlives),
      connectedSockets: Object.fromEntries(this.clients),
      sessions: [...this.sessions.values()],
      malformedEnvelopes: this.malformed,
      refusedEvents: this.refused,
      ignoredEvents: this.ignored,
      serverMessages: this.serverMessages,
    };
  }
}
