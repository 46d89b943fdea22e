// "/api/account…" and "/api/me/export": the signed-in person's own account. Every change checks
// the session, the kind of account and the current password or second factor as the service does,
// and refuses with the service's codes.
import { randomInt } from 'node:crypto';
import { readJson, send } from '../http.js';
import { hashPassword, passwordMatches } from '../passwords.js';
import { tokenHash } from '../state.js';
import { attemptWait, newRecoveryCodes, newSecret, noteFailure, noteSuccess, secondFactorMatches, spendTotp } from '../accountSecurity.js';
import { signedInSession } from './auth.js';

const USERNAME = /^[a-z][a-z0-9_]{2,31}$/;
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;
const MAX_VERSION = 2147483647;
const COOLDOWN_MS = 24 * 3600 * 1000;
const DELETION_DAYS = 14;
const EXPORTS_PER_DAY = 2;

const sessionId = (hash) => hash.slice(0, 32);
const isLocal = (account) => (account.provider ?? 'local') === 'local';

function policyOf(account) {
  return {
    available: true,
    version: account.usernameVersion ?? 0,
    lastOperationId: account.usernameOperation ?? null,
    lastOutcome: account.usernameOutcome ?? null,
    nextAllowedAt: account.usernameNextAt ?? null,
    cooldownHours: 24,
    reservedDays: 30,
  };
}

function recordOf(account) {
  return {
    provider: account.provider ?? 'local',
    username: account.username ?? null,
    email: account.email || null,
    pendingEmail: account.pendingEmail ?? null,
    emailVerified: account.verified === true,
    mfaEnabled: Boolean(account.mfaSecret),
    recoveryCodesLeft: account.recoveryHashes?.length ?? 0,
    passwordChangedAt: account.passwordChangedAt ?? null,
    ...(isLocal(account) ? { usernameChange: policyOf(account) } : {}),
  };
}

/** The caller and their account, or an answered refusal and null. */
function caller(state, req, cookies, res) {
  const session = signedInSession(state, req, cookies, res);
  if (!session) return null;
  const account = state.accounts.get(session.steamId64);
  if (!account) return (send(res, 401, { error: 'unauthorized' }), null);
  return { session, account, hash: tokenHash(session.token) };
}

/** A local account's password check, with the attempt counter; false when it already answered. */
async function passwordHolds(account, password, res) {
  if (!isLocal(account)) return (send(res, 400, { error: 'not a local account' }), false);
  const wait = attemptWait(account);
  if (wait > 0) return (send(res, 429, { error: 'too many attempts', retryMs: wait }), false);
  if (typeof password !== 'string' || password === '') return (send(res, 400, { error: 'password required' }), false);
  if (!(await passwordMatches(account.passwordHash, password))) {
    noteFailure(account);
    return (send(res, 403, { error: 'bad password' }), false);
  }
  return true;
}

/** The second factor of an account that has it on; false when it already answered. */
function codeHolds(account, code, res) {
  if (!account.mfaSecret) return true;
  if (!secondFactorMatches(account, code)) {
    noteFailure(account);
    send(res, 403, { error: 'bad code' });
    return false;
  }
  noteSuccess(account);
  return true;
}

const changedAnswer = (account) => ({
  ok: true,
  outcome: 'changed',
  username: account.username,
  version: account.usernameVersion,
  operationId: account.usernameOperation,
  nextAllowedAt: account.usernameNextAt,
});

