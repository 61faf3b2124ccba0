import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';
import { startTestServer } from './helpers/devserver.js';
import { adminView, apiRequest, createAccount, waitForView } from './helpers/http-client.js';
import { connectClient, joinedDevice, nextEvent, noEvent, send } from './helpers/signalling-client.js';

const DEVICE = 'DEVC0001';
const DEVICE_PASSWORD = 'devpass1';
let server;
let sockets = [];

before(async () => {
  server = await startTestServer();
  await createAccount(server, DEVICE, DEVICE_PASSWORD);
  await createAccount(server, 'CTRL0001', 'ctrlpw01');
});
afterEach(() => {
  for (const socket of sockets) socket.disconnect();
  sockets = [];
});
after(() => server.close());

const track = (socket) => {
  sockets.push(socket);
  return socket;
};
const device = async () => track(await joinedDevice(server, DEVICE));
const viewer = async () =>
  track(await connectClient(server, { 'X-Zarvo-Env': 'web', 'X-Zarvo-App': 'zarvo_web', 'X-Zarvo-Appver': '1' }));

async function startSession(deviceSocket, viewerSocket, extra = {}) {
  const startRtc = nextEvent(deviceSocket, 'startRtcResult');
  const started = nextEvent(viewerSocket, 'startRemoteResult');
  send(viewerSocket, 'startRemote', {
    remoteDeskUserUuid: DEVICE,
    remoteDeskUserPassword: DEVICE_PASSWORD,
    ...extra,
  });
  return { startRtc: await startRtc, started: await started };
}

test('device and viewer complete start, offer, answer, candidates and leave', async () => {
  const deviceSocket = await device();
  const keepAlive = await apiRequest(server, 'POST', '/ws/keep_alive', {
    body: { deskUserUuid: DEVICE, roomId: DEVICE, socketId: deviceSocket.id },
  });
  assert.equal(keepAlive.body.code, 200);
  const viewerSocket = await viewer();

  const { startRtc, started } = await startSession(deviceSocket, viewerSocket, {
    deskUserUuid: 'CTRL0001',
    deskUserPassword: 'ctrlpw01',
    maxBitrate: 2.5,
    selectScreen: [0, 1],
  });
  assert.deepEqual(started, {
    code: 0,
    msg: 'ok',
    data: { receiver: deviceSocket.id, deskUserUuid: DEVICE, controllerUuid: 'CTRL0001' },
  });
  assert.deepEqual(Object.keys(startRtc), ['code', 'msg', 'data']);
  assert.equal(startRtc.code, 0);
  assert.deepEqual(Object.keys(startRtc.data), [
    'selectScreen',
    'sender',
    'deskUserUuid',
    'forceUseMasterTurnserver',
    'turnServer',
    'hide_cursor',
    'disable_effects',
    'audioInput',
    'minBitrate',
    'maxBitrate',
    'resolutionRatio',
    'degradationPreference',
    'maxFramerate',
  ]);
  assert.deepEqual(
    { ...startRtc.data, turnServer: JSON.parse(startRtc.data.turnServer) },
    {
      selectScreen: [0, 1],
      sender: viewerSocket.id,
      deskUserUuid: 'CTRL0001',
      forceUseMasterTurnserver: false,
      turnServer: {
        urls: server.info.turn.urls,
        username: server.secrets.turnUsername,
        credential: server.secrets.turnPassword,
      },
      hide_cursor: false,
      disable_effects: false,
      audioInput: 'system',
      minBitrate: 0.5,
      maxBitrate: 2.5,
      resolutionRatio: 1080,
      degradationPreference: 'balanced',
      maxFramerate: 30,
    },
  );

  const offer = {
    room_id: DEVICE,
    deskUserUuid: DEVICE,
    remoteDeskUserUuid: 'CTRL0001',
    sender: deviceSocket.id,
    receiver: viewerSocket.id,
    sdp: { type: 'offer', sdp: 'v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n' },
  };
  const offerArrives = nextEvent(viewerSocket, 'nativeWebRtcOffer');
  send(deviceSocket, 'nativeWebRtcOffer', offer);
  assert.deepEqual(await offerArrives, offer);

  const deviceCandidate = {
    candidate: { candidate: 'candidate:1 1 UDP 2122252543 127.0.0.1 40000 typ host', sdpMid: '0', sdpMLineIndex: 0 },
    sender: deviceSocket.id,
    receiver: viewerSocket.id,
    room_id: DEVICE,
    deskUserUuid: DEVICE,
    remoteDeskUserUuid: 'CTRL0001',
  };
  const candidateAtViewer = nextEvent(viewerSocket, 'nativeWebRtcCandidate');
  send(deviceSocket, 'nativeWebRtcCandidate', deviceCandidate);
  assert.deepEqual(await candidateAtViewer, deviceCandidate);

  const answerAtDevice = nextEvent(deviceSocket, 'nativeWebRtcAnswer');
  send(viewerSocket, 'nativeWebRtcAnswer', {
    sender: viewerSocket.id,
    receiver: deviceSocket.id,
    sdp: { type: 'answer', sdp: 'v=0\r\n' },
  });
  assert.deepEqual(await answerAtDevice, {
    sender: viewerSocket.id,
    receiver: deviceSocket.id,
    sdp: { type: 'answer', sdp: 'v=0\r\n' },
  });

  const candidateAtDevice = nextEvent(deviceSocket, 'nativeWebRtcCandidate');
  send(viewerSocket, 'nativeWebRtcCandidate', {
    sender: viewerSocket.id,
    receiver: deviceSocket.id,
    candidate: {
      candidate: 'candidate:2 1 udp 1 127.0.0.1 50000 typ host',
      sdpMid: '0',
      sdpMLineIndex: 0,
      usernameFragment: 'x',
    },
  });
  assert.deepEqual(await candidateAtDevice, {
    sender: viewerSocket.id,
    receiver: deviceSocket.id,
    candidate: { candidate: 'candidate:2 1 udp 1 127.0.0.1 50000 typ host', sdpMid: '0', sdpMLineIndex: 0 },
  });

  const sessions = (await adminView(server)).sessions;
  assert.deepEqual(sessions[0].relayed, { offers: 1, answers: 1, deviceCandidates: 1, viewerCandidates: 1 });

  const leaveAtDevice = nextEvent(deviceSocket, 'leaveRemoteResult');
  const leaveAck = nextEvent(viewerSocket, 'leaveRemoteResult');
  send(viewerSocket, 'leaveRemote', { receiver: deviceSocket.id });
  assert.deepEqual(await leaveAtDevice, {
    sender: viewerSocket.id,
    receiver: deviceSocket.id,
    remoteDeskUserUuid: 'CTRL0001',
    breakMsg: '',
  });
  assert.deepEqual(await leaveAck, { code: 0, msg: 'left' });
  assert.deepEqual((await adminView(server)).sessions, []);
});

