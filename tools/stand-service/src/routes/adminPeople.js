// "/api/admin/users…": finding people and an operator's actions on an account. The service's own
// rules hold here, not only the console's: the founder is protected, an operator never bans,
// disconnects or closes the sessions of another operator, only the founder changes operator
// rights, and nobody acts on their own account from the console. Every action is journaled.
import { randomBytes } from 'node:crypto';
import { send } from '../http.js';
import { isFounder, isOperator, journal, operatorRoute } from '../adminDesk.js';
import { ЗВАНИЯ } from '../../web-shared/wire/people.js';
import { storedUpload } from './uploads.js';

const PAGE = 50;
const RESET_LINK_LIFE_MS = 30 * 60_000;
const DELETION_DELAY_MS = 14 * 24 * 3600_000;

const createdOf = (account) => account.createdAt ?? '2024-01-01T00:00:00.000Z';

function rowOf(state, account) {
  return {
    steamId64: account.steamId64,
    name: account.name,
    avatar: account.avatar ?? null,
    online: false,
    clients: { app: 0, web: 0 },
    isAdmin: isOperator(account),
    banned: account.banned === true,
    protected: isFounder(account),
    guilds: [...state.guilds.values()].filter((guild) => guild.members.has(account.steamId64)).length,
    voiceChannels: 0,
    createdAt: createdOf(account),
  };
}

function detailOf(state, account) {
  const guilds = [...state.guilds.values()].filter((guild) => guild.members.has(account.steamId64));
  return {
    ...rowOf(state, account),
    provider: account.provider ?? 'local',
    username: account.username ?? null,
    email: account.email ?? null,
    emailVerified: account.verified === true,
    sessionEpoch: account.sessionEpoch ?? 0,
    lastSeenAt: account.lastSeenAt ?? null,
    appVersion: account.appVersion ?? null,
    webVersion: account.webVersion ?? null,
    live: { online: false, sockets: 0, idle: false, clients: { app: 0, web: 0 }, voiceChannels: [] },
    counts: { guilds: guilds.length, guildsOwned: guilds.filter((guild) => guild.ownerId === account.steamId64).length, friends: 0, dms: 0, messages30d: 0, reportsAgainst: 0, reportsFiled: 0, supportTickets: 0 },
    guilds: guilds.map((guild) => ({ id: guild.id, name: guild.name, owner: guild.ownerId === account.steamId64, role: guild.ownerId === account.steamId64 ? 'owner' : 'member', joinedAt: createdOf(account) })),
    badge: account.badge ?? null,
    badgeUntil: account.badgeUntil ?? null,
    level: account.level ?? null,
    levelUntil: account.levelUntil ?? null,
    deletedAt: account.deletedAt ?? null,
    deleteAfter: account.deleteAfter ?? null,
  };
}

const BADGES_HELD = 3;
const DAY_MS = 86_400_000;
const PERSON_BADGES = new Set(ЗВАНИЯ.filter((entry) => entry.кому !== 'сервер').map((entry) => entry.ключ));

/** Why `me` may not change `target`'s badges: only the founder gives one to themselves or to an operator. */
function badgeRefusal(me, target) {
  if (me.steamId64 === target.steamId64) return isFounder(me) ? null : { status: 403, error: 'cannot badge yourself' };
  if (isFounder(target)) return { status: 403, error: 'protected admin' };
  if (isOperator(target) && !isFounder(me)) return { status: 403, error: 'peer admin' };
  return null;
}

/** The badges in force: none once their common end has passed. */
const heldBadges = (account) => (!account.badge || (account.badgeUntil && Date.parse(account.badgeUntil) <= Date.now()) ? [] : account.badge.split(',').filter(Boolean));

