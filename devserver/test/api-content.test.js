import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { startTestServer } from './helpers/devserver.js';
import { adminPost, adminView, apiRequest, createAccount } from './helpers/http-client.js';

const run = promisify(execFile);
let server;
before(async () => {
  server = await startTestServer();
  await createAccount(server, 'CONT0001', 'contpw01');
});
after(() => server.close());

test('the TURN settings decrypt with the openssl command', async () => {
  const { body } = await apiRequest(server, 'POST', '/desk_config/rtc_config', {
    body: { uuid: 'CONT0001', password: 'contpw01' },
  });
  assert.equal(body.code, 200);
  assert.deepEqual(Object.keys(body.data), ['encryptData', 'iv']);
  assert.match(body.data.iv, /^[A-Za-z0-9]{16}$/);
  const hex = (text) => Buffer.from(text, 'utf8').toString('hex');
  const openssl = run('openssl', [
    'enc',
    '-d',
    '-aes-256-cbc',
    '-K',
    hex(server.secrets.payloadKey),
    '-iv',
    hex(body.data.iv),
    '-base64',
    '-A',
  ]);
  openssl.child.stdin.end(body.data.encryptData);
  const { stdout } = await openssl;
  assert.equal(
    stdout,
    JSON.stringify({
      turnserver: {
        urls: server.info.turn.urls,
        username: server.secrets.turnUsername,
        credential: server.secrets.turnPassword,
      },
    }),
  );

  const again = await apiRequest(server, 'POST', '/desk_config/rtc_config', {
    body: { uuid: 'CONT0001', password: 'contpw01' },
  });
  assert.notEqual(again.body.data.iv, body.data.iv, 'a fresh IV each time');
  const refused = await apiRequest(server, 'POST', '/desk_config/rtc_config', {
    body: { uuid: 'CONT0001', password: 'wrongpw1' },
  });
  assert.deepEqual([refused.body.code, refused.body.data], [403, null]);
});

test('content endpoints return the configured rows', async () => {
  const settings = {
    adConfig: [
      {
        id: 7,
        field_b: 'ad-fullscreen',
        field_c: 'https://example.invalid/ad.png',
        field_f: 'browser',
        field_g: 'https://example.invalid',
        field_h: '5',
      },
    ],
    globalMessages: [
      {
        id: 1,
        type: 'notification',
        title: 'low',
        content: '<p>a</p>',
        show_date: '2026-01-01',
        closable: 1,
        priority: 1,
      },
      { id: 2, type: 'system', title: 'high', content: '<p>b</p>', show_date: '2026-01-02', closable: 0, priority: 9 },
    ],
    versionConfig: {
      id: 3,
      type: 'pellimVersionConfig',
      version: '1.10.0',
      show_version: '1.10.0',
      force: 1,
      update_content: '<p>new</p>',
      update_date: '2026-02-01',
      download_windows_x64_exe: 'https://example.invalid/z.exe',
    },
    screenWallByDevice: { CONT0001: { setimg: 'cdn', delay: 500 } },
  };
  assert.equal((await adminPost(server, '/admin/settings', settings)).body.code, 200);

  const ads = await apiRequest(server, 'GET', '/desk_config/ad_config', { query: { field_a: 'pc' } });
  assert.deepEqual(ads.body.data, settings.adConfig);
  const messages = await apiRequest(server, 'GET', '/global_msg/global', {
    query: { orderName: 'priority', orderBy: 'desc', show: 0 },
  });
  assert.deepEqual(
    messages.body.data.map((message) => message.id),
    [2, 1],
  );

  const check = (version) =>
    apiRequest(server, 'GET', '/desk_version/check', { query: { version, type: 'pellimVersionConfig' } });
  const older = (await check('1.9.3')).body.data;
  assert.deepEqual(
    [older.checkUpdate, older.isUpdate, older.forceUpdate, older.show_version, older.updateContent],
    [1, 1, 1, '1.10.0', '<p>new</p>'],
  );
  assert.equal(older.download.download_windows_x64_exe, 'https://example.invalid/z.exe');
  assert.deepEqual([(await check('1.10.0')).body.data.isUpdate, (await check('2.0.0')).body.data.isUpdate], [0, 0]);
  assert.equal(
    (await apiRequest(server, 'GET', '/desk_version/check', { query: { version: '1.0.0', type: 'other' } })).body.code,
    400,
  );

  const wall = await apiRequest(server, 'GET', '/screen_wall/config', { query: { uuid: 'CONT0001' } });
  assert.deepEqual(wall.body.data, { maxkb: 100, scale: 10, quality: 10, delay: 500, setimg: 'cdn' });
  assert.equal(
    (await apiRequest(server, 'GET', '/screen_wall/config', { query: { uuid: 'NOBODY01' } })).body.code,
    404,
  );
});

test('settings are checked before they are taken', async () => {
  const cases = [
    [{ nonsense: 1 }, /unknown settings section/],
    [{ turnserver: { urls: 'turn:x' } }, /turnserver/],
    [{ sessionDefaults: { maxFramerate: 30 } }, /missing/],
    [{ forceUseMasterTurnserver: 'yes' }, /forceUseMasterTurnserver/],
  ];
  for (const [body, msg] of cases) {
    const { body: answer } = await adminPost(server, '/admin/settings', body);
    assert.equal(answer.code, 400, JSON.stringify(body));
    assert.match(answer.msg, msg);
  }
});

test('login records and clicks are kept for the admin view', async () => {
  const deviceInfo = JSON.stringify({ computerName: 'pc', buildNumber: 22631 });
  const first = await apiRequest(server, 'POST', '/login_record/create', {
    body: { uuid: 'CONT0001', system: 'windows_11', brand: 'windows-pc', model: '23H2', user_agent: deviceInfo },
  });
  const later = await apiRequest(server, 'POST', '/login_record/create', {
    body: { uuid: 'CONT0001', system: 'windows_11', brand: 'windows-pc', model: '23H2' },
  });
  const click = await apiRequest(server, 'POST', '/burying_point/create', {
    body: { type: 'ad-click', uuid: 'CONT0001', field_a: 7, field_b: 'ad-fullscreen', field_c: '' },
  });
  const badClick = await apiRequest(server, 'POST', '/burying_point/create', {
    body: { type: 'ad-click', uuid: 'CONT0001', field_a: {} },
  });
  assert.deepEqual([first.body.code, later.body.code, click.body.code, badClick.body.code], [200, 200, 200, 400]);
  const unknown = await apiRequest(server, 'POST', '/login_record/create', {
    body: { uuid: 'NOBODY01', system: 's', brand: 'b', model: 'm' },
  });
  assert.equal(unknown.body.code, 404);

  const view = await adminView(server);
  assert.deepEqual(
    view.loginRecords.recent.map((record) => record.userAgent),
    [undefined, deviceInfo],
  );
  assert.deepEqual(view.clicks.recent[0], {
    ...view.clicks.recent[0],
    type: 'ad-click',
    uuid: 'CONT0001',
    field_a: 7,
    field_c: '',
  });
});
