// A viewer for the local service: asks a device for a session over the signalling server,
// answers its offer, shows every screen it sends and plays its sound, opens its own data channel
// and sends the stream controls. State for test harnesses is in window.zarvo.
// With keepConnection=1 the page neither closes its connection when it leaves nor when the device breaks
// the session: it waits for the device to close its channels, as a viewer that follows only the
// connection does; the device's channels closing ends the page's side.
'use strict';

const $ = (id) => document.getElementById(id);
const query = new URLSearchParams(location.search);
const state = (window.zarvo = {
  status: 'idle',
  error: null,
  device: null,
  dataChannelOk: false,
  controlOpen: false,
  messageChannelOpen: false,
  iceState: 'new',
  connectionState: 'new',
  received: [],
  screens: {},
  audioTracks: 0,
  colourChanges: [],
  screenInfo: null,
  answerSdp: null,
  socketId: null,
  connectedAt: null,
  closedAt: {},
});
const keepConnection = query.get('keepConnection') === '1';
let socket = null;
let pc = null;
let control = null;
let pendingCandidates = [];
// Whether every decoded frame's colour is sampled (see sampleColours); each screen's video by stream id.
let sampling = false;
const screenVideos = new Map();

const randomId = () =>
  Array.from(
    crypto.getRandomValues(new Uint8Array(8)),
    (b) => 'ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789'[b % 57],
  ).join('');

function log(...parts) {
  const line = `${new Date().toISOString().slice(11, 23)} ${parts.map((p) => (typeof p === 'string' ? p : JSON.stringify(p))).join(' ')}`;
  const view = $('log');
  view.textContent = `${line}\n${view.textContent}`.slice(0, 20000);
}

function setStatus(status, error = null) {
  state.status = status;
  if (error) state.error = error;
  $('status').textContent = error ? `${status}: ${error}` : status;
}

function emit(event, data) {
  socket.emit(event, { request_id: randomId(), socket_id: socket.id ?? null, time: Date.now(), data });
}

function iceServers() {
  const urls = query.get('turn');
  return urls ? [{ urls, username: query.get('turnUser') ?? '', credential: query.get('turnCredential') ?? '' }] : [];
}

// A session parameter from the form: a number where the service wants one.
const numberOf = (id) => Number($(id).value);

function connect(event) {
  event?.preventDefault();
  if (socket) return;
  setStatus('connecting');
  socket = io({ path: '/rtc', transports: ['websocket'] });
  socket.on('connect', () => {
    state.socketId = socket.id;
    emit('startRemote', {
      remoteDeskUserUuid: $('code').value.trim(),
      remoteDeskUserPassword: $('password').value,
      selectScreen: $('screens')
        .value.split(',')
        .map((s) => s.trim())
        .filter((s) => s !== '')
        .map(Number),
      audioInput: $('audioInput').value,
      maxBitrate: numberOf('maxBitrate'),
      minBitrate: numberOf('minBitrate'),
      maxFramerate: numberOf('maxFramerate'),
      resolutionRatio: numberOf('resolutionRatio'),
      degradationPreference: $('degradationPreference').value,
    });
  });
  socket.on('connect_error', (error) => setStatus('failed', error.message));
  socket.on('startRemoteResult', (result) => {
    if (result.code !== 0) return setStatus('refused', result.msg);
    state.device = result.data.receiver;
    setStatus('waiting for the offer');
    $('leaveButton').disabled = false;
    return undefined;
  });
  socket.on('nativeWebRtcOffer', (data) => answer(data).catch((error) => setStatus('failed', String(error))));
  socket.on('nativeWebRtcCandidate', (data) => addCandidate(data.candidate));
  socket.on('breakRemote', (data) => {
    setStatus('ended by the device', data.breakMsg || 'break');
    if (!keepConnection) closePeer();
  });
}

async function answer(data) {
  state.device = data.sender;
  closePeer();
  pc = new RTCPeerConnection({
    iceServers: iceServers(),
    iceTransportPolicy: query.get('policy') === 'relay' ? 'relay' : 'all',
  });
  pc.ontrack = (event) => showTrack(event.track, event.streams[0]);
  pc.ondatachannel = (event) => watchMessageChannel(event.channel);
  pc.onicecandidate = (event) => {
    if (!event.candidate || !event.candidate.candidate) return;
    const { candidate, sdpMid, sdpMLineIndex } = event.candidate;
    emit('nativeWebRtcCandidate', {
      sender: socket.id,
      receiver: state.device,
      candidate: { candidate, sdpMid, sdpMLineIndex },
    });
  };
  pc.oniceconnectionstatechange = () => {
    state.iceState = pc.iceConnectionState;
    log('ice', pc.iceConnectionState);
  };
  const watched = pc;
  watched.onconnectionstatechange = () => noteConnectionState(watched.connectionState);
  await pc.setRemoteDescription(withMaxMessageSize(data.sdp));
  if (query.get('noChannel') !== '1') openControlChannel();
  for (const candidate of pendingCandidates.splice(0)) await pc.addIceCandidate(candidate);
  const local = await pc.createAnswer();
  await pc.setLocalDescription(local);
  state.answerSdp = local.sdp;
  emit('nativeWebRtcAnswer', { sender: socket.id, receiver: state.device, sdp: { type: 'answer', sdp: local.sdp } });
  setStatus('answered');
}

