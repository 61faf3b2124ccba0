// What the content endpoints return and the session defaults, from DATA_DIR/settings.json.
// The file is written with the defaults on first start so it can be edited; the admin hook
// POST /admin/settings replaces whole sections at run time and saves them.
import path from 'node:path';
import { readJsonFile, writeJsonFile } from './json-file.js';

const DEFAULT_SETTINGS = {
  adConfig: [],
  globalMessages: [],
  versionConfig: {
    id: 1,
    type: 'pellimVersionConfig',
    force: 0,
    version: '0.0.0',
    show_version: '0.0.0',
    update_content: '',
    update_date: '',
    disable: 0,
    disable_msg: '',
    download_windows_x64_exe: '',
    download_linux_x64_deb: null,
    remark: '',
  },
  screenWall: { maxkb: 100, scale: 10, quality: 10, delay: 1000, setimg: 'http' },
  screenWallByDevice: {},
  turnserver: null,
  forceUseMasterTurnserver: false,
  sessionDefaults: {
    selectScreen: [0],
    minBitrate: 0.5,
    maxBitrate: 3,
    resolutionRatio: 1080,
    degradationPreference: 'balanced',
    maxFramerate: 30,
    audioInput: 'system',
    hide_cursor: false,
    disable_effects: false,
  },
};

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const isText = (value) => typeof value === 'string';

const CHECKS = {
  adConfig: (value) => Array.isArray(value) && value.every(isObject),
  globalMessages: (value) => Array.isArray(value) && value.every(isObject),
  versionConfig: (value) => isObject(value) && isText(value.version),
  screenWall: isObject,
  screenWallByDevice: (value) => isObject(value) && Object.values(value).every(isObject),
  turnserver: (value) =>
    value === null || (isObject(value) && isText(value.urls) && isText(value.username) && isText(value.credential)),
  forceUseMasterTurnserver: (value) => typeof value === 'boolean',
  sessionDefaults: isObject,
};

/** Throws with the section's name when a value does not fit. */
function checkSettings(partial, sessionDefaultsCheck) {
  if (!isObject(partial)) throw new Error('settings must be a JSON object');
  for (const [section, value] of Object.entries(partial)) {
    if (!(section in CHECKS)) throw new Error(`unknown settings section "${section}"`);
    if (!CHECKS[section](value)) throw new Error(`settings section "${section}" has the wrong shape`);
    if (section === 'sessionDefaults') sessionDefaultsCheck(value);
  }
}

/**
 * @param sessionDefaultsCheck throws when session defaults hold a bad value (shared with the
 *        check of a viewer's own parameters).
 */
export async function openSettings(dataDir, sessionDefaultsCheck) {
  const file = path.join(dataDir, 'settings.json');
  const stored = await readJsonFile(file);
  if (stored === undefined) await writeJsonFile(file, DEFAULT_SETTINGS, 0o600);
  const current = structuredClone(DEFAULT_SETTINGS);
  if (stored !== undefined) {
    try {
      checkSettings(stored, sessionDefaultsCheck);
    } catch (error) {
      throw new Error(`${file}: ${error.message}`);
    }
    Object.assign(current, stored);
  }
  let writing = Promise.resolve();
  return {
    get: (section) => current[section],
    all: () => current,
    /** Replaces the given sections (validated first) and saves the file. */
    async update(partial) {
      checkSettings(partial, sessionDefaultsCheck);
      Object.assign(current, structuredClone(partial));
      writing = writing.then(() => writeJsonFile(file, current, 0o600));
      await writing;
    },
  };
}
