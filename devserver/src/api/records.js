// Login records and click tracking: kept (newest first) for the admin view.
import { failure, missingTexts, success } from '../http/envelope.js';

const isTextOrNumber = (value) => typeof value === 'string' || typeof value === 'number';

export function recordRoutes({ accounts, records }) {
  return [
    {
      method: 'POST',
      path: '/login_record/create',
      async handle({ body }) {
        const bad = missingTexts(body, ['uuid', 'system', 'brand', 'model', 'user_agent'], ['user_agent']);
        if (bad) return bad;
        if (!accounts.has(body.uuid)) return failure(404, 'unknown device code');
        const { uuid, system, brand, model, user_agent: userAgent } = body;
        records.logins.add({ uuid, system, brand, model, userAgent, at: new Date().toISOString() });
        return success();
      },
    },
    {
      method: 'POST',
      path: '/burying_point/create',
      async handle({ body }) {
        const bad = missingTexts(body, ['type', 'uuid']);
        if (bad) return bad;
        const fields = ['field_a', 'field_b', 'field_c'];
        const wrong = fields.find((name) => body[name] !== undefined && !isTextOrNumber(body[name]));
        if (wrong) return failure(400, `${wrong} must be a text or a number`);
        records.clicks.add({
          type: body.type,
          uuid: body.uuid,
          ...Object.fromEntries(fields.map((name) => [name, body[name] ?? ''])),
          at: new Date().toISOString(),
        });
        return success();
      },
    },
  ];
}