/** Gives or takes one badge; the common end is unlimited when either end is, else the later one. */
function changeBadge(account, method, body) {
  const reason = typeof body.причина === 'string' ? body.причина.trim() : '';
  if (reason.length < 2 || reason.length > 200) return { status: 400, error: 'invalid' };
  if (!PERSON_BADGES.has(body.ключ)) return { status: 400, error: 'unknown-badge' };
  const held = heldBadges(account);
  if (method === 'DELETE') {
    const rest = held.filter((key) => key !== body.ключ);
    Object.assign(account, { badge: rest.length > 0 ? rest.join(',') : null, ...(rest.length === 0 ? { badgeUntil: null } : {}) });
    return null;
  }
  if (held.includes(body.ключ)) return null;
  if (held.length >= BADGES_HELD) return { status: 409, error: 'too-many' };
  const days = body.дней === undefined ? 0 : body.дней;
  if (!Number.isInteger(days) || days < 0 || days > 3650) return { status: 400, error: 'invalid' };
  const until = held.length > 0 ? (account.badgeUntil ?? null) : undefined;
  const granted = days === 0 ? null : Date.now() + days * DAY_MS;
  const end = until === null || granted === null ? null : until === undefined ? granted : Math.max(Date.parse(until), granted);
  Object.assign(account, { badge: [...held, body.ключ].join(','), badgeUntil: end === null ? null : new Date(end).toISOString() });
  return null;
}

const BAD_CALL = { потериPm: 50, задержкаМс: 300, замазкаPm: 100 };
const CALLS_LISTED = 20;
const MONTH_MS = 30 * 24 * 3600_000;
const median = (values) => (values.length === 0 ? null : [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]);

/** The person's call reports of the last 30 days (the stand keeps those its tests hand it), newest first. */
function callsOf(account) {
  const recent = (account.calls ?? []).filter((call) => Date.now() - Date.parse(call.начат) <= MONTH_MS).sort((a, b) => b.начат.localeCompare(a.начат));
  const known = (key) => recent.map((call) => call[key]).filter((value) => typeof value === 'number');
  return {
    всего: recent.length,
    плохих: recent.filter((call) => call.плохо.length > 0).length,
    оборвалось: recent.filter((call) => call.почему === 'drop').length,
    переподключений: recent.reduce((sum, call) => sum + (call.переподключений ?? 0), 0),
    потериМедPm: median(known('потериСрPm')),
    задержкаМедМс: median(known('задержкаМедМс')),
    пороги: BAD_CALL,
    звонки: recent.slice(0, CALLS_LISTED),
  };
}

const newestFirst = (a, b) => createdOf(b).localeCompare(createdOf(a)) || b.steamId64.localeCompare(a.steamId64);

/**
 * Why `me` may not do `action` to `target`, as {status, error}, or null. Self comes first, then the
 * founder's protection, then operator against operator.
 */
function refusalOf(me, target, action) {
  const self = me.steamId64 === target.steamId64;
  if (self) {
    if (action === 'ban') return { status: 403, error: 'cannot ban yourself' };
    if (action === 'admin') return { status: 403, error: 'cannot change your own admin' };
    if (action !== 'upload-quota/reset') return { status: 403, error: 'use your own settings' };
    return null;
  }
  if (isFounder(target)) return { status: 403, error: 'protected admin' };
  if (action === 'admin') return isFounder(me) ? null : { status: 403, error: 'env admin only' };
  if (isOperator(target) && !isFounder(me)) return { status: 403, error: 'peer admin' };
  return null;
}

function closeSessions(state, steamId64) {
  for (const session of state.sessions.values()) if (session.steamId64 === steamId64) session.revoked = true;
}

