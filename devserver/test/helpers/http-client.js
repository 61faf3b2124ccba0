// Requests as the agent sends them: identification headers, timestamp, nonce and the MD5 signature
// over the sorted body members plus the secret (written independently of the server's code).
import { createHash, randomBytes } from 'node:crypto';

export function agentSignature(body, secret, nonce, timestamp) {
  const members = { ...body, secretKey: secret };
  const sorted = Object.fromEntries(
    Object.keys(members)
      .sort()
      .map((key) => [key, members[key]]),
  );
  return createHash('md5')
    .update(`${JSON.stringify(sorted)}${nonce}${timestamp}`, 'utf8')
    .digest('hex');
}

/**
 * @param options.body JSON body (POST/PUT); options.query query parameters; options.rawBody sends a
 *        text as it stands; options.signedBody signs this instead of the body; options.sign false sends
 *        an empty signature; options.nonce / options.timestamp override the generated ones.
 */
export async function apiRequest(server, method, path, options = {}) {
  const { body, query, rawBody, signedBody, sign = true } = options;
  const nonce = options.nonce ?? randomBytes(8).toString('hex');
  const timestamp = options.timestamp ?? Date.now();
  const signature = sign
    ? agentSignature(
        signedBody ?? (method === 'GET' ? {} : (body ?? {})),
        server.secrets.signingSecret,
        nonce,
        timestamp,
      )
    : '';
  const url = new URL(path, server.info.api);
  for (const [key, value] of Object.entries(query ?? {})) url.searchParams.set(key, String(value));
  const response = await fetch(url, {
    method,
    headers: {
      'content-type': 'application/json',
      'X-Zarvo-Env': 'windows',
      'X-Zarvo-App': 'zarvo_desk',
      'X-Zarvo-Appver': '1.0.0',
      'X-Zarvo-Timestamp': String(timestamp),
      'X-Zarvo-Nonce': nonce,
      'X-Zarvo-Sign': signature,
    },
    body: method === 'GET' ? undefined : (rawBody ?? JSON.stringify(body ?? {})),
  });
  return { status: response.status, body: await response.json() };
}

export async function adminPost(server, path, body) {
  const response = await fetch(new URL(path, server.info.api), {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
}

export async function adminView(server) {
  const response = await fetch(new URL('/admin', server.info.api));
  return (await response.json()).data;
}

export async function createAccount(server, uuid, password) {
  const { body } = await adminPost(server, '/admin/accounts', { uuid, password });
  if (body.code !== 200) throw new Error(`account ${uuid}: ${body.msg}`);
}

/** Polls the admin view until `ready(view)` holds; fails after `timeoutMs`. */
export async function waitForView(server, ready, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const view = await adminView(server);
    if (ready(view)) return view;
    if (Date.now() > deadline) throw new Error('the admin view never showed the expected state');
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}
