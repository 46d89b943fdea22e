// The account's standing and its appeals, and the gate that leaves a suspended account nothing of
// the service but these and the sign-in routes.
import { readJson, send } from '../http.js';
import { APPEAL_MAX, isSuspended, standingRecord, violationOf } from '../standing.js';
import { sessionOf, signedInSession } from './auth.js';

const APPEAL_MIN = 10;
const OPEN_WHILE_SUSPENDED = [/^\/api\/me\/standing$/, /^\/api\/me\/violations\/[^/]+\/appeal$/];

function signedInAccount(state, req, cookies, res) {
  const session = signedInSession(state, req, cookies, res);
  const account = session ? state.accounts.get(session.steamId64) : undefined;
  if (session && !account) send(res, 401, { error: 'unauthorized' });
  return account ?? null;
}

/** Answers 403 "suspended" for a suspended account's service request, and says whether it did. */
export function refusedAsSuspended(state, req, res, pathname, cookies) {
  if (!pathname.startsWith('/api/') || OPEN_WHILE_SUSPENDED.some((pattern) => pattern.test(pathname))) return false;
  const session = sessionOf(state, req, cookies);
  const account = session && !session.revoked ? state.accounts.get(session.steamId64) : undefined;
  if (!account || !isSuspended(account)) return false;
  send(res, 403, { error: 'suspended' });
  return true;
}

export const standingRoutes = {
  'GET /api/me/standing': ({ state, req, res, cookies }) => {
    const account = signedInAccount(state, req, cookies, res);
    if (account) send(res, 200, standingRecord(account));
  },
  // {steamId64, violations: [{severity, reason, daysAgo?, revoked?}]}: that account's violations,
  // replaced; enough weight in force suspends it.
  'POST /__stand/standing': async ({ state, req, res }) => {
    const body = await readJson(req);
    const account = typeof body?.steamId64 === 'string' ? state.accounts.get(body.steamId64) : undefined;
    const violations = Array.isArray(body?.violations) ? body.violations.map((given, index) => violationOf(given, index)) : null;
    if (!account || !violations || violations.includes(null)) return send(res, 400, { error: 'bad-request' });
    account.violations = violations;
    state.save();
    return send(res, 200, standingRecord(account));
  },
};

export const standingPatterns = [
  {
    method: 'POST',
    pattern: /^\/api\/me\/violations\/([^/]+)\/appeal$/,
    handle: async ({ state, req, res, cookies, params }) => {
      const account = signedInAccount(state, req, cookies, res);
      if (!account) return;
      const body = await readJson(req);
      const text = typeof body?.text === 'string' ? body.text.trim() : '';
      if ([...text].length < APPEAL_MIN || [...text].length > APPEAL_MAX) return send(res, 400, { error: 'bad-request' });
      const violation = (account.violations ?? []).find((item) => item.id === decodeURIComponent(params[0]));
      if (!violation) return send(res, 404, { error: 'not-found' });
      if (violation.appeal !== 'none') return send(res, 409, { error: 'already-appealed' });
      if (violation.revokedAt !== null || Date.parse(violation.expiresAt) <= Date.now()) return send(res, 409, { error: 'not-active' });
      violation.appeal = 'pending';
      violation.appealText = text;
      state.save();
      return send(res, 200, { ok: true });
    },
  },
];
