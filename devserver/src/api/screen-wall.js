// Screen-wall configuration and pictures pushed through the API.
import { failure, missingTexts, success } from '../http/envelope.js';

export function screenWallRoutes({ accounts, settings, pictures }) {
  return [
    {
      method: 'GET',
      path: '/screen_wall/config',
      async handle({ query }) {
        const bad = missingTexts(query, ['uuid']);
        if (bad) return bad;
        if (!accounts.has(query.uuid)) return failure(404, 'unknown device code');
        return success({ ...settings.get('screenWall'), ...settings.get('screenWallByDevice')[query.uuid] });
      },
    },
    {
      method: 'POST',
      path: '/screen_wall/set_img',
      unsigned: true, // clients send this path without a signature; the password authenticates it
      async handle({ body }) {
        const bad = missingTexts(body, ['uuid', 'password', 'base64', 'url'], ['base64', 'url']);
        if (bad) return bad;
        const auth = await accounts.authenticate(body.uuid, body.password);
        if (!auth.ok) return failure(auth.code, auth.msg);
        const result = await pictures.accept({ uuid: body.uuid, base64: body.base64, url: body.url, via: 'http' });
        return result.ok ? success() : failure(result.code, result.msg);
      },
    },
  ];
}
