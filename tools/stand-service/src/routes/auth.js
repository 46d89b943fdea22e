// "/auth/…": sign-in, sessions and saved accounts, with the refusals the page relies on.
import { deviceOf } from '../vorlaDevice.js';
import { readJson, send, sessionCookie } from '../http.js';
import { newTask, solved } from '../challenge.js';
import { hashPassword, passwordMatches } from '../passwords.js';
import { publicUser, tokenHash } from '../state.js';
import { secondFactorMatches } from '../accountSecurity.js';

const SESSION_MAX_AGE = 30 * 24 * 3600;

/** The session a request carries: a bearer token in the shell, the cookie in a browser. */
export function sessionOf(state, req, cookies) {
  const header = req.headers.authorization ?? '';
  const token = header.startsWith('Bearer ') ? header.slice(7) : cookies.quoval_session;
  if (!token) return null;
  const session = state.sessionFor(token);
  return session ? { token, ...session } : null;
}

/** The caller's live session, or a 401 answered and null. */
export function signedInSession(state, req, cookies, res) {
  const session = sessionOf(state, req, cookies);
  if (!session || session.revoked) {
    send(res, 401, { error: 'unauthorized' });
    return null;
  }
  return session;
}

/** Why an account may not get a session at all: banned or deleted, as the service refuses it. */
const closedTo = (account) => (account.banned ? 'banned' : account.deleted || account.deletedAt ? 'deleted' : null);

/** The device a sign-in comes from, as the sessions list names it later. */
const deviceOfRequest = (req, client) => ({ agent: typeof req.headers['user-agent'] === 'string' ? req.headers['user-agent'].slice(0, 512) : null, client });

function signedIn(res, state, account, usesCookie) {
  const token = state.openSession(account, deviceOfRequest(res.req, 'web'));
  return { token, headers: usesCookie ? { 'set-cookie': sessionCookie(token, SESSION_MAX_AGE) } : {} };
}

function attemptsOf(state, identifier) {
  const key = String(identifier).trim().toLowerCase();
  let entry = state.attempts.get(key);
  if (!entry || (entry.lockedUntil && entry.lockedUntil <= Date.now())) {
    entry = { failures: 0, lockedUntil: 0 };
    state.attempts.set(key, entry);
  }
  return entry;
}

/** The sibling music service's configuration for this session's device, and its linked account. */
function vorlaField(state, session) {
  if (!state.vorla?.origins) return {};
  const device = deviceOf(session);
  const linked = state.vorla.linked.get(device);
  return { vorla: { origins: state.vorla.origins, deviceBinding: 1, device, ...(linked ? { account: linked.account } : {}) } };
}

