// HTTPS object storage: PUT with the credentials handed out by the STS endpoint, GET at the CDN address.
import { createHash } from 'node:crypto';
import https from 'node:https';
import { promises as fs } from 'node:fs';
import { BodyTooLarge, readBody } from '../http/body.js';
import { sendJson } from '../http/envelope.js';

const PICTURE_LIMIT = 8 * 1024 * 1024;

export async function createStorageServer({ tls, objectStore, grants, pictures, logger }) {
  const [cert, key] = await Promise.all([fs.readFile(tls.certFile), fs.readFile(tls.keyFile)]);

  const handle = async (req, res) => {
    const objectKey = new URL(req.url, 'https://storage').pathname.slice(1);
    const answer = (status, msg) => {
      req.resume(); // drains a body that was not read
      sendJson(res, status, { code: status, msg });
      logger.info(`storage ${req.method} /${objectKey} -> HTTP ${status}`, status === 200 ? undefined : { msg });
    };
    if (req.method === 'GET') {
      const object = await objectStore.get(objectKey);
      if (!object) return answer(404, 'no such object');
      res.writeHead(200, {
        'content-type': object.contentType,
        'content-length': object.bytes.length,
        'cache-control': 'no-store',
      });
      res.end(object.bytes);
      return logger.info(`storage GET /${objectKey} -> HTTP 200 (${object.bytes.length} bytes)`);
    }
    if (req.method !== 'PUT') return answer(405, 'only PUT and GET');
    const contentType = req.headers['content-type'] ?? '';
    if (!/^image\/[a-z0-9.+-]+$/i.test(contentType)) return answer(400, 'Content-Type must be an image type');
    const grant = grants.consume(objectKey, req.headers.authorization, req.headers['x-cos-security-token']);
    if (!grant.ok) return answer(403, grant.reason);
    const bytes = await readBody(req, PICTURE_LIMIT);
    await objectStore.put(objectKey, bytes, contentType);
    await pictures.uploaded({ uuid: grant.uuid, key: objectKey, bytes: bytes.length });
    res.setHeader('etag', `"${createHash('md5').update(bytes).digest('hex')}"`);
    return answer(200, 'stored');
  };

  return https.createServer({ cert, key }, (req, res) => {
    handle(req, res).catch((error) => {
      if (error instanceof BodyTooLarge) {
        sendJson(res, 413, { code: 413, msg: error.message });
        return;
      }
      logger.error(`storage ${req.method} failed: ${error.stack ?? error}`);
      if (!res.headersSent) sendJson(res, 500, { code: 500, msg: 'internal error' });
    });
  });
}
