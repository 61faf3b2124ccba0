// Encrypted payloads as the clients decrypt them: AES-256-CBC with PKCS#7 padding, Base64
// ciphertext, key = UTF-8 bytes of the 32-character payload key, IV = UTF-8 bytes of a
// 16-character random text sent beside the ciphertext.
import { createCipheriv, randomInt } from 'node:crypto';

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';

export function randomText(length) {
  let text = '';
  for (let i = 0; i < length; i += 1) text += ALPHABET[randomInt(ALPHABET.length)];
  return text;
}

function keyBytes(payloadKey) {
  const key = Buffer.from(payloadKey, 'utf8');
  if (key.length !== 32) throw new Error('the payload key must be 32 bytes of UTF-8');
  return key;
}

/** @returns {{encryptedText: string, iv: string}} */
export function encryptPayload(plaintext, payloadKey) {
  const iv = randomText(16);
  const cipher = createCipheriv('aes-256-cbc', keyBytes(payloadKey), Buffer.from(iv, 'utf8'));
  const encrypted = Buffer.concat([cipher.update(plaintext, 'utf8'), cipher.final()]);
  return { encryptedText: encrypted.toString('base64'), iv };
}
