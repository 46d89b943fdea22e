// A server's invite links as its managers see them: the list newest first in pages behind an opaque
// cursor, links made with the terms the caller may grant (someone who does not manage the server
// gets at most a day and 10 entries), links closed, and the pause of entry by every link, changed
// only against the state the caller last saw. Managers hear of each change by "invites:changed".
import { randomInt } from 'node:crypto';
import { readJson, send } from '../http.js';
import { managed, tellMembers } from '../guildManage.js';
import { PERM, beyond, guildMask, holdsInGuild, outranks, rankIn } from '../guildRights.js';

const CODE_LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
const HOURS = new Set([0, 1, 24, 168, 720]);
const USES = new Set([0, 1, 5, 25, 100]);
const PAUSE_SECONDS = new Set([-1, 0, 900, 3600, 21600, 86400]);
const ROLES_MAX = 5;
const INVITES_MAX = 1000;
const HOUR = 3_600_000;
const CAPPED = { hours: 24, uses: 10 };

/** The service's clock, moved by a test's offset like the dates its answers carry. */
export const standNow = (state) => Date.now() + (state.config.clockOffsetMs ?? 0);

export function newInviteCode(state) {
  for (;;) {
    const code = Array.from({ length: 8 }, () => CODE_LETTERS[randomInt(CODE_LETTERS.length)]).join('');
    if (!state.invites.has(code)) return code;
  }
}

/** Whether the link still lets people in, by its end and its entries. */
export function inviteAlive(state, invite) {
  const ended = invite.expiresAt && Date.parse(invite.expiresAt) <= standNow(state);
  return !ended && !(invite.maxUses > 0 && (invite.uses ?? 0) >= invite.maxUses);
}

const newestFirst = (a, b) => (a.createdAt === b.createdAt ? (a.code < b.code ? 1 : -1) : a.createdAt < b.createdAt ? 1 : -1);
const after = (invite, cursor) => invite.createdAt < cursor.at || (invite.createdAt === cursor.at && invite.code < cursor.code);
const cursorOf = (invite) => Buffer.from(JSON.stringify({ at: invite.createdAt, code: invite.code })).toString('base64url');

function readCursor(text) {
  try {
    const cursor = JSON.parse(Buffer.from(text, 'base64url').toString('utf8'));
    return typeof cursor?.at === 'string' && typeof cursor?.code === 'string' ? cursor : null;
  } catch {
    return null;
  }
}

function rowOf(state, invite) {
  const author = state.accounts.get(invite.createdBy);
  return {
    code: invite.code,
    createdBy: invite.createdBy,
    createdByName: author?.name ?? null,
    createdByAvatar: author?.avatar ?? null,
    createdAt: invite.createdAt,
    expiresAt: invite.expiresAt,
    maxUses: invite.maxUses,
    uses: invite.uses ?? 0,
    ...(invite.temporary ? { temporary: true } : {}),
    ...(invite.roleIds?.length ? { roleIds: invite.roleIds } : {}),
  };
}

const linksOf = (state, guild) =>
  [...state.invites.entries()].filter(([, invite]) => invite.guildId === guild.id && invite.createdAt).map(([code, invite]) => ({ ...invite, code }));

function tellManagers(state, guild) {
  for (const id of guild.members) if (holdsInGuild(guild, id, PERM.MANAGE_GUILD)) state.gatewayServer.push({ t: 'invites:changed', d: guild.id }, id);
}

/** Why the caller may not grant these roles by a link, or null. */
function roleRefusal(guild, me, roleIds) {
  if (!holdsInGuild(guild, me, PERM.MANAGE_ROLES)) return 'invite-role-forbidden';
  const rank = rankIn(guild, me);
  const mine = guildMask(guild, me);
  for (const id of roleIds) {
    const role = (guild.roles ?? []).find((item) => item.id === id);
    if (!role || !outranks(rank, { owner: false, topRole: role.position }) || (guild.ownerId !== me && beyond(role.permissions, mine))) return 'invite-role-forbidden';
  }
  return null;
}

const TERM_KEYS = new Set(['часов', 'входов', 'временное', 'роли']);

/** The asked terms, or null when the body is not one the page sends (a key it does not know included). */
function askedTerms(body) {
  if (body === null || typeof body !== 'object' || Array.isArray(body)) return null;
  if (Object.keys(body).some((key) => !TERM_KEYS.has(key))) return null;
  const { часов: hours, входов: uses, временное: temporary, роли: roles } = body;
  if (hours !== undefined && !HOURS.has(hours)) return null;
  if (uses !== undefined && !USES.has(uses)) return null;
  if (temporary !== undefined && temporary !== true) return null;
  if (roles !== undefined && (!Array.isArray(roles) || roles.length === 0 || roles.length > ROLES_MAX || roles.some((id) => typeof id !== 'string' || id === '' || id.length > 64))) return null;
  if (temporary && roles) return null;
  return { hours, uses, temporary: temporary === true, roleIds: roles ? [...new Set(roles)] : [] };
}

const listInvites = managed('GET', /^\/api\/guilds\/([^/]+)\/invites$/, PERM.MANAGE_GUILD, ({ state, res, url, guild }) => {
  const sent = url.searchParams.get('cursor');
  const cursor = sent === null ? null : readCursor(sent);
  if (sent !== null && !cursor) return send(res, 400, { error: 'bad-cursor' });
  const live = linksOf(state, guild).filter((invite) => inviteAlive(state, invite)).sort(newestFirst);
  const rest = cursor ? live.filter((invite) => after(invite, cursor)) : live;
  const page = rest.slice(0, state.config.invitePage ?? 50);
  const more = rest.length > page.length;
  return send(res, 200, { invites: page.map((invite) => rowOf(state, invite)), ещёСсылки: more, nextCursor: more ? cursorOf(page.at(-1)) : null });
});

