import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startTestServer } from './helpers/devserver.js';
import { apiRequest } from './helpers/http-client.js';

let server;
before(async () => {
  server = await startTestServer();
});
after(() => server.close());

test('a signed request is accepted and the same request with one changed member is refused', async () => {
  const register = await apiRequest(server, 'POST', '/desk_user/register', {
    body: { uuid: 'SIGN0001', password: 'pass0001' },
  });
  assert.deepEqual([register.status, register.body.code], [200, 200]);

  const signed = { uuid: 'SIGN0001', password: 'pass0001' };
  const accepted = await apiRequest(server, 'POST', '/desk_user/login', { body: signed });
  assert.deepEqual(accepted.body, { code: 200, data: null, msg: '登录成功' });
  const changed = await apiRequest(server, 'POST', '/desk_user/login', {
    body: { ...signed, password: 'pass0002' },
    signedBody: signed,
  });
  assert.equal(changed.status, 401);
  assert.deepEqual(changed.body, { code: 401, data: null, msg: 'signature mismatch' });
});

test('signature failures get HTTP 401 with a clear msg', async () => {
  const body = { uuid: 'SIGN0001', password: 'pass0001' };
  const replayed = { body, nonce: 'replayed-nonce-1', timestamp: Date.now() };
  await apiRequest(server, 'POST', '/desk_user/login', replayed);
  const cases = [
    ['no signature', { body, sign: false }, /missing X-Zarvo-Sign/],
    ['stale timestamp', { body, timestamp: Date.now() - 6 * 60_000 }, /stale/],
    ['replayed request', replayed, /already used/],
    ['GET signed over its query', { query: { uuid: 'SIGN0001' }, signedBody: { uuid: 'SIGN0001' } }, /mismatch/],
  ];
  for (const [name, options, msg] of cases) {
    const method = options.query ? 'GET' : 'POST';
    const path = options.query ? '/screen_wall/config' : '/desk_user/login';
    const { status, body: answer } = await apiRequest(server, method, path, options);
    assert.equal(status, 401, name);
    assert.equal(answer.code, 401, name);
    assert.match(answer.msg, msg, name);
  }
  const get = await apiRequest(server, 'GET', '/screen_wall/config', { query: { uuid: 'SIGN0001' } });
  assert.equal(get.body.code, 200, 'a GET is signed over an empty map');
});

test('malformed requests and unknown paths get 4xx envelopes', async () => {
  const cases = [
    ['unknown path', 'POST', '/desk_user/nothing', {}, 404],
    ['wrong method', 'GET', '/desk_user/login', {}, 405],
    ['signed body not JSON', 'POST', '/login_record/create', { rawBody: '{"uuid":', signedBody: {} }, 401],
    ['unsigned body not JSON', 'POST', '/screen_wall/set_img', { rawBody: '{"uuid":', sign: false }, 400],
  ];
  for (const [name, method, path, options, status] of cases) {
    const answer = await apiRequest(server, method, path, options);
    assert.equal(answer.status, status, name);
    assert.equal(answer.body.code, status, name);
  }
});

test('registration checks the code, the password and duplicates', async () => {
  const cases = [
    [{ uuid: 'SHORT01', password: 'pass0001' }, 400, '设备码须为8位字母或数字'],
    [{ uuid: 'BAD/CODE', password: 'pass0001' }, 400, '设备码须为8位字母或数字'],
    [{ uuid: 'REG00001', password: 'pass 001' }, 400, '连接密码须为8位字符，不含空格'],
    [{ uuid: 'REG00001', password: 'pass00001' }, 400, '连接密码须为8位字符，不含空格'],
    [{ uuid: 'REG00001' }, 400, 'password must be a text'],
    [{ uuid: 'REG00001', password: '密码密码密码密码' }, 200, '注册成功'],
    [{ uuid: 'REG00001', password: 'pass0001' }, 409, '设备码已被注册'],
  ];
  for (const [body, code, msg] of cases) {
    const answer = await apiRequest(server, 'POST', '/desk_user/register', { body });
    assert.deepEqual([answer.body.code, answer.body.msg], [code, msg], JSON.stringify(body));
  }
  const login = await apiRequest(server, 'POST', '/desk_user/login', {
    body: { uuid: 'REG00001', password: '密码密码密码密码' },
  });
  assert.equal(login.body.code, 200, 'non-ASCII password signs and verifies');
});

test('a password change takes effect and checks the old and the new password', async () => {
  await apiRequest(server, 'POST', '/desk_user/register', { body: { uuid: 'PWD00001', password: 'oldpass1' } });
  const update = (password, newPassword) =>
    apiRequest(server, 'PUT', '/desk_user/update_by_uuid', {
      body: { uuid: 'PWD00001', password, new_password: newPassword },
    });
  assert.equal((await update('wrongpw1', 'newpass1')).body.code, 403);
  assert.equal((await update('oldpass1', 'short')).body.code, 400);
  assert.equal((await update('oldpass1', 'oldpass1')).body.code, 400);
  assert.deepEqual((await update('oldpass1', 'newpass1')).body, { code: 200, data: null, msg: '更新连接密码成功' });
  const login = (password) => apiRequest(server, 'POST', '/desk_user/login', { body: { uuid: 'PWD00001', password } });
  assert.equal((await login('oldpass1')).body.code, 403);
  assert.equal((await login('newpass1')).body.code, 200);
});

test('repeated wrong passwords lock the code for a while, the right one included', async () => {
  await apiRequest(server, 'POST', '/desk_user/register', { body: { uuid: 'LOCK0001', password: 'rightpw1' } });
  const login = (password) => apiRequest(server, 'POST', '/desk_user/login', { body: { uuid: 'LOCK0001', password } });
  for (let i = 0; i < 10; i += 1) assert.equal((await login(`wrong${i}xx`)).body.code, 403);
  const locked = await login('rightpw1');
  assert.equal(locked.body.code, 429);
  assert.match(locked.body.msg, /一分钟后再试/);
});

test('the unsigned picture path is accepted without a signature and checks the password', async () => {
  await apiRequest(server, 'POST', '/desk_user/register', { body: { uuid: 'WALL0001', password: 'wallpw01' } });
  const picture = `data:image/webp;base64,${Buffer.from('RIFF....WEBPVP8 ').toString('base64')}`;
  const post = (password, base64) =>
    apiRequest(server, 'POST', '/screen_wall/set_img', {
      sign: false,
      body: { uuid: 'WALL0001', password, base64, url: '' },
    });
  assert.equal((await post('wallpw01', picture)).body.code, 200);
  assert.equal((await post('wrongpw1', picture)).body.code, 403);
  assert.equal((await post('wallpw01', 'not a data url')).body.code, 400);
});

test('request logs never carry passwords', () => {
  const log = server.logLines.join('\n');
  assert.ok(server.logLines.some((line) => line.includes('/desk_user/login')));
  for (const secret of [
    'pass0001',
    'oldpass1',
    'newpass1',
    'rightpw1',
    'wallpw01',
    '密码密码',
    server.secrets.signingSecret,
  ]) {
    assert.ok(!log.includes(secret), `log shows ${secret}`);
  }
});
