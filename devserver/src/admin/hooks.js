// Admin hooks: create an account, send a device the TURN verification, any signalling event or a
// UDP command, and replace settings sections. Each takes a JSON object and returns an envelope.
import { isDeviceCode, isEightCharacters } from '../store/accounts.js';
import { failure, missingTexts, success } from '../http/envelope.js';
import { encryptPayload } from '../signing/payload-crypto.js';
import { SERVER_SOCKET_ID } from '../signalling/hub.js';
import { isSignalMsgType } from '../signalling/msg-types.js';

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

export function adminHooks({ accounts, hub, udp, settings, secrets, turnSettings }) {
  const onlineSocket = (uuid) => hub.onlineDevice(uuid)?.socketId;

  return {
    async '/admin/accounts'(body) {
      const bad = missingTexts(body, ['uuid', 'password']);
      if (bad) return bad;
      if (!isDeviceCode(body.uuid)) return failure(400, 'uuid must be eight letters or digits');
      if (!isEightCharacters(body.password)) return failure(400, 'password must be eight characters without spaces');
      if (!(await accounts.register(body.uuid, body.password))) return failure(409, 'the device code is taken');
      return success({ uuid: body.uuid });
    },

    /** {deskUserUuid, forceUseMasterTurnserver?, turnserver?, withoutEncryptedData?}; the reply is kept as a server message. */
    async '/admin/verify-turn'(body) {
      const socketId = onlineSocket(body.deskUserUuid);
      if (!socketId) return failure(404, 'the device is not online');
      const turnserver = body.turnserver ?? turnSettings();
      if (!isObject(turnserver)) return failure(400, 'turnserver must be {urls, username, credential}');
      const data = { type: 'verifyTurnServer' };
      if (body.withoutEncryptedData !== true) {
        const plaintext = JSON.stringify({
          turnserver: { urls: turnserver.urls, username: turnserver.username, credential: turnserver.credential },
          forceUseMasterTurnserver: body.forceUseMasterTurnserver === true,
        });
        data.encryptedData = encryptPayload(plaintext, secrets.payloadKey);
      }
      hub.send(socketId, 'message', { sender: SERVER_SOCKET_ID, receiver: socketId, data });
      return success({ socketId, replyTo: SERVER_SOCKET_ID });
    },

    /** {deskUserUuid, event, payload}: any signalling event, as the server would send it. */
    async '/admin/signal'(body) {
      const socketId = onlineSocket(body.deskUserUuid);
      if (!socketId) return failure(404, 'the device is not online');
      if (!isSignalMsgType(body.event)) return failure(400, 'event must be a signalling message type');
      hub.send(socketId, body.event, body.payload ?? {});
      return success({ socketId });
    },

    /** {deskUserUuid, message}: one datagram to the device's last UDP address. */
    async '/admin/udp-command'(body) {
      if (!isObject(body.message)) return failure(400, 'message must be a JSON object');
      const result = await udp.send(body.deskUserUuid, body.message);
      return result.ok ? success({ to: result.to }) : failure(result.code, result.msg);
    },

    /** {section: value, ...}: replaces whole settings sections and saves them. */
    async '/admin/settings'(body) {
      try {
        await settings.update(body);
      } catch (error) {
        return failure(400, error.message);
      }
      return success();
    },
  };
}
