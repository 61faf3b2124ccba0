// A minimal TURN client: one Allocate request over UDP with long-term credentials, enough to prove
// that the credentials the service hands out open a relay on its coturn.
import { createHash, createHmac, randomBytes } from 'node:crypto';
import dgram from 'node:dgram';

const MAGIC_COOKIE = 0x2112a442;
const ALLOCATE_REQUEST = 0x0003;
const ALLOCATE_SUCCESS = 0x0103;
const ATTRIBUTE = {
  USERNAME: 0x0006,
  MESSAGE_INTEGRITY: 0x0008,
  ERROR_CODE: 0x0009,
  REALM: 0x0014,
  NONCE: 0x0015,
  REQUESTED_TRANSPORT: 0x0019,
};

function attribute(type, value) {
  const header = Buffer.alloc(4);
  header.writeUInt16BE(type, 0);
  header.writeUInt16BE(value.length, 2);
  return Buffer.concat([header, value, Buffer.alloc((4 - (value.length % 4)) % 4)]);
}

function message(type, transactionId, attributes, integrityKey) {
  const header = Buffer.alloc(20);
  header.writeUInt16BE(type, 0);
  header.writeUInt32BE(MAGIC_COOKIE, 4);
  transactionId.copy(header, 8);
  let body = Buffer.concat(attributes);
  if (integrityKey) {
    header.writeUInt16BE(body.length + 24, 2); // the length covers the integrity attribute itself
    const hmac = createHmac('sha1', integrityKey)
      .update(Buffer.concat([header, body]))
      .digest();
    body = Buffer.concat([body, attribute(ATTRIBUTE.MESSAGE_INTEGRITY, hmac)]);
  }
  header.writeUInt16BE(body.length, 2);
  return Buffer.concat([header, body]);
}

function parse(bytes) {
  const attributes = new Map();
  for (let offset = 20; offset + 4 <= bytes.length;) {
    const type = bytes.readUInt16BE(offset);
    const length = bytes.readUInt16BE(offset + 2);
    attributes.set(type, bytes.subarray(offset + 4, offset + 4 + length));
    offset += 4 + length + ((4 - (length % 4)) % 4);
  }
  const error = attributes.get(ATTRIBUTE.ERROR_CODE);
  return { type: bytes.readUInt16BE(0), attributes, errorCode: error ? error[2] * 100 + error[3] : undefined };
}

function exchange(socket, bytes, port, host) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no answer from the TURN server')), 3000);
    socket.once('message', (answer) => {
      clearTimeout(timer);
      resolve(parse(answer));
    });
    socket.send(bytes, port, host);
  });
}

/** @returns {Promise<{ok: boolean, errorCode?: number}>} the outcome of an authenticated Allocate. */
export async function turnAllocate({ host, port, username, password }) {
  const socket = dgram.createSocket('udp4');
  try {
    const transport = attribute(ATTRIBUTE.REQUESTED_TRANSPORT, Buffer.from([17, 0, 0, 0]));
    const challenge = await exchange(socket, message(ALLOCATE_REQUEST, randomBytes(12), [transport]), port, host);
    if (challenge.errorCode !== 401) throw new Error(`expected a 401 challenge, got ${challenge.errorCode}`);
    const realm = challenge.attributes.get(ATTRIBUTE.REALM);
    const nonce = challenge.attributes.get(ATTRIBUTE.NONCE);
    const key = createHash('md5').update(`${username}:${realm.toString()}:${password}`).digest();
    const request = message(
      ALLOCATE_REQUEST,
      randomBytes(12),
      [
        attribute(ATTRIBUTE.USERNAME, Buffer.from(username)),
        attribute(ATTRIBUTE.REALM, realm),
        attribute(ATTRIBUTE.NONCE, nonce),
        transport,
      ],
      key,
    );
    const answer = await exchange(socket, request, port, host);
    return { ok: answer.type === ALLOCATE_SUCCESS, errorCode: answer.errorCode, realm: realm.toString() };
  } finally {
    socket.close();
  }
}