test('a refused start reaches only the viewer, with a non-zero code', async () => {
  const deviceSocket = await device();
  const viewerSocket = await viewer();
  const ask = async (data) => {
    const answer = nextEvent(viewerSocket, 'startRemoteResult');
    send(viewerSocket, 'startRemote', data);
    return answer;
  };
  const cases = [
    [{ remoteDeskUserUuid: DEVICE, remoteDeskUserPassword: 'wrongpw1' }, 403, '设备码或连接密码错误'],
    [{ remoteDeskUserUuid: 'NOBODY01', remoteDeskUserPassword: DEVICE_PASSWORD }, 403, '设备码或连接密码错误'],
    [{ remoteDeskUserUuid: DEVICE }, 400, /remoteDeskUserPassword/],
    [
      { remoteDeskUserUuid: DEVICE, remoteDeskUserPassword: DEVICE_PASSWORD, maxFramerate: 'fast' },
      400,
      /maxFramerate/,
    ],
    [
      { remoteDeskUserUuid: DEVICE, remoteDeskUserPassword: DEVICE_PASSWORD, resolutionRatio: 0 },
      400,
      /resolutionRatio/,
    ],
    [
      {
        remoteDeskUserUuid: DEVICE,
        remoteDeskUserPassword: DEVICE_PASSWORD,
        deskUserUuid: 'CTRL0001',
        deskUserPassword: 'x',
      },
      403,
      /controller account/,
    ],
  ];
  for (const [data, code, msg] of cases) {
    const answer = await ask(data);
    assert.equal(answer.code, code, JSON.stringify(data));
    assert.match(answer.msg, msg instanceof RegExp ? msg : new RegExp(msg));
  }
  assert.ok(await noEvent(deviceSocket, 'startRtcResult'), 'the device hears nothing of refused starts');

  deviceSocket.disconnect();
  await waitForView(server, (view) => !view.devices.some((device) => device.uuid === DEVICE && device.online));
  const offline = await ask({ remoteDeskUserUuid: DEVICE, remoteDeskUserPassword: DEVICE_PASSWORD });
  assert.deepEqual([offline.code, offline.msg], [404, '设备不在线']);
});