/** The actions by path segment: each checks its body, changes the account and names its journal entry. */
const ACTIONS = {
  admin: (state, target, body) => {
    if (typeof body.admin !== 'boolean') return null;
    target.isAdmin = body.admin;
    return { action: body.admin ? 'user.admin.grant' : 'user.admin.revoke', answer: { ok: true } };
  },
  disconnect: () => ({ action: 'user.disconnect', answer: { ok: true } }),
  'revoke-sessions': (state, target) => {
    closeSessions(state, target.steamId64);
    target.sessionEpoch = (target.sessionEpoch ?? 0) + 1;
    return { action: 'user.sessions.revoke', answer: { ok: true } };
  },
  ban: (state, target, body) => {
    if (typeof body.banned !== 'boolean') return null;
    target.banned = body.banned;
    if (body.banned) closeSessions(state, target.steamId64);
    return { action: body.banned ? 'user.ban' : 'user.unban', answer: { ok: true } };
  },
  'upload-quota/reset': () => ({ action: 'user.upload_quota.reset', answer: { ok: true } }),
  'reset-link': (state, target) => {
    const token = randomBytes(18).toString('base64url');
    target.resetLink = { token, expiresAt: Date.now() + RESET_LINK_LIFE_MS };
    return { action: 'user.reset_link', answer: { url: `/reset-password?token=${token}` } };
  },
  deletion: (state, target, body) => {
    if (body.action === 'schedule') {
      if (target.deletedAt) return { refusal: { status: 409, error: 'already-purged' } };
      target.deleteAfter = new Date(Date.now() + DELETION_DELAY_MS).toISOString();
      closeSessions(state, target.steamId64);
    } else if (body.action === 'cancel') delete target.deleteAfter;
    else if (body.action === 'purge') {
      if (target.deletedAt) return { refusal: { status: 409, error: 'already-purged' } };
      const owned = [...state.guilds.values()].filter((guild) => guild.ownerId === target.steamId64);
      if (owned.length > 0) return { refusal: { status: 409, error: 'owns-guilds', guilds: owned.map((guild) => ({ id: guild.id, name: guild.name })) } };
      Object.assign(target, { deletedAt: new Date().toISOString(), name: 'Удалённый пользователь', email: null, username: null, passwordHash: null, isAdmin: false });
      closeSessions(state, target.steamId64);
    } else return null;
    return { action: `user.deletion.${body.action}`, answer: { ok: true } };
  },
};

const STRIP_PARTS = new Set(['avatar', 'banner', 'bio', 'name', 'username']);
const LOOK_BAN_DAYS = new Set([1, 3, 7, 30]);
const LOGIN = /^[a-z][a-z0-9_]{2,31}$/;

/** A free "quorinuser" name with a number, for a name or login taken off without a replacement. */
function placeholderName(state, key) {
  const taken = new Set([...state.accounts.values()].map((account) => account[key]));
  let n = state.accounts.size;
  while (taken.has(`quorinuser${n}`)) n += 1;
  return `quorinuser${n}`;
}

/** The strip request checked whole: the refusal's {status, error}, or what to do. */
function readStrip(state, me, target, body) {
  const parts = Array.isArray(body.снять) ? body.снять : null;
  const reason = typeof body.причина === 'string' ? body.причина.trim() : '';
  const days = body.запретДней ?? 0;
  const login = target.provider === undefined || target.provider === 'local' ? (target.username ?? null) : null;
  if (!parts || new Set(parts).size !== parts.length || !parts.every((part) => STRIP_PARTS.has(part)) || (parts.includes('username') && login === null)) return { status: 400, error: 'invalid' };
  if (reason.length < 2 || reason.length > 200 || (days !== 0 && !LOOK_BAN_DAYS.has(days)) || (parts.length === 0 && days === 0)) return { status: 400, error: 'invalid' };
  const name = body.имя === undefined ? null : typeof body.имя === 'string' && parts.includes('name') && body.имя.trim().length >= 1 && body.имя.trim().length <= 32 ? body.имя.trim() : undefined;
  const newLogin = body.логин === undefined ? null : typeof body.логин === 'string' && parts.includes('username') && LOGIN.test(body.логин) ? body.логин : undefined;
  const upload = body.аватар === undefined ? null : parts.includes('avatar') ? (storedUpload(state, body.аватар) ?? undefined) : undefined;
  if (name === undefined || newLogin === undefined || upload === undefined || (upload && upload.owner !== me.steamId64)) return { status: 400, error: 'invalid' };
  if (newLogin !== null && [...state.accounts.values()].some((account) => account !== target && account.username === newLogin)) return { status: 409, error: 'username-taken' };
  return { parts, reason, days, name, login: newLogin, avatar: upload ? body.аватар : null };
}

/** Takes the parts off; the ones the person actually had, and the names put in their place. */
function strip(state, target, asked) {
  const had = { avatar: !!target.avatar, banner: !!target.banner, bio: !!(target.bio || target.pronouns), name: true, username: !!target.username };
  const answer = { снято: asked.parts.filter((part) => had[part] || (part === 'avatar' && asked.avatar)) };
  for (const part of asked.parts) {
    if (part === 'avatar') target.avatar = asked.avatar;
    if (part === 'banner') target.banner = null;
    if (part === 'bio') Object.assign(target, { bio: '', pronouns: '' });
    if (part === 'name') answer.имя = target.name = asked.name ?? placeholderName(state, 'name');
    if (part === 'username') answer.логин = target.username = asked.login ?? placeholderName(state, 'username');
  }
  if (asked.days > 0) {
    target.lookBanUntil = new Date(Date.now() + asked.days * DAY_MS).toISOString();
    answer.наказание = { дней: asked.days };
  }
  return answer;
}

