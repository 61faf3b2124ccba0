// One-line logging to stderr (stdout carries only the ready line), with credentials masked.

const SECRET_KEYS = new Set([
  'password',
  'new_password',
  'deskUserPassword',
  'remoteDeskUserPassword',
  'credential',
  'turnCredential',
  'secretKey',
  'authorization',
  'securityToken',
  'turnServer',
  'signingSecret',
  'payloadKey',
]);
const LONG_TEXT_KEYS = new Set(['base64', 'sdp', 'encryptData', 'encryptedText', 'user_agent']);
const LONG_TEXT_SHOWN = 48;
const MAX_DEPTH = 8;

/** Deep copy of a value with every credential replaced by "***" and long texts shortened. */
export function mask(value, depth = 0) {
  if (depth > MAX_DEPTH) return '…';
  if (Array.isArray(value)) return value.map((item) => mask(item, depth + 1));
  if (value === null || typeof value !== 'object') return value;
  const out = {};
  for (const [key, item] of Object.entries(value)) {
    if (SECRET_KEYS.has(key) || key.toLowerCase().includes('password')) {
      out[key] = item === '' || item === undefined || item === null ? item : '***';
    } else if (LONG_TEXT_KEYS.has(key) && typeof item === 'string' && item.length > LONG_TEXT_SHOWN) {
      out[key] = `${item.slice(0, LONG_TEXT_SHOWN)}…(${item.length} chars)`;
    } else {
      out[key] = mask(item, depth + 1);
    }
  }
  return out;
}

function render(fields) {
  if (fields === undefined) return '';
  try {
    return ` ${JSON.stringify(mask(fields))}`;
  } catch {
    return ' [unprintable]';
  }
}

/**
 * @param {{write?: (line: string) => void, quiet?: boolean}} options
 *   quiet drops info lines (requests, events) and keeps warnings and errors.
 */
export function createLogger({ write = (line) => process.stderr.write(`${line}\n`), quiet = false } = {}) {
  const emit = (level, message, fields) => {
    write(`[${new Date().toISOString()}] ${level} ${message}${render(fields)}`);
  };
  return {
    info: (message, fields) => {
      if (!quiet) emit('INFO', message, fields);
    },
    warn: (message, fields) => emit('WARN', message, fields),
    error: (message, fields) => emit('ERROR', message, fields),
  };
}
