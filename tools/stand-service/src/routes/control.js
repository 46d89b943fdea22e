// "/__stand/…": what tests use to steer the stand-in (scripted answers, settings, revoked sessions)
// and to read back what it received. Never part of the service's own interface.
import { readJson, send } from '../http.js';

export const controlRoutes = {
  // A script answers in place of the service, or with `passThrough` lets it answer after `delayMs`,
  // or with `afterApply` ("502" or "close") lets it apply the request and then loses its answer.
  'POST /__stand/script': async ({ state, req, res }) => {
    // Scripts may carry over-long bodies on purpose.
    const script = await readJson(req, 16 << 20);
    if (!script || typeof script.path !== 'string') return send(res, 400, { error: 'bad-request' });
    state.scripts.push({ method: 'GET', times: 1, status: 200, headers: {}, body: {}, delayMs: 0, ...script });
    return send(res, 200, { ok: true });
  },
  // Besides the config's own keys, `clockOffsetMs` moves the date the answers carry.
  'POST /__stand/config': async ({ state, req, res }) => {
    const changes = await readJson(req);
    if (!changes) return send(res, 400, { error: 'bad-request' });
    Object.assign(state.config, changes);
    return send(res, 200, state.config);
  },
  'POST /__stand/revoke': async ({ state, req, res }) => {
    const body = await readJson(req);
    for (const session of state.sessions.values()) {
      if (!body?.steamId64 || session.steamId64 === body.steamId64) session.revoked = true;
    }
    state.save();
    return send(res, 200, { ok: true });
  },
  // {steamId64, method?, path, body?}: the service request made as that member, for a test that
  // needs a second person to act; answered with the request's status and body.
  'POST /__stand/act-as': async ({ state, req, res }) => {
    const asked = await readJson(req);
    const account = typeof asked?.steamId64 === 'string' ? state.accounts.get(asked.steamId64) : undefined;
    if (!account || typeof asked.path !== 'string' || !/^\/(?:api|auth)\//.test(asked.path)) return send(res, 400, { error: 'bad-request' });
    const token = state.openSession(account);
    try {
      const json = asked.body !== undefined;
      const answer = await fetch(`http://${req.headers.host}${asked.path}`, {
        method: asked.method ?? 'GET',
        headers: { cookie: `quoval_session=${token}`, ...(json ? { 'content-type': 'application/json' } : {}) },
        ...(json ? { body: JSON.stringify(asked.body) } : {}),
      });
      const text = await answer.text();
      return send(res, 200, { status: answer.status, body: parsedOrText(text) });
    } finally {
      state.closeSession(token);
    }
  },
  'POST /__stand/reset': ({ state, res }) => {
    state.reset();
    return send(res, 200, { ok: true });
  },
  'GET /__stand/log': ({ state, res }) => send(res, 200, state.log),
  'GET /__stand/settings-saves': ({ state, res }) => send(res, 200, state.settingsSaves),
  'GET /__stand/mail': ({ state, res }) => send(res, 200, state.mail),
  'GET /__stand/voice-grants': ({ state, res }) => send(res, 200, state.voiceGrantBodies),
  'GET /__stand/client-reports': ({ state, res }) => send(res, 200, state.clientReports),
};

function parsedOrText(text) {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

/** Takes the first scripted answer for this request, if any. */
export function takeScript(state, method, path) {
  const index = state.scripts.findIndex((script) => script.method === method && script.path === path);
  if (index < 0) return null;
  const script = state.scripts[index];
  script.times -= 1;
  if (script.times <= 0) state.scripts.splice(index, 1);
  return script;
}