export const authRoutes = {
  'GET /auth/me': ({ state, req, res, cookies }) => {
    const session = sessionOf(state, req, cookies);
    if (!session) return send(res, 401, { error: 'unauthorized' });
    if (session.revoked) return send(res, 401, { error: 'session revoked' });
    const account = state.accounts.get(session.steamId64);
    if (!account) return send(res, 401, { error: 'session expired' });
    return send(res, 200, { ...publicUser(account), ...vorlaField(state, session), ...(state.notices.length > 0 ? { notices: state.notices } : {}) });
  },

  'GET /auth/captcha-info': ({ state, res }) => send(res, 200, { turnstileSiteKey: state.config.turnstileSiteKey }),

  'POST /auth/challenge': ({ state, res }) => send(res, 200, newTask(state)),

  'POST /auth/local/login': async ({ state, req, res }) => {
    const body = await readJson(req);
    if (!body || typeof body.identifier !== 'string' || typeof body.password !== 'string') {
      return send(res, 400, { error: 'bad-request' });
    }
    const attempts = attemptsOf(state, body.identifier);
    if (attempts.lockedUntil > Date.now()) {
      const waitMs = attempts.lockedUntil - Date.now();
      return send(res, 429, { error: 'rate', retryAfterMs: waitMs }, { 'retry-after': String(Math.ceil(waitMs / 1000)) });
    }
    if (state.config.captchaAfter > 0 && attempts.failures >= state.config.captchaAfter && !solved(state, body.капча)) {
      return send(res, 400, { error: 'captcha', капча: newTask(state) });
    }
    const account = state.findAccount(body.identifier);
    if (!account || !(await passwordMatches(account.passwordHash, body.password))) {
      attempts.failures += 1;
      if (attempts.failures >= state.config.lockAfter) {
        attempts.lockedUntil = Date.now() + state.config.lockSeconds * 1000;
        const waitMs = state.config.lockSeconds * 1000;
        return send(res, 429, { error: 'rate', retryAfterMs: waitMs }, { 'retry-after': String(state.config.lockSeconds) });
      }
      return send(res, 401, { error: 'bad credentials' });
    }
    if (closedTo(account)) return send(res, 403, { error: closedTo(account) });
    if (!account.verified) return send(res, 403, { error: 'verify email' });
    state.attempts.delete(String(body.identifier).trim().toLowerCase());
    if (account.mfaSecret) return send(res, 200, { mfa: true, ticket: state.newTicket(account) });
    const { headers } = signedIn(res, state, account, true);
    return send(res, 200, { ok: true }, headers);
  },

  'POST /auth/local/login/mfa': async ({ state, req, res }) => {
    const body = await readJson(req);
    const steamId64 = body && state.tickets.get(body.ticket);
    if (!steamId64) return send(res, 200, { ok: false, fail: { error: 'ticket expired' } });
    state.tickets.delete(body.ticket);
    const account = state.accounts.get(steamId64);
    if (!account || !secondFactorMatches(account, body.code)) return send(res, 200, { ok: false, fail: { error: 'bad code' } });
    state.save();
    // The ticket may predate a ban or a deletion.
    if (closedTo(account)) return send(res, 200, { ok: false, fail: { error: closedTo(account) } });
    const { headers } = signedIn(res, state, account, true);
    return send(res, 200, { ok: true }, headers);
  },

  'POST /auth/local/register': async ({ state, req, res }) => {
    const body = await readJson(req);
    if (!body) return send(res, 400, { error: 'bad-request' });
    if (!solved(state, body.капча)) return send(res, 400, { error: 'captcha', капча: newTask(state) });
    // Derived before the name check, so that no other sign-up can take the name meanwhile.
    const passwordHash = await hashPassword(String(body.password ?? ''));
    if (typeof body.username !== 'string' || state.findAccount(body.username)) return send(res, 409, { error: 'username-taken' });
    if (typeof body.email === 'string' && body.email.endsWith('@mailinator.test')) {
      return send(res, 400, { error: 'disposable-email' });
    }
    const steamId64 = `7656119${String(8000000000 + state.accounts.size + 1)}`;
    state.accounts.set(steamId64, {
      steamId64,
      username: body.username,
      email: String(body.email ?? '').toLowerCase(),
      passwordHash,
      name: String(body.displayName ?? body.username),
      verified: false,
      createdAt: new Date().toISOString(),
    });
    state.save();
    return send(res, 200, { ok: true });
  },

  'POST /auth/local/reset-request': async ({ state, req, res }) => {
    const body = await readJson(req);
    if (!body || !solved(state, body.капча)) return send(res, 400, { error: 'captcha', капча: newTask(state) });
    return send(res, 200, { ok: true });
  },

  'POST /auth/local/resend-verify': async ({ state, req, res }) => {
    const body = await readJson(req);
    if (!body || !solved(state, body.капча)) return send(res, 400, { error: 'captcha', капча: newTask(state) });
    return send(res, 200, { ok: true });
  },

  'POST /auth/logout': ({ state, req, res, cookies }) => {
    const session = sessionOf(state, req, cookies);
    if (session) state.closeSession(session.token);
    return send(res, 200, { ok: true }, { 'set-cookie': sessionCookie('', 0) });
  },

  'POST /auth/app-token': ({ state, req, res, cookies }) => {
    if (req.headers['x-quorin-login-window'] !== '1') return send(res, 400, { error: 'bad-request' });
    const session = sessionOf(state, req, cookies);
    const account = session && !session.revoked ? state.accounts.get(session.steamId64) : null;
    if (!account) return send(res, 401, { error: 'app sign-in required' });
    if (closedTo(account)) return send(res, 403, { error: closedTo(account) });
    // Signing the app out also ends this browser session, so the login window cannot hand out another.
    return send(res, 200, { token: state.openSession(account, deviceOfRequest(req, 'app'), tokenHash(session.token)) });
  },

  'GET /auth/steam/pending': ({ state, res }) => {
    const pending = state.steamPending;
    if (!pending) return send(res, 404, { error: 'no pending consent' });
    const { view, pendingRef, isNew, name, avatar } = pending;
    return send(res, 200, { view, pendingRef, isNew, name, avatar: avatar ?? null });
  },

  'POST /auth/steam/consent': async ({ state, res, req }) => {
    const body = await readJson(req);
    const pending = state.steamPending;
    if (!body || !pending || body.pendingRef !== pending.pendingRef) return send(res, 410, { error: 'expired' });
    if (body.accepted !== true) {
      state.steamPending = null;
      return send(res, 200, { ok: true });
    }
    if (state.config.consentCaptcha && !solved(state, body.капча)) return send(res, 400, { error: 'captcha', капча: newTask(state) });
    let account = state.accounts.get(pending.steamId64);
    if (!account) {
      account = { steamId64: pending.steamId64, username: `steam${pending.steamId64}`, email: '', passwordHash: null, name: pending.name, verified: true };
      state.accounts.set(account.steamId64, account);
    }
    if (closedTo(account)) return send(res, 403, { error: closedTo(account) });
    state.steamPending = null;
    account.legalVersion = body.legalVersion;
    const { headers } = signedIn(res, state, account, true);
    return send(res, 200, { ok: true }, headers);
  },

  'POST /auth/accounts/list': ({ state, res }) => {
    const accounts = state.savedAccounts
      .map((id) => state.accounts.get(id))
      .filter(Boolean)
      .map((account) => ({ id: account.steamId64, name: account.name, avatar: account.avatar ?? null }));
    return send(res, 200, { accounts });
  },

  'POST /auth/accounts/switch': async ({ state, req, res }) => {
    const body = await readJson(req);
    const account = body && state.savedAccounts.includes(body.id) ? state.accounts.get(body.id) : null;
    if (!account) return send(res, 410, { error: 'gone' });
    if (closedTo(account)) return send(res, 403, { error: closedTo(account) });
    const { token, headers } = signedIn(res, state, account, true);
    return send(res, 200, { ok: true, token }, headers);
  },

  'POST /auth/accounts/remove': async ({ state, req, res }) => {
    const body = await readJson(req);
    const at = body ? state.savedAccounts.indexOf(body.id) : -1;
    if (at >= 0) state.savedAccounts.splice(at, 1);
    return send(res, 200, { ok: true });
  },
};
