// A server's join applications: the applicant's form (the application when outside, the welcome
// when already a member, told apart by `member`), applying and withdrawing; and, for those who may
// remove members, lists by status, newest first, in pages behind a cursor, and decisions. A request
// decided already answers 409 `join-request-decided`; an approval makes the applicant a member.
// Deciders hear of every change by "join-requests:changed", the applicant by "join-request:decided".
// Tests seed requests and set `joinSettings` on a server.
import { readJson, send } from '../http.js';
import { aboutGuild, managed } from '../guildManage.js';
import { PERM, holdsInGuild } from '../guildRights.js';
import { admit, isBanned } from '../guildEntry.js';
import { welcomeFormOf } from './guildWelcome.js';

const PAGE = 25;
const REASON_MAX = 300;
const STATUSES = new Set(['pending', 'approved', 'rejected']);

const requestsOf = (guild) => (guild.joinRequests ??= []);
const newestFirst = (a, b) => (a.createdAt === b.createdAt ? (a.id < b.id ? 1 : -1) : a.createdAt < b.createdAt ? 1 : -1);
const pendingCount = (guild) => requestsOf(guild).filter((request) => request.status === 'pending').length;

function rowOf(state, request) {
  const account = state.accounts.get(request.userId);
  return {
    id: request.id,
    userId: request.userId,
    name: account?.name ?? request.userId,
    avatar: account?.avatar ?? null,
    accountCreatedAt: account?.createdAt ?? null,
    createdAt: request.createdAt,
    status: request.status,
    answers: request.answers,
    reason: request.reason ?? null,
    ...(request.decidedAt ? { decidedAt: request.decidedAt, decidedBy: request.decidedBy ?? null } : {}),
  };
}

function tellDeciders(state, guild, added) {
  guild.pendingRequests = pendingCount(guild);
  for (const id of guild.members) if (holdsInGuild(guild, id, PERM.KICK_MEMBERS)) state.gatewayServer.push({ t: 'join-requests:changed', d: { guildId: guild.id, added } }, id);
}

const listRequests = managed('GET', /^\/api\/guilds\/([^/]+)\/join-requests$/, PERM.KICK_MEMBERS, ({ state, res, url, guild }) => {
  const status = url.searchParams.get('status') ?? 'pending';
  if (!STATUSES.has(status)) return send(res, 400, { error: 'bad-request' });
  const all = requestsOf(guild).filter((request) => request.status === status).sort(newestFirst);
  const cursor = url.searchParams.get('cursor');
  const start = cursor === null ? 0 : all.findIndex((request) => request.id === cursor) + 1;
  if (cursor !== null && start === 0) return send(res, 400, { error: 'bad-cursor' });
  const page = all.slice(start, start + PAGE);
  const more = start + PAGE < all.length;
  return send(res, 200, { requests: page.map((request) => rowOf(state, request)), nextCursor: more ? page.at(-1).id : null, pending: pendingCount(guild) });
});

const decide = managed('POST', /^\/api\/guilds\/([^/]+)\/join-requests\/([^/]+)\/(approve|reject)$/, PERM.KICK_MEMBERS, ({ state, res, guild, me, body, params }) => {
  const request = requestsOf(guild).find((item) => item.id === params[1]);
  if (!request) return send(res, 404, { error: 'not-found' });
  const reason = body?.reason;
  if (reason !== undefined && (typeof reason !== 'string' || reason.length > REASON_MAX)) return send(res, 400, { error: 'bad-request' });
  if (request.status !== 'pending') return send(res, 409, { error: 'join-request-decided' });
  const approve = params[2] === 'approve';
  if (approve && isBanned(guild, request.userId)) return send(res, 409, { error: 'banned' });
  Object.assign(request, { status: approve ? 'approved' : 'rejected', reason: approve ? null : reason?.trim() || null, decidedAt: new Date().toISOString(), decidedBy: state.accounts.get(me)?.name ?? me });
  if (approve) admit(state, guild, request.userId);
  tellDeciders(state, guild, false);
  state.gatewayServer.push({ t: 'join-request:decided', d: { guildId: guild.id, name: guild.name, status: request.status, reason: request.reason } }, request.userId);
  return send(res, 200, { ok: true });
});

const ANSWER_MAX = 2000;
const CODE_MAX = 32;
const settingsOf = (guild) => ({ mode: 'invite', rules: [], questions: [], ...guild.joinSettings });
const cooldownMs = (state) => state.config.joinCooldownMs ?? 10 * 60_000;
const mineOf = (guild, me) => requestsOf(guild).filter((request) => request.userId === me && (request.status === 'pending' || request.status === 'rejected')).sort(newestFirst)[0] ?? null;

