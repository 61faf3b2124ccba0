// Accounts: login check, registration, password change.
import { isDeviceCode, isEightCharacters } from '../store/accounts.js';
import { failure, missingTexts, success } from '../http/envelope.js';

export function userRoutes({ accounts }) {
  return [
    {
      method: 'POST',
      path: '/desk_user/login',
      async handle({ body }) {
        const bad = missingTexts(body, ['uuid', 'password']);
        if (bad) return bad;
        const auth = await accounts.authenticate(body.uuid, body.password);
        return auth.ok ? success(null, '登录成功') : failure(auth.code, auth.msg);
      },
    },
    {
      method: 'POST',
      path: '/desk_user/register',
      async handle({ body }) {
        const bad = missingTexts(body, ['uuid', 'password']);
        if (bad) return bad;
        if (!isDeviceCode(body.uuid)) return failure(400, '设备码须为8位字母或数字');
        if (!isEightCharacters(body.password)) return failure(400, '连接密码须为8位字符，不含空格');
        if (!(await accounts.register(body.uuid, body.password))) return failure(409, '设备码已被注册');
        return success(null, '注册成功');
      },
    },
    {
      method: 'PUT',
      path: '/desk_user/update_by_uuid',
      async handle({ body }) {
        const bad = missingTexts(body, ['uuid', 'password', 'new_password']);
        if (bad) return bad;
        if (!isEightCharacters(body.new_password)) return failure(400, '新密码须为8位字符，不含空格');
        if (body.new_password === body.password) return failure(400, '新密码不能与旧密码相同');
        const auth = await accounts.authenticate(body.uuid, body.password);
        if (!auth.ok) return failure(auth.code, auth.msg);
        await accounts.changePassword(body.uuid, body.new_password);
        return success(null, '更新连接密码成功');
      },
    },
  ];
}