test('malformed envelopes are refused, answered where a result is awaited and counted', async () => {
  const socket = track(await connectClient(server));
  const before = (await adminView(server)).malformedEnvelopes.total;
  const cases = [
    [{ deskUserUuid: DEVICE, roomId: DEVICE }, { time: undefined }, /time/],
    [{ deskUserUuid: DEVICE, roomId: DEVICE }, { socket_id: 'someone-else' }, /socket_id/],
    [{ deskUserUuid: DEVICE, roomId: DEVICE }, { request_id: 5 }, /request_id/],
    ['not an object', {}, /data/],
  ];
  for (const [data, overrides, reason] of cases) {
    const answer = nextEvent(socket, 'joinResult');
    send(socket, 'join', data, overrides);
    const { code, msg } = await answer;
    assert.equal(code, 400);
    assert.match(msg, reason);
  }
  const joinWithNullId = nextEvent(socket, 'joinResult');
  send(socket, 'join', { deskUserUuid: DEVICE, roomId: DEVICE }, { socket_id: null });
  assert.equal((await joinWithNullId).code, 0, 'socket_id null is a valid envelope');
  const view = await adminView(server);
  assert.equal(view.malformedEnvelopes.total - before, cases.length);
  assert.equal(view.malformedEnvelopes.recent[0].event, 'join');
});

test('relays check sender and receiver', async () => {
  const deviceSocket = await device();
  const viewerSocket = await viewer();
  const stranger = await viewer();
  await startSession(deviceSocket, viewerSocket);
  const before = (await adminView(server)).refusedEvents.total;
  const sdp = { type: 'answer', sdp: 'v=0\r\n' };
  send(stranger, 'nativeWebRtcAnswer', { sender: stranger.id, receiver: deviceSocket.id, sdp });
  send(viewerSocket, 'nativeWebRtcAnswer', { sender: stranger.id, receiver: deviceSocket.id, sdp });
  send(viewerSocket, 'nativeWebRtcAnswer', {
    sender: viewerSocket.id,
    receiver: deviceSocket.id,
    sdp: { type: 'offer', sdp: '' },
  });
  send(stranger, 'nativeWebRtcCandidate', {
    sender: stranger.id,
    receiver: deviceSocket.id,
    candidate: { candidate: '' },
  });
  send(deviceSocket, 'nativeWebRtcOffer', {
    sender: deviceSocket.id,
    receiver: stranger.id,
    deskUserUuid: DEVICE,
    sdp: { type: 'offer', sdp: '' },
  });
  assert.ok(await noEvent(deviceSocket, 'nativeWebRtcAnswer'));
  assert.ok(await noEvent(stranger, 'nativeWebRtcOffer', 50));
  assert.equal((await adminView(server)).refusedEvents.total - before, 5);
});

test('a viewer that drops ends its session on the device', async () => {
  const deviceSocket = await device();
  const viewerSocket = await viewer();
  await startSession(deviceSocket, viewerSocket);
  const leave = nextEvent(deviceSocket, 'leaveRemoteResult');
  const viewerId = viewerSocket.id;
  viewerSocket.disconnect();
  assert.deepEqual(await leave, {
    sender: viewerId,
    receiver: deviceSocket.id,
    remoteDeskUserUuid: `web-${viewerId.slice(0, 4)}`,
    breakMsg: '',
  });
});

test('the device ends a session through /ws/user_break_remote', async () => {
  const deviceSocket = await device();
  const viewerSocket = await viewer();
  const { startRtc } = await startSession(deviceSocket, viewerSocket);
  const breakRequest = (uuid, sender) =>
    apiRequest(server, 'POST', '/ws/user_break_remote', { body: { uuid, sender, breakMsg: '' } });

  assert.equal((await breakRequest('OTHER001', viewerSocket.id)).body.code, 403);
  const notice = nextEvent(viewerSocket, 'breakRemote');
  const ended = await breakRequest(startRtc.data.deskUserUuid, viewerSocket.id);
  assert.deepEqual([ended.body.code, ended.body.msg], [200, '已断开控制']);
  assert.deepEqual(await notice, {
    sender: deviceSocket.id,
    receiver: viewerSocket.id,
    deskUserUuid: DEVICE,
    breakMsg: '被控端已断开控制',
  });
  assert.ok(await noEvent(deviceSocket, 'leaveRemoteResult'), 'the device ended it and hears nothing back');
  assert.deepEqual((await breakRequest('-1', '-1')).body, { code: 200, data: null, msg: '会话已结束' });
});

