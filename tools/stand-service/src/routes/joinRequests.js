// A server's join applications as those who may remove members see them: lists by status, newest
// first, in pages behind a cursor, and decisions. A request decided already answers 409
// `join-request-decided`; an approval makes the applicant a member. Deciders hear of every change by
// "join-requests:changed", the applicant by "join-request:decided". Tests seed requests.
import { readJson, send } from '../http.js';
import { managed } from '../guildManage.js';
import { PERM, holdsInGuild } from '../guildRights.js';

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
  if (approve && (guild.bans ?? []).some((ban) => ban.userId === request.userId)) return send(res, 409, { error: 'banned' });
  Object.assign(request, { status: approve ? 'approved' : 'rejected', reason: approve ? null : reason?.trim() || null, decidedAt: new Date().toISOString(), decidedBy: state.accounts.get(me)?.name ?? me });
  if (approve) guild.members.add(request.userId);
  tellDeciders(state, guild, false);
  state.gatewayServer.push({ t: 'join-request:decided', d: { guildId: guild.id, status: request.status, reason: request.reason } }, request.userId);
  return send(res, 200, { ok: true });
});

export const joinRequestPatterns = [listRequests, decide];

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