// With maxMessageSize=N the page takes the device to accept messages of N bytes, whatever its offer
// says: a viewer that ignores the device's bound, for tests.
function withMaxMessageSize(offer) {
  const size = query.get('maxMessageSize');
  if (!size) return offer;
  const sdp = offer.sdp
    .replace(/^a=max-message-size:.*\r\n/gm, '')
    .replace(/^(a=sctp-port:.*\r\n)/m, `$1a=max-message-size:${size}\r\n`);
  return { type: offer.type, sdp };
}

// The device's candidates can come before its offer: they wait for it.
async function addCandidate(candidate) {
  if (!candidate || !candidate.candidate) return;
  if (!pc || !pc.remoteDescription) pendingCandidates.push(candidate);
  else await pc.addIceCandidate(candidate).catch((error) => log('candidate refused', String(error)));
}

function openControlChannel() {
  const channel = (control = pc.createDataChannel('ControlChannel', { ordered: true }));
  channel.onopen = () => {
    state.controlOpen = true;
    setStatus('connected');
    log('ControlChannel open');
  };
  channel.onclose = () => {
    state.controlOpen = false;
    if (channel === control) channelClosed('ControlChannel');
    else noteClosed('ControlChannel'); // the page closed it itself
  };
}

function closeControlChannel() {
  const closing = control;
  control = null;
  closing?.close();
}

// The times (Date.now()) the connection came up and each channel and the connection went down, for tests.
function noteClosed(what) {
  state.closedAt[what] ??= Date.now();
  log(`${what} closed`);
}

function noteConnectionState(connectionState) {
  state.connectionState = connectionState;
  if (connectionState === 'connected') state.connectedAt ??= Date.now();
  if (connectionState === 'closed' || connectionState === 'failed') noteClosed('connection');
}

// The device closed a channel: the session is over, so the page ends its side too.
function channelClosed(label) {
  noteClosed(label);
  if (!pc) return;
  closePeer();
  setStatus('closed by the device');
}

function watchMessageChannel(channel) {
  channel.onopen = () => {
    state.messageChannelOpen = true;
  };
  channel.onclose = () => {
    state.messageChannelOpen = false;
    channelClosed(channel.label);
  };
  if (channel.readyState === 'open') state.messageChannelOpen = true;
  channel.onmessage = (event) => {
    let message;
    try {
      message = JSON.parse(event.data);
    } catch {
      return;
    }
    state.received.push(message);
    if (message.msgType === 'dataChannelOk') {
      state.dataChannelOk = true;
      setStatus('dataChannelOk');
      send('screenInfo', {});
    }
    if (message.msgType === 'screenInfoResult' || message.msgType === 'updateScreenInfo')
      state.screenInfo = message.data.res;
    log('received', message.msgType);
  };
}

function showTrack(track, stream) {
  if (track.kind === 'audio') {
    const audio = new Audio();
    audio.srcObject = new MediaStream([track]);
    audio.play().catch((error) => log('sound cannot play', String(error)));
    state.audioTracks += 1;
    return;
  }
  const id = stream ? stream.id : track.id;
  const tile = document.createElement('div');
  tile.className = 'screen';
  const video = document.createElement('video');
  Object.assign(video, { autoplay: true, muted: true, playsInline: true, srcObject: new MediaStream([track]) });
  const caption = document.createElement('p');
  tile.append(video, caption);
  $('screensView').append(tile);
  const screen = (state.screens[id] = { width: 0, height: 0, frames: 0, colour: null, firstFrameAt: null });
  watchScreen(id, video, caption, screen);
  state.watchVideo?.(video, id);
}

// Counts every decoded frame (size, count, first arrival). Colours are read only while a measurement
// asks for them (sampleColours): reading frames back costs time the picture needs.
function watchScreen(id, video, caption, screen) {
  screenVideos.set(id, video);
  frameColours.watchFrames(video, {
    onFrame: ({ width, height }) => {
      if (width !== screen.width || height !== screen.height) caption.textContent = `${id} ${width}x${height}`;
      Object.assign(screen, { width, height, frames: screen.frames + 1 });
      screen.firstFrameAt ??= Date.now();
    },
    sampling: () => sampling,
    onColour: (colour, shownAt, times) => {
      if (colour !== screen.colour) state.colourChanges.push({ stream: id, colour, shownAt, times });
      screen.colour = colour;
    },
  });
}

