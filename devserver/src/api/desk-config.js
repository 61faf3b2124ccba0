// Advertisements and the encrypted TURN settings.
import { encryptPayload } from '../signing/payload-crypto.js';
import { failure, missingTexts, success } from '../http/envelope.js';

export function deskConfigRoutes({ accounts, settings, secrets, turnSettings }) {
  return [
    {
      method: 'GET',
      path: '/desk_config/ad_config',
      handle: async () => success(settings.get('adConfig')),
    },
    {
      method: 'POST',
      path: '/desk_config/rtc_config',
      async handle({ body }) {
        const bad = missingTexts(body, ['uuid', 'password']);
        if (bad) return bad;
        const auth = await accounts.authenticate(body.uuid, body.password);
        if (!auth.ok) return failure(auth.code, auth.msg);
        const { urls, username, credential } = turnSettings();
        const { encryptedText, iv } = encryptPayload(
          JSON.stringify({ turnserver: { urls, username, credential } }),
          secrets.payloadKey,
        );
        return success({ encryptData: encryptedText, iv });
      },
    },
  ];
}
