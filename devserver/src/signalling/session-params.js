// The stream and capture parameters a device receives in "startRtcResult": the viewer's own
// choices where it made them, the configured defaults elsewhere.

const DEGRADATION_PREFERENCES = ['maintain-framerate', 'maintain-resolution', 'balanced'];
const isBitrate = (value) => typeof value === 'number' && value > 0 && value <= 1000;

const CHECKS = {
  selectScreen: [
    (value) =>
      Array.isArray(value) &&
      value.length <= 16 &&
      value.every((index) => Number.isInteger(index) && index >= 0 && index < 64),
    'a list of at most 16 screen positions (integers 0-63)',
  ],
  minBitrate: [isBitrate, 'megabits per second, above 0 and at most 1000'],
  maxBitrate: [isBitrate, 'megabits per second, above 0 and at most 1000'],
  resolutionRatio: [
    (value) => Number.isInteger(value) && value >= 1 && value <= 10000,
    'a picture height in pixels, 1-10000',
  ],
  degradationPreference: [(value) => DEGRADATION_PREFERENCES.includes(value), DEGRADATION_PREFERENCES.join(', ')],
  maxFramerate: [(value) => Number.isInteger(value) && value >= 0 && value <= 240, 'frames per second, 0-240'],
  audioInput: [(value) => typeof value === 'string' && value.length <= 32, 'a text such as "system" or "microphone"'],
  hide_cursor: [(value) => typeof value === 'boolean', 'true or false'],
  disable_effects: [(value) => typeof value === 'boolean', 'true or false'],
};

const SESSION_PARAM_NAMES = Object.keys(CHECKS);

/** Throws an Error naming the first bad member. With complete, every parameter must be present. */
export function checkSessionParams(params, { complete = false } = {}) {
  for (const name of SESSION_PARAM_NAMES) {
    if (params[name] === undefined) {
      if (complete) throw new Error(`${name} is missing`);
      continue;
    }
    const [check, expected] = CHECKS[name];
    if (!check(params[name])) throw new Error(`${name} must be ${expected}`);
  }
  if (complete) {
    const unknown = Object.keys(params).find((name) => !(name in CHECKS));
    if (unknown) throw new Error(`unknown session parameter "${unknown}"`);
  }
}

/** The "data" of "startRtcResult", members in the order the device's handler lists them. */
export function startRtcData({ defaults, requested, sender, viewerUuid, forceUseMasterTurnserver, turnServer }) {
  const value = (name) => (requested[name] === undefined ? defaults[name] : requested[name]);
  return {
    selectScreen: value('selectScreen'),
    sender,
    deskUserUuid: viewerUuid,
    forceUseMasterTurnserver,
    turnServer: JSON.stringify({
      urls: turnServer.urls,
      username: turnServer.username,
      credential: turnServer.credential,
    }),
    hide_cursor: value('hide_cursor'),
    disable_effects: value('disable_effects'),
    audioInput: value('audioInput'),
    minBitrate: value('minBitrate'),
    maxBitrate: value('maxBitrate'),
    resolutionRatio: value('resolutionRatio'),
    degradationPreference: value('degradationPreference'),
    maxFramerate: value('maxFramerate'),
  };
}
