// Screen-wall pictures from every transport (HTTP, signalling, UDP, storage upload): stored under
// the device's folder, served at the CDN address, listed in the admin view. Older pictures of a
// device are removed once it has more than KEEP_PER_DEVICE.
import { randomText } from '../signing/payload-crypto.js';
import { RecentList } from '../util/recent-list.js';
import { STORAGE_PREFIX } from './object-store.js';

const DATA_URL = /^data:image\/(webp|jpeg|png);base64,([A-Za-z0-9+/]*={0,2})$/;
const EXTENSIONS = { webp: 'webp', jpeg: 'jpg', png: 'png' };
const KEEP_PER_DEVICE = 200;

export const deviceFolder = (uuid) => `${STORAGE_PREFIX}screenwall/${uuid}/`;

export class ScreenWallPictures {
  /** @param cdnBase () => "https://host:port", the address pictures are served at */
  constructor({ objectStore, cdnBase }) {
    this.objectStore = objectStore;
    this.cdnBase = cdnBase;
    this.recent = new RecentList(50);
    this.keysByDevice = new Map();
  }

  urlOf(key) {
    return `${this.cdnBase()}/${key}`;
  }

  /**
   * A picture pushed as a data URL (base64 non-empty) or reported by its CDN address (url).
   * @returns {Promise<{ok: true} | {ok: false, code: number, msg: string}>}
   */
  async accept({ uuid, base64, url, via }) {
    if (base64) {
      const match = DATA_URL.exec(base64);
      if (!match) return { ok: false, code: 400, msg: 'base64 must be a data:image/(webp|jpeg|png);base64 URL' };
      const key = `${deviceFolder(uuid)}${via}-${Date.now()}-${randomText(6)}.${EXTENSIONS[match[1]]}`;
      const bytes = Buffer.from(match[2], 'base64');
      await this.objectStore.put(key, bytes, `image/${match[1]}`);
      await this.#keep(uuid, key);
      this.recent.add({ uuid, via, at: new Date().toISOString(), bytes: bytes.length, url: this.urlOf(key) });
      return { ok: true };
    }
    if (url) {
      const base = `${this.cdnBase()}/`;
      if (!url.startsWith(base)) return { ok: false, code: 400, msg: `url must be a picture address under ${base}` };
      const stored = (await this.objectStore.get(url.slice(base.length))) !== null;
      this.recent.add({ uuid, via: `${via}-url`, at: new Date().toISOString(), url, stored });
      return { ok: true };
    }
    this.recent.add({ uuid, via, at: new Date().toISOString(), empty: true });
    return { ok: true };
  }

  /** Records a picture that arrived by a storage upload. */
  async uploaded({ uuid, key, bytes }) {
    await this.#keep(uuid, key);
    this.recent.add({ uuid, via: 'upload', at: new Date().toISOString(), bytes, url: this.urlOf(key) });
  }

  async #keep(uuid, key) {
    const keys = this.keysByDevice.get(uuid) ?? [];
    keys.push(key);
    this.keysByDevice.set(uuid, keys);
    while (keys.length > KEEP_PER_DEVICE) await this.objectStore.remove(keys.shift());
  }
}
