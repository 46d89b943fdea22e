// "/api/vorla/link/…" and "/auth/vorla/link/relay": the service's side of linking a device to the
// sibling music service. Codes, verifiers and tokens are kept only as hashes.
import { createHash, randomBytes } from 'node:crypto';
import { readJson, send } from '../http.js';
import { signedInSession } from './auth.js';
import { deviceOf } from '../vorlaDevice.js';

const SHAPE = /^[A-Za-z0-9_-]{22,128}$/;
const BINDING = /^[A-Za-z0-9_-]{43}$/;
const ACCESS_MS = 300_000;
const hash = (text) => createHash('sha256').update(String(text)).digest('base64url');
const newId = () => randomBytes(32).toString('base64url');

/** The sibling's state shared by the link routes and the second-origin stand-in. */
export function freshVorla(origins = null) {
  return { origins, pending: new Map(), codes: new Map(), linked: new Map(), tokens: new Map() };
}

/** A fresh access answer for a linked device; the token is remembered as its hash. */
export function issueAccess(vorla, device) {
  const link = vorla.linked.get(device);
  if (!link) return null;
  const accessToken = newId();
  vorla.tokens.set(hash(accessToken), { device, account: link.account, until: Date.now() + ACCESS_MS });
  return { account: link.account, accessToken, expiresInMs: ACCESS_MS };
}

/** The account a bearer token speaks for, or null. */
export function bearerAccount(vorla, header) {
  const token = typeof header === 'string' && header.startsWith('Bearer ') ? header.slice(7) : '';
  const entry = token ? vorla.tokens.get(hash(token)) : undefined;
  return entry && entry.until > Date.now() && vorla.linked.has(entry.device) ? entry : null;
}

export const codeHash = hash;

function own(state, req, res, cookies, body) {
  const session = signedInSession(state, req, cookies, res);
  if (!session) return null;
  if (!state.vorla.origins) {
    send(res, 404, { error: 'not-found' });
    return null;
  }
  if (!body || body.device !== deviceOf(session)) {
    send(res, 400, { error: 'bad-request' });
    return null;
  }
  return session;
}

export const vorlaLinkRoutes = {
  'POST /api/vorla/link/start': async ({ state, req, res, cookies }) => {
    const body = await readJson(req);
    const session = own(state, req, res, cookies, body);
    if (!session) return;
    if (!SHAPE.test(body.state ?? '') || typeof body.origin !== 'string') return send(res, 400, { error: 'bad-request' });
    const bindingId = newId();
    state.vorla.pending.set(body.state, { device: body.device, owner: session.steamId64, bindingId, delivered: null });
    return send(res, 200, { bindingId });
  },
  'POST /auth/vorla/link/relay': async ({ state, req, res }) => {
    const body = await readJson(req);
    if (!body || !SHAPE.test(body.state ?? '') || (body.denied !== true && !SHAPE.test(body.code ?? ''))) return send(res, 400, { error: 'bad-request' });
    const pending = state.vorla.pending.get(body.state);
    if (!pending) return send(res, 410, { error: 'gone' });
    pending.delivered = body.denied === true ? { denied: true } : { code: body.code };
    return send(res, 204, '');
  },
  'POST /api/vorla/link/take': async ({ state, req, res, cookies }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    const pending = body ? state.vorla.pending.get(body.state) : undefined;
    if (!pending || pending.owner !== session.steamId64) return send(res, 410, { error: 'gone' });
    return send(res, 200, pending.delivered ?? {});
  },
  'POST /api/vorla/link/exchange': async ({ state, req, res, cookies }) => {
    const body = await readJson(req);
    const session = own(state, req, res, cookies, body);
    if (!session) return;
    const pending = state.vorla.pending.get(body.state);
    const code = typeof body.code === 'string' ? state.vorla.codes.get(hash(body.code)) : undefined;
    const verified = code && !code.used && code.state === body.state && code.challenge === hash(body.verifier ?? '');
    if (!pending || pending.owner !== session.steamId64 || pending.bindingId !== body.bindingId || !BINDING.test(body.bindingId) || !verified) return send(res, 400, { error: 'refused' });
    code.used = true;
    state.vorla.pending.delete(body.state);
    state.vorla.linked.set(body.device, { account: code.account, owner: session.steamId64 });
    return send(res, 200, issueAccess(state.vorla, body.device));
  },
  'POST /api/vorla/link/access': async ({ state, req, res, cookies }) => {
    const body = await readJson(req);
    if (!own(state, req, res, cookies, body)) return;
    const answer = issueAccess(state.vorla, body.device);
    return answer ? send(res, 200, answer) : send(res, 404, { error: 'not-linked' });
  },
  'POST /api/vorla/link/disconnect': async ({ state, req, res, cookies }) => {
    const body = await readJson(req);
    if (!own(state, req, res, cookies, body)) return;
    state.vorla.linked.delete(body.device);
    for (const [key, entry] of state.vorla.tokens) if (entry.device === body.device) state.vorla.tokens.delete(key);
    for (const [key, pending] of state.vorla.pending) if (pending.bindingId === body.bindingId) state.vorla.pending.delete(key);
    return send(res, 204, '');
  },
};
