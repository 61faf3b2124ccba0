// A viewer asks to control a device (checked against the device's connection password) and
// leaves again. The device learns of both through "startRtcResult" and "leaveRemoteResult".
import { isDeviceCode } from '../store/accounts.js';
import { checkSessionParams, startRtcData } from './session-params.js';

const MAX_BREAK_MESSAGE = 200;

export function sessionEvents({ hub, accounts, settings, turnSettings }) {
  /** The viewer's own device code when it proves it, otherwise a label for a browser viewer. */
  async function viewerIdentity(socket, data) {
    if (data.deskUserUuid === undefined) return { ok: true, uuid: `web-${socket.id.slice(0, 4)}` };
    const auth = await accounts.authenticate(data.deskUserUuid, data.deskUserPassword);
    return auth.ok
      ? { ok: true, uuid: data.deskUserUuid }
      : { ok: false, code: auth.code, msg: `controller account: ${auth.msg}` };
  }

  return {
    async startRemote(socket, data) {
      const reply = (code, msg, result = null) => socket.emit('startRemoteResult', { code, msg, data: result });
      const { remoteDeskUserUuid: deviceUuid, remoteDeskUserPassword: password } = data;
      if (!isDeviceCode(deviceUuid) || typeof password !== 'string') {
        return reply(400, 'remoteDeskUserUuid (a device code) and remoteDeskUserPassword are required');
      }
      try {
        checkSessionParams(data);
      } catch (error) {
        return reply(400, error.message);
      }
      if (data.forceUseMasterTurnserver !== undefined && typeof data.forceUseMasterTurnserver !== 'boolean') {
        return reply(400, 'forceUseMasterTurnserver must be true or false');
      }
      const auth = await accounts.authenticate(deviceUuid, password);
      if (!auth.ok) return reply(auth.code, auth.msg);
      const identity = await viewerIdentity(socket, data);
      if (!identity.ok) return reply(identity.code, identity.msg);
      if (!hub.sockets.has(socket.id)) return undefined; // the viewer left while its password was checked
      const device = hub.onlineDevice(deviceUuid);
      if (!device) return reply(404, '设备不在线');
      if (device.socketId === socket.id) return reply(400, 'a device cannot control itself');

      hub.endSession(socket.id, { endedBy: 'controller' });
      hub.startSession({
        viewerSocketId: socket.id,
        viewerUuid: identity.uuid,
        deviceUuid,
        deviceSocketId: device.socketId,
      });
      hub.send(device.socketId, 'startRtcResult', {
        code: 0,
        msg: 'ok',
        data: startRtcData({
          defaults: settings.get('sessionDefaults'),
          requested: data,
          sender: socket.id,
          viewerUuid: identity.uuid,
          forceUseMasterTurnserver: settings.get('forceUseMasterTurnserver') || data.forceUseMasterTurnserver === true,
          turnServer: turnSettings(),
        }),
      });
      return reply(0, 'ok', { receiver: device.socketId, deskUserUuid: deviceUuid, controllerUuid: identity.uuid });
    },

    async leaveRemote(socket, data) {
      const breakMsg = typeof data.breakMsg === 'string' ? data.breakMsg.slice(0, MAX_BREAK_MESSAGE) : '';
      const session = hub.endSession(socket.id, { endedBy: 'controller', breakMsg });
      socket.emit('leaveRemoteResult', session ? { code: 0, msg: 'left' } : { code: 404, msg: 'not in a session' });
    },
  };
}
