import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { isLoopbackAddress } from '../src/admin/loopback.js';
import { startTestServer } from './helpers/devserver.js';
import { adminPost, adminView } from './helpers/http-client.js';

let server;
before(async () => {
  server = await startTestServer();
});
after(() => server.close());

test('only loopback addresses count as loopback', () => {
  const cases = [
    ['127.0.0.1', true],
    ['127.8.9.10', true],
    ['::1', true],
    ['::ffff:127.0.0.1', true],
    ['192.0.2.2', false],
    ['::ffff:192.0.2.2', false],
    ['fd00::2', false],
    ['0.0.0.0', false],
    ['::', false],
    [undefined, false],
  ];
  for (const [address, loopback] of cases) assert.equal(isLoopbackAddress(address), loopback, String(address));
});

test('admin hooks take JSON only and say what is wrong', async () => {
  const plain = await fetch(new URL('/admin/accounts', server.info.api), {
    method: 'POST',
    body: '{"uuid":"FORM0001","password":"formpw01"}',
  });
  assert.equal(plain.status, 415, 'a form post (what a foreign page could send) is refused');
  const cases = [
    ['/admin/nothing', {}, 404, 404],
    ['/admin/accounts', { uuid: 'BAD', password: 'formpw01' }, 200, 400],
    ['/admin/verify-turn', { deskUserUuid: 'OFFLINE1' }, 200, 404],
    ['/admin/signal', { deskUserUuid: 'OFFLINE1', event: 'remoteCmd' }, 200, 404],
    ['/admin/udp-command', { deskUserUuid: 'OFFLINE1', message: 'text' }, 200, 400],
  ];
  for (const [path, body, status, code] of cases) {
    const answer = await adminPost(server, path, body);
    assert.deepEqual([answer.status, answer.body.code], [status, code], path);
  }
  assert.deepEqual((await adminView(server)).accounts, []);
});

test('the admin view masks credentials', async () => {
  const turnserver = { urls: 'turn:127.0.0.1:3478', username: 'someone', credential: 'turn-secret-value' };
  assert.equal((await adminPost(server, '/admin/settings', { turnserver })).body.code, 200);
  const text = JSON.stringify(await adminView(server));
  assert.ok(!text.includes('turn-secret-value'));
  assert.match(text, /"credential":"\*\*\*"/);
});
