// Global messages and the version check.
import { failure, missingTexts, success } from '../http/envelope.js';

const VERSION_TYPES = ['pellimVersionConfig', 'corvinVersionConfig'];

/** Compares dotted versions part by part, numerically where both parts are numbers. */
function compareVersions(left, right) {
  const parts = (version) => version.split(/[+-]/)[0].split('.');
  const a = parts(left);
  const b = parts(right);
  for (let i = 0; i < Math.max(a.length, b.length); i += 1) {
    const x = a[i] ?? '0';
    const y = b[i] ?? '0';
    const order = /^\d+$/.test(x) && /^\d+$/.test(y) ? Number(x) - Number(y) : x.localeCompare(y);
    if (order !== 0) return Math.sign(order);
  }
  return 0;
}

/** The record the client keeps as its version information, for a client running `version`. */
function versionRecord(row, version) {
  const newer = compareVersions(row.version, version) > 0;
  return {
    version: row.version,
    show_version: row.show_version ?? row.version,
    checkUpdate: 1,
    isUpdate: newer ? 1 : 0,
    forceUpdate: newer && row.force === 1 ? 1 : 0,
    updateContent: row.update_content ?? '',
    updateDate: row.update_date ?? '',
    download: row,
    disableList: [],
    remark: row.remark ?? '',
  };
}

export function contentRoutes({ settings }) {
  return [
    {
      method: 'GET',
      path: '/global_msg/global',
      async handle({ query }) {
        const messages = [...settings.get('globalMessages')];
        if (query.orderName === 'priority') {
          const direction = query.orderBy === 'asc' ? 1 : -1;
          messages.sort((a, b) => direction * ((a.priority ?? 0) - (b.priority ?? 0)));
        }
        return success(messages);
      },
    },
    {
      method: 'GET',
      path: '/desk_version/check',
      async handle({ query }) {
        const bad = missingTexts(query, ['version', 'type']);
        if (bad) return bad;
        if (!VERSION_TYPES.includes(query.type)) return failure(400, `type must be one of ${VERSION_TYPES.join(', ')}`);
        return success(versionRecord(settings.get('versionConfig'), query.version));
      },
    },
  ];
}