const createInvite = managed('POST', /^\/api\/guilds\/([^/]+)\/invites$/, PERM.CREATE_INVITE, ({ state, res, guild, me, body }) => {
  const asked = askedTerms(body ?? {});
  if (!asked) return send(res, 400, { error: 'bad-request' });
  if (asked.roleIds.length > 0) {
    const refusal = roleRefusal(guild, me, asked.roleIds);
    if (refusal) return send(res, 403, { error: refusal });
  }
  if (linksOf(state, guild).length >= INVITES_MAX) return send(res, 409, { error: 'too-many-invites' });
  const manager = holdsInGuild(guild, me, PERM.MANAGE_GUILD);
  let hours = asked.hours ?? (manager ? 168 : CAPPED.hours);
  let uses = asked.uses ?? (manager ? 0 : CAPPED.uses);
  if (!manager) {
    hours = hours === 0 ? CAPPED.hours : Math.min(hours, CAPPED.hours);
    uses = uses === 0 ? CAPPED.uses : Math.min(uses, CAPPED.uses);
  }
  const now = standNow(state);
  const code = newInviteCode(state);
  const invite = {
    guildId: guild.id,
    createdBy: me,
    createdAt: new Date(now).toISOString(),
    expiresAt: hours === 0 ? null : new Date(now + hours * HOUR).toISOString(),
    maxUses: uses,
    uses: 0,
    ...(asked.temporary ? { temporary: true } : {}),
    ...(asked.roleIds.length ? { roleIds: asked.roleIds } : {}),
  };
  state.invites.set(code, invite);
  tellManagers(state, guild);
  return send(res, 201, { code, expiresAt: invite.expiresAt, maxUses: invite.maxUses, uses: 0, createdAt: invite.createdAt });
});

const revokeInvite = managed('DELETE', /^\/api\/guilds\/([^/]+)\/invites\/([^/]+)$/, PERM.MANAGE_GUILD, ({ state, res, guild, params }) => {
  const invite = state.invites.get(params[1]);
  if (!invite || invite.guildId !== guild.id) return send(res, 404, { error: 'not-found' });
  state.invites.delete(params[1]);
  tellManagers(state, guild);
  return send(res, 200, { ok: true });
});

const pauseFields = (guild) => ({ invitesPaused: guild.invitesPaused === true, invitesPausedUntil: guild.invitesPausedUntil ?? null });

function pauseBody(body) {
  if (body === null || typeof body !== 'object' || Object.keys(body).sort().join() !== 'expected,seconds') return null;
  const { seconds, expected } = body;
  if (!PAUSE_SECONDS.has(seconds) || expected === null || typeof expected !== 'object') return null;
  if (Object.keys(expected).sort().join() !== 'invitesPaused,invitesPausedUntil' || typeof expected.invitesPaused !== 'boolean') return null;
  const until = expected.invitesPausedUntil;
  if (until !== null && (typeof until !== 'string' || !Number.isFinite(Date.parse(until)))) return null;
  return { seconds, expected };
}

const samePause = (a, b) => a.invitesPaused === b.invitesPaused && (a.invitesPausedUntil === null) === (b.invitesPausedUntil === null) && (a.invitesPausedUntil === null || Date.parse(a.invitesPausedUntil) === Date.parse(b.invitesPausedUntil));

// 0 lifts both pauses; −1 adds the endless one; a term sets the timed one.
const pauseInvites = managed('PATCH', /^\/api\/guilds\/([^/]+)\/invite-pause$/, PERM.MANAGE_GUILD, ({ state, res, guild, body }) => {
  const asked = pauseBody(body);
  if (!asked) return send(res, 400, { error: 'bad-request' });
  if (!samePause(asked.expected, pauseFields(guild))) return send(res, 409, { error: 'invite-pause-conflict', current: pauseFields(guild) });
  const now = standNow(state);
  if (asked.seconds === 0) Object.assign(guild, { invitesPaused: false, invitesPausedUntil: null });
  else if (asked.seconds === -1) guild.invitesPaused = true;
  else guild.invitesPausedUntil = new Date(now + asked.seconds * 1000).toISOString();
  guild.invitePauseServerNow = new Date(now).toISOString();
  const answer = { ...pauseFields(guild), invitePauseServerNow: guild.invitePauseServerNow };
  tellMembers(state, guild, { t: 'guild:update', d: { guildId: guild.id, ...answer } });
  return send(res, 200, answer);
});

/** Whether entry by links is paused now, on the service's clock. */
export function invitesPausedNow(state, guild) {
  return guild.invitesPaused === true || (guild.invitesPausedUntil != null && Date.parse(guild.invitesPausedUntil) > standNow(state));
}

export const guildInvitePatterns = [listInvites, createInvite, revokeInvite, pauseInvites];

// Tests place links of any age and wear: {guildId, createdBy, code?, createdAt?, expiresAt?, maxUses?, uses?}.
export const guildInviteSeedRoutes = {
  'POST /__stand/seed-invite': async ({ state, req, res }) => {
    const body = (await readJson(req)) ?? {};
    const guild = state.guilds.get(body.guildId);
    if (!guild || !guild.members.has(body.createdBy)) return send(res, 400, { error: 'bad-request' });
    const code = typeof body.code === 'string' ? body.code : newInviteCode(state);
    const { createdAt = new Date(standNow(state)).toISOString(), expiresAt = null, maxUses = 0, uses = 0 } = body;
    state.invites.set(code, { guildId: guild.id, createdBy: body.createdBy, createdAt, expiresAt, maxUses, uses });
    return send(res, 200, { code });
  },
};