async function changeUsername({ state, req, res, cookies }) {
  const me = caller(state, req, cookies, res);
  if (!me) return;
  const { account } = me;
  const body = await readJson(req);
  if (!isLocal(account)) return send(res, 400, { error: 'not a local account' });
  const name = typeof body?.username === 'string' ? body.username.trim().toLowerCase() : '';
  if (!UUID_V4.test(String(body?.operationId)) || !Number.isInteger(body?.expectedVersion)) return send(res, 400, { error: 'invalid username change' });
  // The same operation again: its first answer, or its fence.
  if (account.usernameOperation === body.operationId) {
    return account.usernameOutcome === 'changed' ? send(res, 200, changedAnswer(account)) : send(res, 409, { error: 'username cancelled' });
  }
  if (!USERNAME.test(name)) return send(res, 400, { error: 'invalid username change' });
  if ((account.usernameVersion ?? 0) !== body.expectedVersion) return send(res, 409, { error: 'username changed' });
  if (account.verified !== true) return send(res, 403, { error: 'username email verification required' });
  const cooldown = account.usernameNextAt ? Date.parse(account.usernameNextAt) - Date.now() : 0;
  if (cooldown > 0) return send(res, 429, { error: 'username cooldown', retryMs: cooldown });
  if (!(await passwordHolds(account, body.current, res))) return;
  if (account.mfaSecret && (typeof body.code !== 'string' || body.code === '')) return send(res, 403, { error: 'username mfa required' });
  if (!codeHolds(account, body.code, res)) return;
  const other = state.findAccount(name);
  if ((other && other !== account) || (account.usernamesHeld ?? []).includes(name)) return send(res, 409, { error: 'username taken' });
  account.usernamesHeld = [...(account.usernamesHeld ?? []), account.username];
  Object.assign(account, {
    username: name,
    usernameVersion: (account.usernameVersion ?? 0) + 1,
    usernameOperation: body.operationId,
    usernameOutcome: 'changed',
    usernameNextAt: new Date(Date.now() + COOLDOWN_MS).toISOString(),
  });
  state.save();
  return send(res, 200, changedAnswer(account));
}

/** Settles an operation whose answer was lost: its result, or a fence that stops it landing later. */
async function resolveUsername({ state, req, res, cookies }) {
  const me = caller(state, req, cookies, res);
  if (!me) return;
  const { account } = me;
  const body = await readJson(req);
  if (!isLocal(account)) return send(res, 400, { error: 'not a local account' });
  if (!UUID_V4.test(String(body?.operationId)) || !Number.isInteger(body?.expectedVersion)) return send(res, 400, { error: 'invalid username change' });
  const version = account.usernameVersion ?? 0;
  if (account.usernameOperation === body.operationId) {
    if (account.usernameOutcome === 'changed') return send(res, 200, changedAnswer(account));
    return send(res, 200, { ok: true, outcome: 'cancelled', username: account.username, version, operationId: body.operationId, nextAllowedAt: account.usernameNextAt ?? null });
  }
  if (version > body.expectedVersion) return send(res, 200, { ok: true, outcome: 'superseded', version, operationId: body.operationId });
  if (version !== body.expectedVersion || version >= MAX_VERSION) return send(res, 409, { error: 'username changed' });
  Object.assign(account, { usernameVersion: version + 1, usernameOperation: body.operationId, usernameOutcome: 'cancelled' });
  state.save();
  return send(res, 200, { ok: true, outcome: 'cancelled', username: account.username, version: version + 1, operationId: body.operationId, nextAllowedAt: account.usernameNextAt ?? null });
}

/** Closes every other live session of the caller's account; how many were closed. */
function revokeOthers(state, me) {
  let revoked = 0;
  for (const [hash, session] of state.sessions) {
    if (hash !== me.hash && session.steamId64 === me.account.steamId64 && !session.revoked) {
      session.revoked = true;
      revoked += 1;
    }
  }
  state.save();
  return revoked;
}

async function changePassword({ state, req, res, cookies }) {
  const me = caller(state, req, cookies, res);
  if (!me) return;
  const body = await readJson(req);
  if (!(await passwordHolds(me.account, body?.current, res))) return;
  const next = body.next;
  if (typeof next !== 'string' || next.length < 8 || next.length > 200) return send(res, 400, { error: 'invalid' });
  if (next === body.current) return send(res, 409, { error: 'same password' });
  noteSuccess(me.account);
  me.account.passwordHash = await hashPassword(next);
  me.account.passwordChangedAt = new Date().toISOString();
  return send(res, 200, { ok: true, revoked: revokeOthers(state, me) });
}

async function emailChallenge({ state, req, res, cookies }) {
  const me = caller(state, req, cookies, res);
  if (!me) return;
  await readJson(req);
  if (!isLocal(me.account)) return send(res, 400, { error: 'not a local account' });
  if (!me.account.email) return send(res, 200, { ok: true, skipped: true });
  me.account.emailCode = String(randomInt(1_000_000)).padStart(6, '0');
  state.mail.push({ to: me.account.email, code: me.account.emailCode });
  return send(res, 200, { ok: true });
}

