import assert from 'node:assert/strict';
import dgram from 'node:dgram';
import { after, before, test } from 'node:test';
import { startTestServer } from './helpers/devserver.js';
import { adminPost, adminView, createAccount, waitForView } from './helpers/http-client.js';
import { joinedDevice } from './helpers/signalling-client.js';

const DEVICE = 'UDPD0001';
let server;
let device;
let udp;

before(async () => {
  server = await startTestServer();
  await createAccount(server, DEVICE, 'udppass1');
  device = await joinedDevice(server, DEVICE);
  udp = dgram.createSocket('udp4');
  await new Promise((resolve) => udp.bind(0, '127.0.0.1', resolve));
});
after(async () => {
  udp.close();
  device.disconnect();
  await server.close();
});

/** One datagram as the agent writes it: {type, data: JSON text}, one byte per character. */
function datagram(type, data) {
  return Buffer.from(JSON.stringify({ type, data: JSON.stringify(data) }), 'latin1');
}

/** Sends one datagram and waits until the server has recorded it (password checks take a while). */
async function sendAndSettle(bytes) {
  const before = (await adminView(server)).udp.datagrams.total;
  await new Promise((resolve, reject) =>
    udp.send(bytes, server.info.udp.port, '127.0.0.1', (error) => (error ? reject(error) : resolve())),
  );
  return waitForView(server, (view) => view.udp.datagrams.total > before).then((view) => view.udp);
}

test('datagrams are recorded, and an announced device receives commands from the server port', async () => {
  const refused = await sendAndSettle(datagram('updateUdpInfo', { socketid: 'not-my-socket', deskUserUuid: DEVICE }));
  assert.match(refused.datagrams.recent[0].reason, /socketid/);
  assert.deepEqual(refused.addresses, {});

  const announced = await sendAndSettle(datagram('updateUdpInfo', { socketid: device.id, deskUserUuid: DEVICE }));
  assert.deepEqual(announced.datagrams.recent[0], {
    ...announced.datagrams.recent[0],
    type: 'updateUdpInfo',
    accepted: true,
  });
  assert.deepEqual(announced.addresses[DEVICE], {
    ...announced.addresses[DEVICE],
    address: '127.0.0.1',
    port: udp.address().port,
    socketId: device.id,
  });

  const received = new Promise((resolve) =>
    udp.once('message', (bytes, from) => resolve({ text: bytes.toString('utf8'), from })),
  );
  const command = { msgType: 'startHandleScreenWallConfig', data: { note: '屏幕墙' } };
  const hook = await adminPost(server, '/admin/udp-command', { deskUserUuid: DEVICE, message: command });
  assert.equal(hook.body.code, 200);
  const { text, from } = await received;
  assert.equal(text, JSON.stringify(command));
  assert.deepEqual([from.address, from.port], ['127.0.0.1', server.info.udp.port]);
  assert.equal(
    (await adminPost(server, '/admin/udp-command', { deskUserUuid: 'NOBODY01', message: command })).body.code,
    404,
  );
});

test('screen-wall pictures over UDP are stored when the password is right', async () => {
  const base64 = `data:image/webp;base64,${Buffer.from('webp-bytes').toString('base64')}`;
  const wrong = await sendAndSettle(datagram('screenwallSetimg', { uuid: DEVICE, password: 'wrongpw1', base64 }));
  assert.equal(wrong.datagrams.recent[0].accepted, false);
  const right = await sendAndSettle(datagram('screenwallSetimg', { uuid: DEVICE, password: 'udppass1', base64 }));
  assert.equal(right.datagrams.recent[0].accepted, true);
  const picture = (await adminView(server)).pictures.recent[0];
  assert.deepEqual([picture.uuid, picture.via, picture.bytes], [DEVICE, 'udp', 'webp-bytes'.length]);
});

test('malformed datagrams are recorded as refused', async () => {
  const cases = [
    [Buffer.from('not json'), /not a valid message/],
    [Buffer.from(JSON.stringify({ type: 'updateUdpInfo', data: { socketid: 'x' } })), /data: JSON text/],
    [datagram('somethingElse', {}), /unknown type/],
  ];
  for (const [bytes, reason] of cases) {
    const view = await sendAndSettle(bytes);
    assert.equal(view.datagrams.recent[0].accepted, false);
    assert.match(view.datagrams.recent[0].reason, reason);
  }
});
