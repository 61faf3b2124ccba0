import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import https from 'node:https';
import { after, before, test } from 'node:test';
import { startTestServer } from './helpers/devserver.js';
import { adminView, apiRequest, createAccount } from './helpers/http-client.js';

const DEVICE = 'COSD0001';
const PREFIX = 'zarvo-desk/img/';
let server;
let ca;

before(async () => {
  server = await startTestServer();
  await createAccount(server, DEVICE, 'cospass1');
  ca = await readFile(server.info.caFile);
});
after(() => server.close());

/** An HTTPS request that trusts only the service's own CA, as the agent will. */
function storageRequest(method, url, headers = {}, body) {
  return new Promise((resolve, reject) => {
    const request = https.request(url, { method, headers, ca }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () =>
        resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }),
      );
    });
    request.on('error', reject);
    request.end(body);
  });
}

const sts = (key, password = 'cospass1', prefix = PREFIX) =>
  apiRequest(server, 'GET', '/tencentcloud_cos/screenwall_sts', {
    query: { uuid: DEVICE, password, prefix, key },
  });

test("upload credentials are issued only for the device's own folder", async () => {
  const cases = [
    [`${PREFIX}screenwall/${DEVICE}/2026/03/07/09-05-01-x7Kq2mZp.jpg`, 'cospass1', PREFIX, 200],
    [`${PREFIX}screenwall/${DEVICE}/a.jpg`, 'wrongpw1', PREFIX, 403],
    [`${PREFIX}screenwall/OTHER001/a.jpg`, 'cospass1', PREFIX, 400],
    [`${PREFIX}screenwall/${DEVICE}/../OTHER001/a.jpg`, 'cospass1', PREFIX, 400],
    [`${PREFIX}screenwall/${DEVICE}//a.jpg`, 'cospass1', PREFIX, 400],
    [`${PREFIX}screenwall/${DEVICE}/a.jpg`, 'cospass1', 'other/', 400],
  ];
  for (const [key, password, prefix, code] of cases) {
    const { body } = await sts(key, password, prefix);
    assert.equal(body.code, code, key);
    if (code === 200) {
      assert.deepEqual(Object.keys(body.data), ['cosHost', 'cosKey', 'authorization', 'securityToken', 'expiredTime']);
      assert.deepEqual([body.data.cosHost, body.data.cosKey], [server.info.cdnHost, key]);
    }
  }
});

test('the storage PUT refuses wrong headers and stores the picture under the CDN address', async () => {
  const key = `${PREFIX}screenwall/${DEVICE}/2026/03/07/09-05-02-AbCdEfGh.jpg`;
  const { data } = (await sts(key)).body;
  const url = `https://${data.cosHost}/${data.cosKey}`;
  const picture = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 0xff, 0xd9]);
  const headers = {
    'Content-Length': picture.length,
    'Content-Type': 'image/jpeg',
    Authorization: data.authorization,
    'x-cos-security-token': data.securityToken,
    Host: data.cosHost,
  };
  const refusals = [
    ['wrong Authorization', { ...headers, Authorization: `${data.authorization}x` }, 403],
    ['missing Authorization', { ...headers, Authorization: undefined }, 403],
    ['wrong security token', { ...headers, 'x-cos-security-token': 'nope' }, 403],
    ['missing security token', { ...headers, 'x-cos-security-token': undefined }, 403],
    ['not a picture', { ...headers, 'Content-Type': 'text/plain' }, 400],
  ];
  for (const [name, wrong, status] of refusals) {
    const clean = Object.fromEntries(Object.entries(wrong).filter(([, value]) => value !== undefined));
    assert.equal((await storageRequest('PUT', url, clean, picture)).status, status, name);
  }
  const otherKey = `${PREFIX}screenwall/${DEVICE}/other.jpg`;
  assert.equal(
    (await storageRequest('PUT', `https://${data.cosHost}/${otherKey}`, headers, picture)).status,
    403,
    'a grant covers its key only',
  );

  assert.equal((await storageRequest('PUT', url, headers, picture)).status, 200);
  assert.equal((await storageRequest('PUT', url, headers, picture)).status, 403, 'a grant is used once');

  const served = await storageRequest('GET', `https://${server.info.cdnHost}/${key}`);
  assert.deepEqual([served.status, served.headers['content-type']], [200, 'image/jpeg']);
  assert.deepEqual(served.body, picture);
  assert.equal((await storageRequest('GET', `https://${server.info.cdnHost}/${PREFIX}missing.jpg`)).status, 404);

  const report = (reportedUrl) =>
    apiRequest(server, 'POST', '/screen_wall/set_img', {
      sign: false,
      body: { uuid: DEVICE, password: 'cospass1', base64: '', url: reportedUrl },
    });
  assert.equal((await report(`https://${server.info.cdnHost}/${key}`)).body.code, 200);
  assert.equal((await report('https://elsewhere.invalid/a.jpg')).body.code, 400);
  assert.equal((await report('')).body.code, 200, 'an empty picture reports an empty address');
  const pictures = (await adminView(server)).pictures.recent;
  assert.deepEqual(
    pictures.slice(0, 2).map((record) => [record.via, record.stored ?? null, record.empty ?? false]),
    [
      ['http', null, true],
      ['http-url', true, false],
    ],
  );
  assert.equal(pictures[2].via, 'upload');
});