async function changeEmail({ state, req, res, cookies }) {
  const me = caller(state, req, cookies, res);
  if (!me) return;
  const { account } = me;
  const body = await readJson(req);
  const email = typeof body?.email === 'string' ? body.email.trim().toLowerCase() : '';
  if (!/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email) || email.length > 200) return send(res, 400, { error: 'invalid' });
  if (!(await passwordHolds(account, body.password, res))) return;
  if (account.email && (typeof body.code !== 'string' || body.code !== account.emailCode)) {
    noteFailure(account);
    return send(res, 403, { error: 'bad code' });
  }
  if (email === account.email) return send(res, 409, { error: 'same email' });
  if (state.findAccount(email)) return send(res, 409, { error: 'taken' });
  noteSuccess(account);
  account.emailCode = null;
  account.pendingEmail = email;
  state.mail.push({ to: email, link: true });
  state.save();
  return send(res, 200, { ok: true });
}

async function mfaInit({ state, req, res, cookies }) {
  const me = caller(state, req, cookies, res);
  if (!me) return;
  const body = await readJson(req);
  if (me.account.mfaSecret) return send(res, 409, { error: 'already enabled' });
  if (!(await passwordHolds(me.account, body?.password, res))) return;
  noteSuccess(me.account);
  const fresh = newSecret(me.account.username ?? me.account.steamId64);
  me.account.mfaPending = fresh.secret;
  return send(res, 200, fresh);
}

async function mfaEnable({ state, req, res, cookies }) {
  const me = caller(state, req, cookies, res);
  if (!me) return;
  const { account } = me;
  const body = await readJson(req);
  if (account.mfaSecret) return send(res, 409, { error: 'already enabled' });
  if (!account.mfaPending) return send(res, 409, { error: 'no pending secret' });
  const wait = attemptWait(account);
  if (wait > 0) return send(res, 429, { error: 'too many attempts', retryMs: wait });
  if (!spendTotp(account, body?.code, account.mfaPending)) {
    noteFailure(account);
    return send(res, 403, { error: 'bad code' });
  }
  noteSuccess(account);
  const { printed, hashes } = newRecoveryCodes();
  Object.assign(account, { mfaSecret: account.mfaPending, mfaPending: null, recoveryHashes: hashes });
  state.save();
  return send(res, 200, { ok: true, codes: printed });
}

/** Disable and new recovery codes ask for the password and a second-factor code. */
const withSecondFactor = (apply) => async ({ state, req, res, cookies }) => {
  const me = caller(state, req, cookies, res);
  if (!me) return;
  const body = await readJson(req);
  if (!me.account.mfaSecret) return send(res, 409, { error: 'not enabled' });
  if (!(await passwordHolds(me.account, body?.password, res))) return;
  if (!codeHolds(me.account, body.code, res)) return;
  const answer = apply(me.account);
  state.save();
  return send(res, 200, answer);
};

const mfaDisable = withSecondFactor((account) => {
  Object.assign(account, { mfaSecret: null, mfaPending: null, mfaLastStep: null, recoveryHashes: [] });
  return { ok: true };
});

const mfaRecovery = withSecondFactor((account) => {
  const { printed, hashes } = newRecoveryCodes();
  account.recoveryHashes = hashes;
  return { ok: true, codes: printed };
});

function ownedGuilds(state, steamId64) {
  return [...state.guilds.values()]
    .filter((guild) => guild.ownerId === steamId64)
    .map((guild) => ({
      id: guild.id,
      name: guild.name,
      members: guild.members.size,
      candidates: [...guild.members].filter((id) => id !== steamId64).map((id) => ({ steamId64: id, name: state.accounts.get(id)?.name ?? id })),
    }));
}

async function requestDeletion({ state, req, res, cookies }) {
  const me = caller(state, req, cookies, res);
  if (!me) return;
  const { account } = me;
  const body = await readJson(req);
  if (account.deleteAfter) return send(res, 409, { error: 'in progress' });
  if (ownedGuilds(state, account.steamId64).length > 0) return send(res, 409, { error: 'owns-guilds' });
  if (isLocal(account)) {
    if (!(await passwordHolds(account, body?.password, res))) return;
    if (!codeHolds(account, body.code, res)) return;
  }
  account.deleteAfter = new Date(Date.now() + DELETION_DAYS * 86_400_000).toISOString();
  state.save();
  return send(res, 200, { ok: true, deleteAfter: account.deleteAfter });
}

