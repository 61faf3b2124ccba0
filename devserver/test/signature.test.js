import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import test from 'node:test';
import { computeSignature, NonceCache, signingText, verifySignature } from '../src/signing/signature.js';
import { agentSignature } from './helpers/http-client.js';

const SECRET = 'c2VjcmV0LXNlY3JldC1zZWNyZXQtc2VjcmV0LXNlYyE=';
const NONCE = 'AbCdEfGh12345678';
const TIMESTAMP = 1767225600000;

test('the signed text sorts the top level and appends nonce and timestamp', () => {
  const uuidFirst = signingText('{"uuid":"AB12CD34","password":"pw123456"}', SECRET, NONCE, TIMESTAMP);
  const passwordFirst = signingText('{ "password" : "pw123456", "uuid": "AB12CD34" }', SECRET, NONCE, TIMESTAMP);
  assert.equal(uuidFirst, `{"password":"pw123456","secretKey":"${SECRET}","uuid":"AB12CD34"}${NONCE}${TIMESTAMP}`);
  assert.equal(passwordFirst, uuidFirst);
  assert.equal(signingText('', SECRET, NONCE, TIMESTAMP), `{"secretKey":"${SECRET}"}${NONCE}${TIMESTAMP}`);
});

test('the signed text keeps what the client wrote below the top level', () => {
  const cases = [
    [
      'nested member order, integer-like keys included',
      '{"data":{"b":1,"10":2,"2":3}}',
      '{"data":{"b":1,"10":2,"2":3},',
    ],
    ['number literals as written', '{"scale":1.0,"big":1e+21,"n":-0.5}', '{"big":1e+21,"n":-0.5,"scale":1.0,'],
    [
      'non-ASCII unescaped, escapes as JSON.stringify',
      '{"t":"设备\\u00e9\\n\\u0001\\"\\\\/"}',
      '"t":"设备é\\n\\u0001\\"\\\\/"}',
    ],
    ['arrays and literals', '{"a":[true,false,null,[],{}]}', '{"a":[true,false,null,[],{}],'],
    ['a secretKey member is replaced', `{"secretKey":"mine"}`, `{"secretKey":"${SECRET}"}`],
    [
      'UTF-16 code unit order of keys',
      '{"é":1,"Z":2,"a":3,"😀":4,"\uffff":5}',
      `{"Z":2,"a":3,"secretKey":"${SECRET}","é":1,"😀":4,"\uffff":5}`,
    ],
  ];
  for (const [name, body, part] of cases) {
    const text = signingText(body, SECRET, NONCE, TIMESTAMP);
    assert.ok(text.includes(part), `${name}: ${text}`);
  }
});

test('the server signature equals the one a JSON.stringify client computes', () => {
  const body = {
    msgType: 'message',
    sender: 'abc',
    receiver: 'def',
    data: { type: 'verifyTurnServerResult', code: 0, msg: '验证成功' },
  };
  assert.equal(
    computeSignature(JSON.stringify(body), SECRET, NONCE, TIMESTAMP),
    agentSignature(body, SECRET, NONCE, TIMESTAMP),
  );
  const expected = createHash('md5').update(`{"secretKey":"${SECRET}"}${NONCE}${TIMESTAMP}`).digest('hex');
  assert.equal(computeSignature('', SECRET, NONCE, TIMESTAMP), expected);
});

test('bodies that are not one JSON object cannot be signed', () => {
  for (const body of ['[1]', '"x"', '{"a":1}x', '{"a":01}', '{"a":"\u0001"}', '{"a":1,}', '{', '{"a":tru}']) {
    assert.throws(() => signingText(body, SECRET, NONCE, TIMESTAMP), SyntaxError, body);
  }
  assert.throws(() => signingText(`${'['.repeat(100)}${']'.repeat(100)}`, SECRET, NONCE, TIMESTAMP), /too deep|object/);
});

test('verification refuses every broken header and a replayed nonce', () => {
  const now = TIMESTAMP;
  const body = '{"uuid":"AB12CD34"}';
  const good = {
    'x-zarvo-sign': computeSignature(body, SECRET, NONCE, String(now)),
    'x-zarvo-nonce': NONCE,
    'x-zarvo-timestamp': String(now),
  };
  const verify = (headers, options = {}) =>
    verifySignature({
      headers,
      rawBody: options.rawBody ?? body,
      secret: SECRET,
      now: options.now ?? now,
      windowMs: 300_000,
      nonces: options.nonces ?? new NonceCache(300_000),
    });
  assert.deepEqual(verify(good), { ok: true });
  const cases = [
    ['no signature', { ...good, 'x-zarvo-sign': '' }, {}, /missing X-Zarvo-Sign/],
    ['no nonce', { ...good, 'x-zarvo-nonce': undefined }, {}, /Nonce/],
    ['timestamp not digits', { ...good, 'x-zarvo-timestamp': '12a' }, {}, /Timestamp/],
    ['timestamp six minutes old', good, { now: now + 360_000 }, /stale/],
    ['timestamp six minutes ahead', good, { now: now - 360_000 }, /stale/],
    ['upper-case hex', { ...good, 'x-zarvo-sign': good['x-zarvo-sign'].toUpperCase() }, {}, /lower-case/],
    ['changed body', good, { rawBody: '{"uuid":"AB12CD35"}' }, /mismatch/],
    ['body not an object', good, { rawBody: '[]' }, /cannot be signed/],
  ];
  for (const [name, headers, options, reason] of cases) {
    const result = verify(headers, options);
    assert.equal(result.ok, false, name);
    assert.match(result.msg, reason, name);
  }
  const nonces = new NonceCache(300_000);
  assert.equal(verify(good, { nonces }).ok, true);
  assert.match(verify(good, { nonces }).msg, /already used/);
  assert.equal(verify(good, { nonces, now: now + 10 * 300_000 }).ok, false, 'still stale, not replayable later');
});
