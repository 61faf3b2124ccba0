// The {code, data, msg} answer of every API endpoint; code 200 is success.

export const success = (data = null, msg = 'success') => ({ code: 200, data, msg });
export const failure = (code, msg) => ({ code, data: null, msg });

/**
 * The first listed member that is not a text, as a failure envelope; null when all are texts.
 * Members listed in `optional` may also be absent.
 */
export function missingTexts(source, names, optional = []) {
  for (const name of names) {
    const value = source[name];
    if (value === undefined && optional.includes(name)) continue;
    if (typeof value !== 'string') return failure(400, `${name} must be a text`);
  }
  return null;
}

export function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    'content-type': 'application/json; charset=utf-8',
    'content-length': Buffer.byteLength(text),
  });
  res.end(text);
}
