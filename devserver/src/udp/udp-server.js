// The UDP side channel: one JSON text per datagram ({type, data} with data a JSON text). Records
// each device's address from "updateUdpInfo", takes screen-wall pictures, and sends commands back
// from the same socket, so they come from the address and port the device expects.
import dgram from 'node:dgram';
import net from 'node:net';
import { RecentList } from '../util/recent-list.js';

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

function decode(bytes) {
  // The sender writes one byte per character, so each byte is read back as one character.
  const outer = JSON.parse(bytes.toString('latin1'));
  if (!isObject(outer) || typeof outer.type !== 'string' || typeof outer.data !== 'string') {
    throw new Error('expected {type: text, data: JSON text}');
  }
  const data = JSON.parse(outer.data);
  if (!isObject(data)) throw new Error('data must hold a JSON object');
  return { type: outer.type, data };
}

export async function startUdpServer({ host, port, hub, accounts, pictures, logger }) {
  const socket = dgram.createSocket({ type: net.isIPv6(host) ? 'udp6' : 'udp4' });
  const addresses = new Map(); // device code → {address, port, socketId, at}
  const datagrams = new RecentList(50);

  const handlers = {
    async updateUdpInfo({ socketid: socketId, deskUserUuid: uuid }, from) {
      const device = hub.onlineDevice(uuid);
      if (!device || device.socketId !== socketId)
        return 'socketid is not the signalling socket deskUserUuid joined with';
      addresses.set(uuid, { address: from.address, port: from.port, socketId, at: new Date().toISOString() });
      return null;
    },
    async screenwallSetimg({ uuid, password, base64 }) {
      if (typeof uuid !== 'string' || typeof base64 !== 'string') return 'uuid and base64 must be texts';
      const auth = await accounts.authenticate(uuid, password);
      if (!auth.ok) return auth.msg;
      const result = await pictures.accept({ uuid, base64, url: '', via: 'udp' });
      return result.ok ? null : result.msg;
    },
  };

  async function receive(bytes, from) {
    const record = { from: `${from.address}:${from.port}`, bytes: bytes.length, at: new Date().toISOString() };
    let refusal;
    try {
      const { type, data } = decode(bytes);
      record.type = type;
      refusal = Object.hasOwn(handlers, type) ? await handlers[type](data, from) : `unknown type "${type}"`;
    } catch (error) {
      refusal = `not a valid message: ${error.message}`;
    }
    record.accepted = !refusal;
    if (refusal) record.reason = refusal;
    datagrams.add(record);
    (refusal ? logger.warn : logger.info)(
      `udp <- ${record.from} ${record.type ?? '?'} (${bytes.length} bytes)${refusal ? `: ${refusal}` : ''}`,
    );
  }

  socket.on('message', (bytes, from) => {
    receive(bytes, from).catch((error) => logger.error(`udp handling failed: ${error.stack ?? error}`));
  });
  socket.on('error', (error) => logger.error(`udp socket error: ${error.message}`));
  await new Promise((resolve, reject) => {
    socket.once('error', reject);
    socket.bind(port, host, () => {
      socket.off('error', reject);
      resolve();
    });
  });

  return {
    port: socket.address().port,

    /** @returns {Promise<{ok: true, to: string} | {ok: false, code: number, msg: string}>} */
    async send(uuid, message) {
      const target = addresses.get(uuid);
      if (!target) return { ok: false, code: 404, msg: 'no UDP address known for this device' };
      const bytes = Buffer.from(JSON.stringify(message), 'utf8');
      await new Promise((resolve, reject) =>
        socket.send(bytes, target.port, target.address, (error) => (error ? reject(error) : resolve())),
      );
      logger.info(`udp -> ${target.address}:${target.port} (${bytes.length} bytes)`, message);
      return { ok: true, to: `${target.address}:${target.port}` };
    },

    view: () => ({ port: socket.address().port, addresses: Object.fromEntries(addresses), datagrams }),

    close: () => new Promise((resolve) => socket.close(resolve)),
  };
}