function requestState(state, guild, me) {
  const mine = mineOf(guild, me);
  if (!mine) return null;
  const waited = mine.status === 'rejected' ? Date.now() - Date.parse(mine.decidedAt) : 0;
  return { status: mine.status, reason: mine.reason ?? null, createdAt: mine.createdAt, retryAfterMs: mine.status === 'rejected' ? Math.max(0, cooldownMs(state) - waited) : 0 };
}

const joinForm = aboutGuild('GET', /^\/api\/guilds\/([^/]+)\/join-form$/, ({ state, res, guild, me }) => {
  const card = { guildId: guild.id, name: guild.name, icon: guild.icon ?? null };
  if (guild.members.has(me)) return send(res, 200, welcomeFormOf(guild, me));
  const settings = settingsOf(guild);
  if (settings.mode !== 'apply') return send(res, 404, { error: 'not-found' });
  return send(res, 200, { ...card, mode: settings.mode, rules: settings.rules, questions: settings.questions, request: requestState(state, guild, me), member: false });
});

/** The answers as the deciders read them, or the id of the first question answered wrongly. */
function readAnswers(questions, answers) {
  const read = [];
  for (const question of questions) {
    const answer = answers[question.id];
    const empty = answer === undefined || (typeof answer === 'string' ? answer.trim() === '' : Array.isArray(answer) && answer.length === 0);
    if (empty) {
      if (question.required) return { field: question.id };
      continue;
    }
    if (question.kind === 'choice') {
      const indexes = Array.isArray(answer) ? answer : null;
      const fits = indexes && indexes.every((index) => Number.isInteger(index) && index >= 0 && index < question.choices.length) && (question.multi || indexes.length === 1);
      if (!fits) return { field: question.id };
      read.push({ prompt: question.prompt, answer: indexes.map((index) => question.choices[index]).join(', ') });
    } else {
      if (typeof answer !== 'string' || answer.length > ANSWER_MAX) return { field: question.id };
      read.push({ prompt: question.prompt, answer });
    }
  }
  return { read };
}

const apply = aboutGuild('POST', /^\/api\/guilds\/([^/]+)\/join-requests$/, ({ state, res, guild, me, body }) => {
  if (guild.members.has(me)) return send(res, 409, { error: 'already-member' });
  const settings = settingsOf(guild);
  if (settings.mode !== 'apply') return send(res, 404, { error: 'not-found' });
  if (isBanned(guild, me)) return send(res, 403, { error: 'join-request-banned' });
  const keys = body && typeof body === 'object' ? Object.keys(body) : [];
  if (!body || typeof body.answers !== 'object' || body.answers === null || typeof body.acceptRules !== 'boolean' || keys.some((key) => !['answers', 'acceptRules', 'code'].includes(key)) || (body.code !== undefined && (typeof body.code !== 'string' || body.code.length > CODE_MAX))) {
    return send(res, 400, { error: 'bad-request' });
  }
  const mine = requestState(state, guild, me);
  if (mine?.status === 'pending') return send(res, 409, { error: 'join-request-duplicate' });
  if (mine?.status === 'rejected' && mine.retryAfterMs > 0) return send(res, 429, { error: 'join-request-cooldown', retryAfterMs: mine.retryAfterMs });
  if (settings.rules.length > 0 && !body.acceptRules) return send(res, 400, { error: 'join-request-rules' });
  const answers = readAnswers(settings.questions, body.answers);
  if (answers.field) return send(res, 400, { error: 'join-request-invalid', field: answers.field });
  requestsOf(guild).push({ id: `jr-${requestsOf(guild).length + 1}-${me}`, userId: me, createdAt: new Date().toISOString(), status: 'pending', answers: answers.read, reason: null });
  tellDeciders(state, guild, true);
  return send(res, 201, { ok: true });
});

const withdraw = aboutGuild('DELETE', /^\/api\/guilds\/([^/]+)\/join-requests\/mine$/, ({ state, res, guild, me }) => {
  const mine = mineOf(guild, me);
  if (mine?.status !== 'pending') return send(res, 404, { error: 'not-found' });
  mine.status = 'withdrawn';
  tellDeciders(state, guild, false);
  return send(res, 200, { ok: true });
});

export const joinRequestPatterns = [joinForm, withdraw, apply, listRequests, decide];

// {guildId, userId, answers?, createdAt?, status?}: one application as if the applicant had sent it.
export const joinRequestSeedRoutes = {
  'POST /__stand/seed-join-request': async ({ state, req, res }) => {
    const body = (await readJson(req)) ?? {};
    const guild = state.guilds.get(body.guildId);
    if (!guild || typeof body.userId !== 'string' || guild.members.has(body.userId)) return send(res, 400, { error: 'bad-request' });
    const id = `jr-${requestsOf(guild).length + 1}-${body.userId}`;
    requestsOf(guild).push({ id, userId: body.userId, createdAt: body.createdAt ?? new Date().toISOString(), status: body.status ?? 'pending', answers: body.answers ?? [], reason: null });
    tellDeciders(state, guild, true);
    return send(res, 200, { id });
  },
};