export const adminPeoplePatterns = [
  operatorRoute('GET', /^\/api\/admin\/users$/, ({ state, res, url }) => {
    const q = (url.searchParams.get('q') ?? '').trim().toLowerCase();
    const beforeAt = url.searchParams.get('beforeAt');
    const beforeId = url.searchParams.get('beforeId') ?? '';
    const matches = [...state.accounts.values()]
      .filter((account) => q === '' || account.steamId64.includes(q) || String(account.name).toLowerCase().includes(q) || String(account.username ?? '').includes(q))
      .sort(newestFirst)
      .filter((account) => beforeAt === null || newestFirst({ createdAt: beforeAt, steamId64: beforeId }, account) < 0);
    const page = matches.slice(0, PAGE);
    const last = page.at(-1);
    return send(res, 200, { строки: page.map((account) => rowOf(state, account)), курсор: last ? { createdAt: createdOf(last), steamId64: last.steamId64 } : null, ещё: matches.length > PAGE });
  }),
  operatorRoute('GET', /^\/api\/admin\/users\/([^/]+)$/, ({ state, res, params }) => {
    const account = state.accounts.get(params[0]);
    return account ? send(res, 200, detailOf(state, account)) : send(res, 404, { error: 'gone' });
  }),
  ...['POST', 'DELETE'].map((method) =>
    operatorRoute(method, /^\/api\/admin\/users\/([^/]+)\/badge$/, ({ state, res, me, body, params }) => {
      const target = state.accounts.get(params[0]);
      if (!target || target.deletedAt) return send(res, 404, { error: 'gone' });
      const refused = badgeRefusal(me, target) ?? changeBadge(target, method, body);
      if (refused) return send(res, refused.status, { error: refused.error });
      state.save();
      journal(state, me.steamId64, method === 'POST' ? 'user.badge.grant' : 'user.badge.remove', 'user', target.steamId64, { badge: body.ключ, reason: body.причина.trim() });
      return send(res, 200, { ok: true, badge: target.badge, badgeUntil: target.badgeUntil ?? null });
    }),
  ),
  operatorRoute('POST', /^\/api\/admin\/users\/([^/]+)\/strip-identity$/, ({ state, res, me, body, params }) => {
    const target = state.accounts.get(params[0]);
    if (!target || target.deletedAt) return send(res, 404, { error: 'gone' });
    const asked = refusalOf(me, target, 'strip-identity') ?? readStrip(state, me, target, body);
    if (asked.error) return send(res, asked.status, { error: asked.error });
    const answer = strip(state, target, asked);
    state.save();
    journal(state, me.steamId64, 'user.strip_identity', 'user', target.steamId64, { parts: asked.parts, reason: asked.reason, banDays: asked.days });
    return send(res, 200, answer);
  }),
  operatorRoute('GET', /^\/api\/admin\/users\/([^/]+)\/calls$/, ({ state, res, params }) => {
    const account = state.accounts.get(params[0]);
    return account ? send(res, 200, callsOf(account)) : send(res, 404, { error: 'gone' });
  }),
  operatorRoute('POST', /^\/api\/admin\/users\/([^/]+)\/(admin|disconnect|revoke-sessions|ban|upload-quota\/reset|reset-link|deletion)$/, ({ state, res, me, body, params }) => {
    const [id, name] = params;
    const target = state.accounts.get(id);
    if (!target) return send(res, 404, { error: 'gone' });
    const refused = refusalOf(me, target, name);
    if (refused) return send(res, refused.status, { error: refused.error });
    const done = ACTIONS[name](state, target, body);
    if (!done) return send(res, 400, { error: 'invalid' });
    if (done.refusal) return send(res, done.refusal.status, done.refusal);
    journal(state, me.steamId64, done.action, 'user', target.steamId64, name === 'deletion' ? { action: body.action } : {});
    state.save();
    return send(res, 200, done.answer);
  }),
];
