// "/api/voice-diag": a page's diagnostics report of a call, checked against the shared schema and
// its body limit and kept (the last 200) for tests to read at "/__stand/voice-diag".
import { createRequire } from 'node:module';
import { readBody, send } from '../http.js';
import { sessionOf } from './auth.js';

const { схемаОтчётаГолоса, ПОТОЛОК_ТЕЛА_ОТЧЁТА_БАЙТ } = createRequire(import.meta.url)('../../web-shared/wire/index.js');
const KEPT = 200;
const reports = new WeakMap();
const reportsOf = (state) => {
  if (!reports.has(state)) reports.set(state, []);
  return reports.get(state);
};

export const voiceDiagRoutes = {
  'POST /api/voice-diag': async ({ state, req, res, cookies }) => {
    const session = sessionOf(state, req, cookies);
    if (!session) return send(res, 401, { error: 'unauthorized' });
    let text;
    try {
      text = await readBody(req, ПОТОЛОК_ТЕЛА_ОТЧЁТА_БАЙТ);
    } catch {
      return send(res, 413, { error: 'too-large' });
    }
    let body = null;
    try {
      body = JSON.parse(text);
    } catch {
      // Not JSON: refused below.
    }
    const checked = схемаОтчётаГолоса.safeParse(body);
    if (!checked.success) return send(res, 400, { error: 'bad-request' });
    const kept = reportsOf(state);
    kept.push({ by: session.steamId64, bytes: Buffer.byteLength(text), report: checked.data });
    if (kept.length > KEPT) kept.shift();
    return send(res, 204, '');
  },
  'GET /__stand/voice-diag': ({ state, res }) => send(res, 200, reportsOf(state)),
  'POST /__stand/voice-diag-clear': ({ state, res }) => {
    reportsOf(state).length = 0;
    return send(res, 200, { ok: true });
  },
};
