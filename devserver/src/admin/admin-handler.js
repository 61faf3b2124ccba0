// The admin view (GET /admin) and the hooks tests drive the system with (POST /admin/...).
// Loopback connections only; POSTs must be JSON, which a cross-site page cannot send unasked.
import { BodyTooLarge, readBody } from '../http/body.js';
import { failure, sendJson, success } from '../http/envelope.js';
import { mask } from '../log.js';
import { isLoopbackAddress } from './loopback.js';
import { adminHooks } from './hooks.js';

const ADMIN_BODY_LIMIT = 1024 * 1024;

export function createAdminHandler(services) {
  const { logger } = services;
  const hooks = adminHooks(services);

  // Through JSON first, so lists render as they serialise; then every credential is masked.
  const view = () =>
    mask(
      JSON.parse(
        JSON.stringify({
          accounts: services.accounts.list(),
          ...services.hub.view(),
          udp: services.udp.view(),
          pictures: services.pictures.recent,
          loginRecords: services.records.logins,
          clicks: services.records.clicks,
          turn: services.turnView(),
          settings: services.settings.all(),
        }),
      ),
    );

  async function answer(req, url) {
    if (!isLoopbackAddress(req.socket.localAddress) || !isLoopbackAddress(req.socket.remoteAddress)) {
      return [403, failure(403, 'admin endpoints answer on loopback only')];
    }
    if (url.pathname === '/admin' && req.method === 'GET') return [200, success(view())];
    const hook = hooks[url.pathname];
    if (!hook) return [404, failure(404, `no admin endpoint ${url.pathname}`)];
    if (req.method !== 'POST') return [405, failure(405, `${url.pathname} takes POST`)];
    if (!/^application\/json\b/i.test(req.headers['content-type'] ?? '')) {
      return [415, failure(415, 'admin hooks take Content-Type: application/json')];
    }
    let body;
    try {
      body = JSON.parse((await readBody(req, ADMIN_BODY_LIMIT)).toString('utf8'));
    } catch (error) {
      if (error instanceof BodyTooLarge) return [413, failure(413, error.message)];
      return [400, failure(400, 'the body must be JSON')];
    }
    if (typeof body !== 'object' || body === null || Array.isArray(body))
      return [400, failure(400, 'the body must be a JSON object')];
    return [200, await hook(body)];
  }

  return async (req, res, url) => {
    const [status, envelope] = await answer(req, url);
    req.resume();
    sendJson(res, status, envelope);
    logger.info(
      `admin ${req.method} ${url.pathname} -> HTTP ${status} code ${envelope.code}`,
      envelope.code === 200 ? undefined : { msg: envelope.msg },
    );
  };
}
