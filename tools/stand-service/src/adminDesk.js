// What every staff console route of the stand shares: the operator behind the request, the staff
// grant its authenticator code bought, the service-wide journal of operator actions and the pushes
// that keep the operators' counters current.
import { randomBytes, randomUUID } from 'node:crypto';
import { readJson, send } from './http.js';
import { signedInSession } from './routes/auth.js';
import { reportsOf } from './routes/reports.js';
import { tokenHash } from './state.js';

export const GRANT_HEADER = 'x-quorin-admin-mfa';
export const GRANT_LIFE_MS = 15 * 60_000;
const JOURNAL_KEEP = 5000;

const desks = new WeakMap();

/** The console's own records of this stand: grants, journal, support tickets, ceilings, configuration. */
export function deskOf(state) {
  let desk = desks.get(state);
  if (!desk) {
    desk = { grants: new Map(), journal: [], tickets: [], notices: [], siege: false, voiceMode: 'native', ceilings: null, config: null };
    desks.set(state, desk);
  }
  return desk;
}

export const isOperator = (account) => account?.isAdmin === true && !account.deletedAt;
export const isFounder = (account) => isOperator(account) && account.protected === true;

/** Issues a grant for an operator whose code was accepted, good only within the session that bought it. */
export function issueGrant(state, session, now = Date.now()) {
  const value = randomBytes(24).toString('base64url');
  const expiresAt = now + GRANT_LIFE_MS;
  deskOf(state).grants.set(value, { steamId64: session.steamId64, sessionKey: tokenHash(session.token), expiresAt });
  return { grant: value, expiresAt };
}

/** Why the request's grant does not admit this operator in this session, or null when it does. */
function grantRefusal(state, req, session, now = Date.now()) {
  const value = req.headers[GRANT_HEADER];
  const grant = typeof value === 'string' ? deskOf(state).grants.get(value) : undefined;
  if (!grant || grant.steamId64 !== session.steamId64 || grant.sessionKey !== tokenHash(session.token)) return 'admin-mfa-required';
  if (grant.expiresAt <= now) return 'admin-mfa-expired';
  return null;
}

/** Writes one entry of the operators' journal, newest first. */
export function journal(state, actorId, action, targetType, targetId, metadata = {}) {
  const desk = deskOf(state);
  const entry = {
    id: randomUUID(),
    actorId,
    actorName: state.accounts.get(actorId)?.name ?? actorId,
    action,
    targetType,
    targetId,
    metadata,
    createdAt: new Date().toISOString(),
  };
  desk.journal.unshift(entry);
  desk.journal.length = Math.min(desk.journal.length, JOURNAL_KEEP);
  return entry;
}

const operators = (state) => [...state.accounts.values()].filter(isOperator);

/** The counters on the console's tabs. */
export function attentionOf(state) {
  const reports = reportsOf(state).filter((report) => report.status === 'pending').length;
  const support = deskOf(state).tickets.filter((ticket) => ticket.status === 'open').length;
  const appeals = [...state.accounts.values()].flatMap((account) => account.violations ?? []).filter((item) => item.appeal === 'pending').length;
  return { reports, support, appeals };
}

/** Tells every operator the new counters; `alert` adds the kind and item that raised them. */
export function pushAttention(state, alert = null) {
  const d = { ...attentionOf(state), ...(alert ? { alert: true, kind: alert.kind, itemId: alert.itemId } : {}) };
  for (const account of operators(state)) state.gatewayServer?.push({ t: 'admin:attention', d }, account.steamId64);
}

/**
 * A console route: the caller must be signed in (401), an operator (403 "forbidden") and carry a
 * live grant bought in this very session (403 with the grant's code). Bodies of changing methods are read as JSON.
 */
export const operatorRoute = (method, pattern, handle) => ({
  method,
  pattern,
  handle: async (context) => {
    const { state, req, res, cookies } = context;
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const me = state.accounts.get(session.steamId64);
    if (!isOperator(me)) return send(res, 403, { error: 'forbidden' });
    const refusal = grantRefusal(state, req, session);
    if (refusal) return send(res, 403, { error: refusal });
    const body = method === 'GET' ? null : await readJson(req, 1 << 20);
    if (method !== 'GET' && body === null) return send(res, 400, { error: 'invalid' });
    const params = (context.params ?? []).map(decodeURIComponent);
    return handle({ ...context, me, body: body ?? {}, params });
  },
});

/** A page of `rows` after the row whose key is `after`, at most `size`; null for a cursor that names no row (never the first page again). */
export function pageAfter(rows, keyOf, after, size) {
  if (!after) return rows.slice(0, size);
  const at = rows.findIndex((row) => keyOf(row) === after);
  return at < 0 ? null : rows.slice(at + 1, at + 1 + size);
}

/** Where a page of `total` rows starts by its offset cursor (none: 0); null for a cursor no page gave. */
export function offsetCursor(url, total) {
  const text = url.searchParams.get('cursor');
  if (text === null) return 0;
  const start = /^[1-9]\d{0,8}$/.test(text) ? Number(text) : null;
  return start !== null && start < total ? start : null;
}

/** The console's answer to a cursor no page gave. */
export const refuseCursor = (res) => send(res, 400, { error: 'invalid' });
