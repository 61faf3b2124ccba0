// Writes signature_vectors.json: known answers for the request signature, computed here with plain
// JSON.stringify and node:crypto, independently of the agent's code. Run: node make_signature_vectors.mjs
import { createHash } from 'node:crypto';
import { writeFileSync } from 'node:fs';

const secret = 'emFydm9kZXNrLXVuaXQtdGVzdC1zaWduLXNlY3JldCE=';
const nonce = 'aB3dE5fG7hJ9kL1m';
const timestamp = 1718000000123;

// Bodies as JSON texts, so the agent's test reads each member order exactly as written here.
const cases = [
  ['login, uuid first', '{"uuid":"AB12CD34","password":"pass1234"}'],
  ['login, password first', '{"password":"pass1234","uuid":"AB12CD34"}'],
  ['nested object keeps its order', '{"sender":"s1","data":{"zeta":1,"alpha":[3,{"y":true,"x":null}]},"msgType":"message"}'],
  ['non-ASCII keys sorted by UTF-16 code units', '{"\uff5e":"全角","\ud83d\ude00":"emoji","é":"ü","z":"设备"}'],
  ['control characters', '{"text":"a\\b\\t\\n\\f\\r\\u0001\\u001f\\u007f\\"\\\\/end"}'],
  ['caller-supplied secretKey is overwritten', '{"secretKey":"not-the-secret","uuid":"AB12CD34"}'],
  ['empty body (every GET)', '{}'],
  ['integers and literals', '{"show":0,"neg":-42,"count":1234567890123,"flag":true,"none":null}'],
];

function signingText(body) {
  const members = { ...JSON.parse(body), secretKey: secret };
  const keys = Object.keys(members).sort();  // default sort: UTF-16 code units
  const json = `{${keys.map((key) => `${JSON.stringify(key)}:${JSON.stringify(members[key])}`).join(',')}}`;
  return `${json}${nonce}${timestamp}`;
}

const vectors = cases.map(([name, body]) => {
  const text = signingText(body);
  return { name, body, signingText: text, sign: createHash('md5').update(text, 'utf8').digest('hex') };
});
writeFileSync(new URL('signature_vectors.json', import.meta.url),
  `${JSON.stringify({ secret, nonce, timestamp, vectors }, null, 2)}\n`);
