// Events only a device sends: joining its room, and screen-wall pictures over signalling.
import { isDeviceCode } from '../store/accounts.js';

export function deviceEvents({ hub, accounts, pictures }) {
  return {
    async join(socket, data) {
      const { deskUserUuid: uuid, roomId } = data;
      const reply = (code, msg) =>
        socket.emit('joinResult', { code, msg, data: { deskUserUuid: uuid ?? null, roomId: roomId ?? null } });
      if (!isDeviceCode(uuid)) return reply(400, 'deskUserUuid must be a device code');
      if (roomId !== uuid) return reply(400, 'roomId must equal deskUserUuid');
      if (!accounts.has(uuid)) return reply(404, 'unknown device code');
      hub.join(socket.id, uuid);
      return reply(0, 'joined');
    },

    async screenwallSetimg(socket, data, refuse) {
      const { uuid, password, base64, url } = data;
      if (typeof uuid !== 'string' || typeof password !== 'string') return refuse('uuid and password must be texts');
      if (hub.deviceCodeOf(socket.id) !== uuid) return refuse('uuid is not the device this socket joined as');
      const auth = await accounts.authenticate(uuid, password);
      if (!auth.ok) return refuse(auth.msg);
      const result = await pictures.accept({
        uuid,
        base64: typeof base64 === 'string' ? base64 : '',
        url: typeof url === 'string' ? url : '',
        via: 'ws',
      });
      return result.ok ? undefined : refuse(result.msg);
    },
  };
}
