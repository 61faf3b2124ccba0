// The HTTP front door: routes /admin to the admin handler, checks every API request's signature,
// decodes its body and answers with the envelope. One log line per request, credentials masked.
import { BodyTooLarge, readBody } from './body.js';
import { failure, sendJson } from './envelope.js';
import { NonceCache, verifySignature } from '../signing/signature.js';

export const BODY_LIMIT = 8 * 1024 * 1024;
const TIMESTAMP_WINDOW_MS = 5 * 60 * 1000;

const isPlainObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

function parseJsonObject(raw) {
  if (raw.trim() === '') return {};
  const value = JSON.parse(raw);
  if (!isPlainObject(value)) throw new SyntaxError('not an object');
  return value;
}

/**
 * @param routes [{method, path, unsigned?, handle({body, query}) → envelope}]
 * @param admin (req, res, url) → Promise; answers everything under /admin itself
 */
export function createApiHandler({ routes, admin, signingSecret, logger }) {
  const table = new Map(routes.map((route) => [route.path, route]));
  const nonces = new NonceCache(TIMESTAMP_WINDOW_MS);

  return async (req, res) => {
    const started = Date.now();
    const url = new URL(req.url, 'http://devserver');
    const query = Object.fromEntries(url.searchParams);
    let body;
    const finish = (status, envelope) => {
      req.resume(); // drains a body that was not read
      sendJson(res, status, envelope);
      logger.info(
        `${req.method} ${url.pathname} -> HTTP ${status} code ${envelope.code} (${Date.now() - started} ms)`,
        {
          query,
          body,
          app: req.headers['x-zarvo-app'],
          env: req.headers['x-zarvo-env'],
          appver: req.headers['x-zarvo-appver'],
          ...(envelope.code === 200 ? {} : { msg: envelope.msg }),
        },
      );
    };
    try {
      if (url.pathname === '/admin' || url.pathname.startsWith('/admin/')) {
        await admin(req, res, url);
        return;
      }
      const route = table.get(url.pathname);
      if (!route) return finish(404, failure(404, `no endpoint ${url.pathname}`));
      if (req.method !== route.method) return finish(405, failure(405, `${url.pathname} takes ${route.method}`));
      const raw = (await readBody(req, BODY_LIMIT)).toString('utf8');
      if (!route.unsigned) {
        const check = verifySignature({
          headers: req.headers,
          rawBody: route.method === 'GET' ? '' : raw,
          secret: signingSecret,
          now: Date.now(),
          windowMs: TIMESTAMP_WINDOW_MS,
          nonces,
        });
        if (!check.ok) return finish(401, failure(401, check.msg));
      }
      try {
        body = route.method === 'GET' ? {} : parseJsonObject(raw);
      } catch {
        return finish(400, failure(400, 'the body must be a JSON object'));
      }
      return finish(200, await route.handle({ body, query }));
    } catch (error) {
      if (error instanceof BodyTooLarge) return finish(413, failure(413, error.message));
      logger.error(`${req.method} ${url.pathname} failed: ${error.stack ?? error}`);
      if (!res.headersSent) finish(500, failure(500, 'internal error'));
      return undefined;
    }
  };
}