function sessionRows(state, me) {
  return [...state.sessions]
    .filter(([, session]) => session.steamId64 === me.account.steamId64 && !session.revoked)
    .map(([hash, session]) => ({
      id: sessionId(hash),
      client: session.client ?? 'web',
      agent: session.agent ?? null,
      ip: session.ip ?? null,
      current: hash === me.hash,
      createdAt: new Date(session.createdAt).toISOString(),
      lastSeenAt: new Date(session.lastSeenAt ?? session.createdAt).toISOString(),
    }));
}

/** The export: one JSON record a line, sent in pieces as a long export would be. */
function streamExport(state, account, res) {
  const lines = [
    { kind: 'account', ...recordOf(account), steamId64: account.steamId64, name: account.name },
    { kind: 'settings', settings: account.settings ?? {} },
    ...[...state.guilds.values()].filter((guild) => guild.members.has(account.steamId64)).map((guild) => ({ kind: 'guild', id: guild.id, name: guild.name })),
  ].map((line) => `${JSON.stringify(line)}\n`);
  res.writeHead(200, { 'content-type': 'application/x-ndjson; charset=utf-8', 'cache-control': 'no-store' });
  let at = 0;
  const next = () => {
    if (res.destroyed) return;
    if (at >= lines.length) return void res.end();
    res.write(lines[at]);
    at += 1;
    setTimeout(next, state.config.exportStepMs ?? 10);
  };
  next();
}

export const accountRoutes = {
  'GET /api/account': ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (me) send(res, 200, recordOf(me.account));
  },
  'POST /api/account/username': changeUsername,
  'POST /api/account/username/resolve': resolveUsername,
  'POST /api/account/password': changePassword,
  'POST /api/account/email/challenge': emailChallenge,
  'POST /api/account/email': changeEmail,
  'POST /api/account/mfa/init': mfaInit,
  'POST /api/account/mfa/enable': mfaEnable,
  'POST /api/account/mfa/disable': mfaDisable,
  'POST /api/account/mfa/recovery': mfaRecovery,
  'GET /api/account/deletion': ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (me) send(res, 200, { days: DELETION_DAYS, ownedGuilds: ownedGuilds(state, me.account.steamId64) });
  },
  'POST /api/account/deletion': requestDeletion,
  'DELETE /api/account/deletion': ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (!me) return;
    me.account.deleteAfter = null;
    state.save();
    send(res, 200, { ok: true });
  },
  'GET /api/account/sessions': ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (!me) return;
    const own = state.sessions.get(me.hash);
    Object.assign(own, { agent: req.headers['user-agent'] ?? null, lastSeenAt: Date.now(), client: req.headers.authorization ? 'app' : 'web' });
    const rows = sessionRows(state, me);
    send(res, 200, { sessions: rows.slice(0, 50), ещё: rows.length > 50 });
  },
  'POST /api/account/sessions/revoke-others': ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (me) send(res, 200, { ok: true, revoked: revokeOthers(state, me) });
  },
  'GET /api/me/export': ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (!me) return;
    const day = new Date().toISOString().slice(0, 10);
    const done = (me.account.exports ?? []).filter((stamp) => stamp === day);
    if (done.length >= EXPORTS_PER_DAY) return send(res, 429, { error: 'export-too-often', retryMs: 86_400_000 - (Date.now() % 86_400_000) });
    me.account.exports = [...done, day];
    streamExport(state, me.account, res);
  },
};

export const accountPatterns = [
  {
    method: 'DELETE',
    pattern: /^\/api\/account\/sessions\/([^/]+)$/,
    handle: ({ state, req, res, cookies, params }) => {
      const me = caller(state, req, cookies, res);
      if (!me) return;
      const id = decodeURIComponent(params[0]);
      if (id === sessionId(me.hash)) return send(res, 400, { error: 'invalid' });
      const found = [...state.sessions].find(([hash, session]) => sessionId(hash) === id && session.steamId64 === me.account.steamId64 && !session.revoked);
      if (!found) return send(res, 404, { error: 'not-found' });
      found[1].revoked = true;
      state.save();
      send(res, 200, { ok: true });
    },
  },
];
