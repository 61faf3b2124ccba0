// Temporary upload credentials for one screen-wall picture in the device's own storage folder.
import { failure, missingTexts, success } from '../http/envelope.js';
import { isValidKey, STORAGE_PREFIX } from '../storage/object-store.js';
import { deviceFolder } from '../storage/screen-wall-pictures.js';

export function cosRoutes({ accounts, grants, storageHost }) {
  return [
    {
      method: 'GET',
      path: '/tencentcloud_cos/screenwall_sts',
      async handle({ query }) {
        const bad = missingTexts(query, ['uuid', 'password', 'prefix', 'key']);
        if (bad) return bad;
        const auth = await accounts.authenticate(query.uuid, query.password);
        if (!auth.ok) return failure(auth.code, auth.msg);
        if (query.prefix !== STORAGE_PREFIX) return failure(400, `prefix must be "${STORAGE_PREFIX}"`);
        if (!query.key.startsWith(deviceFolder(query.uuid)) || !isValidKey(query.key)) {
          return failure(400, `key must be a plain path under "${deviceFolder(query.uuid)}"`);
        }
        const grant = grants.issue(query.uuid, query.key);
        return success({
          cosHost: storageHost(),
          cosKey: query.key,
          authorization: grant.authorization,
          securityToken: grant.securityToken,
          expiredTime: Math.floor(grant.expiresAt / 1000),
        });
      },
    },
  ];
}
