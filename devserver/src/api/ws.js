// The signalling-related API: presence, messages to a peer, and ending a session from the device.
import { failure, missingTexts, success } from '../http/envelope.js';
import { SERVER_SOCKET_ID } from '../signalling/hub.js';
import { isSignalMsgType, SERVER_ONLY_TYPES } from '../signalling/msg-types.js';

const DEVICE_ENDED_MESSAGE = '被控端已断开控制';

export function wsRoutes({ accounts, hub }) {
  return [
    {
      method: 'POST',
      path: '/ws/keep_alive',
      async handle({ body }) {
        const bad = missingTexts(body, ['deskUserUuid', 'roomId', 'socketId']);
        if (bad) return bad;
        if (body.roomId !== body.deskUserUuid) return failure(400, 'roomId must equal deskUserUuid');
        if (!accounts.has(body.deskUserUuid)) return failure(404, 'unknown device code');
        const result = hub.keepAlive(body.deskUserUuid, body.socketId);
        return result.ok ? success() : failure(result.code, result.msg);
      },
    },
    {
      method: 'POST',
      path: '/ws/send_msg',
      async handle({ body }) {
        const bad = missingTexts(body, ['msgType', 'sender', 'receiver']);
        if (bad) return bad;
        const { msgType, sender, receiver, data } = body;
        if (!isSignalMsgType(msgType) || SERVER_ONLY_TYPES.has(msgType))
          return failure(400, `msgType "${msgType}" cannot be sent to a peer`);
        if (data === undefined) return failure(400, 'data is missing');
        if (!hub.sockets.has(sender)) return failure(404, 'sender is not a connected signalling socket');
        if (receiver === SERVER_SOCKET_ID) {
          hub.serverMessages.add({
            msgType,
            sender,
            deskUserUuid: hub.deviceCodeOf(sender) ?? null,
            data,
            at: new Date().toISOString(),
          });
          return success();
        }
        if (!hub.sessionBetween(sender, receiver)) return failure(403, 'sender and receiver share no session');
        hub.send(receiver, msgType, { sender, receiver, data });
        return success();
      },
    },
    {
      method: 'POST',
      path: '/ws/user_break_remote',
      async handle({ body }) {
        const bad = missingTexts(body, ['uuid', 'sender', 'breakMsg'], ['breakMsg']);
        if (bad) return bad;
        const session = hub.sessions.get(body.sender);
        if (!session) return success(null, '会话已结束');
        if (session.viewerUuid !== body.uuid) return failure(403, '设备码与会话不符');
        hub.endSession(body.sender, { endedBy: 'device', breakMsg: body.breakMsg || DEVICE_ENDED_MESSAGE });
        return success(null, '已断开控制');
      },
    },
  ];
}