// Per-frame colour sampling for a measurement: on with sampleColours(true), off with false.
function sampleColours(on) {
  sampling = Boolean(on);
  return sampling;
}

// Every screen's colour now, once, without sampling the frames that follow; answers zarvo.screens.
async function takeColours() {
  await Promise.all(
    Array.from(screenVideos, async ([id, video]) => {
      if (video.readyState >= HTMLMediaElement.HAVE_CURRENT_DATA)
        state.screens[id].colour = await frameColours.colourOfFrame(new VideoFrame(video));
    }),
  );
  return state.screens;
}

// A stream control as the device reads it: {msgType, requestId, data}.
function sendControl(msgType) {
  const val = {
    changeMaxBitrate: () => numberOf('maxBitrate'),
    changeMinBitrate: () => numberOf('minBitrate'),
    changeMaxFramerate: () => numberOf('maxFramerate'),
    changeResolutionRatio: () => numberOf('resolutionRatio'),
    changeDegradationPreference: () => $('degradationPreference').value,
  }[msgType];
  const data = val
    ? { val: val() }
    : {
        maxBitrate: numberOf('maxBitrate'),
        minBitrate: numberOf('minBitrate'),
        resolutionRatio: numberOf('resolutionRatio'),
        maxFramerate: numberOf('maxFramerate'),
        degradationPreference: $('degradationPreference').value,
      };
  return send(msgType, data);
}

// Sends one frame (a text or bytes) on the viewer's own channel; false while it is not open.
function sendFrame(frame) {
  if (!control || control.readyState !== 'open') return false;
  control.send(frame);
  return true;
}

const send = (msgType, data) => sendFrame(JSON.stringify({ msgType, requestId: randomId(), data }));

function closePeer() {
  if (pc) {
    pc.close();
    // close() itself fires no events.
    state.iceState = 'closed';
    noteConnectionState('closed');
  }
  pc = null;
  control = null;
  pendingCandidates = [];
}

function leave() {
  if (socket) emit('leaveRemote', { breakMsg: '' });
  if (!keepConnection) closePeer();
  setStatus('left');
  $('leaveButton').disabled = true;
}

async function stats() {
  if (!pc) return null;
  const report = await pc.getStats();
  const all = new Map();
  report.forEach((entry) => all.set(entry.id, entry));
  const result = { video: [], audio: null, pair: null };
  for (const entry of all.values()) {
    if (entry.type === 'inbound-rtp' && entry.kind === 'video') {
      result.video.push({
        framesDecoded: entry.framesDecoded,
        keyFramesDecoded: entry.keyFramesDecoded,
        frameWidth: entry.frameWidth,
        frameHeight: entry.frameHeight,
        bytesReceived: entry.bytesReceived,
        packetsLost: entry.packetsLost,
        pliCount: entry.pliCount,
        nackCount: entry.nackCount,
      });
    } else if (entry.type === 'inbound-rtp' && entry.kind === 'audio') {
      result.audio = {
        audioLevel: entry.audioLevel,
        totalAudioEnergy: entry.totalAudioEnergy,
        packetsReceived: entry.packetsReceived,
      };
    } else if (entry.type === 'transport' && all.has(entry.selectedCandidatePairId)) {
      const pair = all.get(entry.selectedCandidatePairId);
      result.pair = {
        local: all.get(pair.localCandidateId)?.candidateType,
        remote: all.get(pair.remoteCandidateId)?.candidateType,
      };
    }
  }
  return result;
}

// The largest message the page's connection lets it send, once negotiated.
const maxMessageSize = () => pc?.sctp?.maxMessageSize ?? null;

Object.assign(window.zarvo, {
  connect,
  maxMessageSize,
  leave,
  send,
  sendText: sendFrame,
  sendBinary: sendFrame,
  randomId,
  sendControl,
  stats,
  closeControlChannel,
  closePeer,
  sampleColours,
  takeColours,
});

$('connect').addEventListener('submit', connect);
$('leaveButton').addEventListener('click', leave);
for (const button of document.querySelectorAll('[data-send]'))
  button.addEventListener('click', () => sendControl(button.dataset.send));
for (const name of [
  'code',
  'password',
  'screens',
  'audioInput',
  'maxBitrate',
  'minBitrate',
  'maxFramerate',
  'resolutionRatio',
  'degradationPreference',
]) {
  if (query.has(name)) $(name).value = query.get(name);
}
if (query.get('autoconnect') === '1') connect();