test('/ws/send_msg delivers between session peers only', async () => {
  const deviceSocket = await device();
  const viewerSocket = await viewer();
  const stranger = await viewer();
  await startSession(deviceSocket, viewerSocket);
  const sendMsg = (body) => apiRequest(server, 'POST', '/ws/send_msg', { body });
  const message = nextEvent(viewerSocket, 'message');
  const data = { type: 'verifyTurnServerResult', code: 1, data: { urls: 'turn:x' }, msg: '验证失败' };
  assert.equal(
    (await sendMsg({ msgType: 'message', sender: deviceSocket.id, receiver: viewerSocket.id, data })).body.code,
    200,
  );
  assert.deepEqual(await message, { sender: deviceSocket.id, receiver: viewerSocket.id, data });
  const refusals = [
    [{ msgType: 'message', sender: deviceSocket.id, receiver: stranger.id, data }, 403],
    [{ msgType: 'message', sender: 'nobody', receiver: viewerSocket.id, data }, 404],
    [{ msgType: 'startRtcResult', sender: viewerSocket.id, receiver: deviceSocket.id, data }, 400],
    [{ msgType: 'message', sender: deviceSocket.id, receiver: viewerSocket.id }, 400],
  ];
  for (const [body, code] of refusals) assert.equal((await sendMsg(body)).body.code, code, JSON.stringify(body));
  assert.ok(await noEvent(stranger, 'message', 50));
});

test('the TURN verification hook reaches the device and its reply is kept', async () => {
  const deviceSocket = await device();
  const { payloadKey } = server.secrets;
  const { createDecipheriv } = await import('node:crypto');
  const decrypt = ({ encryptedText, iv }) => {
    const decipher = createDecipheriv('aes-256-cbc', Buffer.from(payloadKey), Buffer.from(iv));
    return JSON.parse(
      Buffer.concat([decipher.update(Buffer.from(encryptedText, 'base64')), decipher.final()]).toString(),
    );
  };
  const arrives = nextEvent(deviceSocket, 'message');
  const hook = await fetch(new URL('/admin/verify-turn', server.info.api), {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ deskUserUuid: DEVICE, forceUseMasterTurnserver: true }),
  });
  assert.equal((await hook.json()).code, 200);
  const message = await arrives;
  assert.deepEqual(Object.keys(message.data), ['type', 'encryptedData']);
  assert.equal(message.data.type, 'verifyTurnServer');
  assert.deepEqual(decrypt(message.data.encryptedData), {
    turnserver: {
      urls: server.info.turn.urls,
      username: server.secrets.turnUsername,
      credential: server.secrets.turnPassword,
    },
    forceUseMasterTurnserver: true,
  });

  const reply = {
    type: 'verifyTurnServerResult',
    code: 0,
    data: { screenInfo: [], clientInfo: { env: 'windows', app: 'zarvo_desk', app_ver: '1.0.0' } },
    msg: '验证成功',
  };
  const sent = await apiRequest(server, 'POST', '/ws/send_msg', {
    body: { msgType: 'message', sender: deviceSocket.id, receiver: message.sender, data: reply },
  });
  assert.equal(sent.body.code, 200);
  const kept = (await adminView(server)).serverMessages.recent[0];
  assert.deepEqual([kept.deskUserUuid, kept.data], [DEVICE, reply]);
});

test('screen-wall pictures over signalling are stored for the joined device only', async () => {
  const deviceSocket = await device();
  const picture = `data:image/jpeg;base64,${Buffer.from('jpeg-bytes').toString('base64')}`;
  send(deviceSocket, 'screenwallSetimg', { uuid: DEVICE, password: DEVICE_PASSWORD, base64: picture, url: '' });
  send(deviceSocket, 'screenwallSetimg', { uuid: 'CTRL0001', password: 'ctrlpw01', base64: picture, url: '' });
  const view = await waitForView(
    server,
    (state) =>
      state.pictures.recent.some((record) => record.via === 'ws') &&
      state.refusedEvents.recent.some((event) => /not the device this socket joined as/.test(event.reason)),
  );
  const stored = view.pictures.recent.find((record) => record.via === 'ws');
  assert.equal(stored.uuid, DEVICE);
  assert.equal(stored.bytes, 'jpeg-bytes'.length);
  assert.ok(view.refusedEvents.recent.some((event) => /not the device this socket joined as/.test(event.reason)));
});

test('the admin signal hook delivers any signalling event to the device as given', async () => {
  const deviceSocket = await device();
  const arrives = nextEvent(deviceSocket, 'startHandleScreenWallConfig');
  const payload = { msgType: 'startHandleScreenWallConfig', data: {} };
  const hook = await fetch(new URL('/admin/signal', server.info.api), {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ deskUserUuid: DEVICE, event: 'startHandleScreenWallConfig', payload }),
  });
  assert.equal((await hook.json()).code, 200);
  assert.deepEqual(await arrives, payload);
});
