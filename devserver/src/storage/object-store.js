// Pictures on disk under DATA_DIR/objects, addressed by their storage key ("zarvo-desk/img/...").
import { promises as fs } from 'node:fs';
import path from 'node:path';

export const STORAGE_PREFIX = 'zarvo-desk/img/';
const SEGMENT = '[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}';
const KEY_FORM = new RegExp(`^zarvo-desk/img/(?:${SEGMENT}/){0,8}${SEGMENT}$`);
const TYPES_BY_EXTENSION = { '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.webp': 'image/webp', '.png': 'image/png' };

/** A key is safe when every segment is plain (no "..", no empty segment) and it lies under the prefix. */
export function isValidKey(key) {
  return typeof key === 'string' && key.length <= 512 && KEY_FORM.test(key);
}

export function openObjectStore(root) {
  const contentTypes = new Map();
  const fileOf = (key) => {
    if (!isValidKey(key)) throw new Error(`invalid storage key: ${key}`);
    return path.join(root, ...key.split('/'));
  };
  return {
    async put(key, bytes, contentType) {
      const file = fileOf(key);
      await fs.mkdir(path.dirname(file), { recursive: true });
      await fs.writeFile(file, bytes);
      contentTypes.set(key, contentType);
    },

    /** @returns {Promise<{bytes: Buffer, contentType: string} | null>} */
    async get(key) {
      if (!isValidKey(key)) return null;
      try {
        const bytes = await fs.readFile(fileOf(key));
        const contentType =
          contentTypes.get(key) ?? TYPES_BY_EXTENSION[path.extname(key)] ?? 'application/octet-stream';
        return { bytes, contentType };
      } catch (error) {
        if (error.code === 'ENOENT' || error.code === 'EISDIR') return null;
        throw error;
      }
    },

    async remove(key) {
      contentTypes.delete(key);
      await fs.rm(fileOf(key), { force: true });
    },
  };
}
