// Invite lookups and joins, the server door, and the public profile card: the routes that carry an
// id in their path. A join by a link gives the link's roles; the door only ever hands out a plain
// link, so it gives none.
import { readJson, send } from '../http.js';
import { sessionOf } from './auth.js';
import { inviteAlive, invitesPausedNow, newInviteCode } from './guildInvites.js';
import { admit, entryRefusal } from '../guildEntry.js';
import { doorOpensFor } from './guildIdentity.js';
import { welcomeOf } from './guildWelcome.js';

function accountOf(state, req, cookies, res) {
  const session = sessionOf(state, req, cookies);
  const account = session && !session.revoked ? state.accounts.get(session.steamId64) : null;
  if (!account) send(res, 401, { error: 'unauthorized' });
  return account ?? null;
}

function guildCard(guild) {
  return { guildId: guild.id, name: guild.name, icon: guild.icon ?? null, badge: guild.badge ?? null, members: guild.members.size, online: guild.online ?? 0, appearance: { splash: null } };
}

function invitedGuild(state, code) {
  const invite = state.invites.get(code);
  return invite && inviteAlive(state, invite) ? state.guilds.get(invite.guildId) ?? null : null;
}

/** A link open to everyone: no roles, no limit of entries, no end, not temporary. */
const plainInvite = (state, invite, guild) =>
  invite.guildId === guild.id && inviteAlive(state, invite) && !(invite.roleIds?.length > 0) && !(invite.maxUses > 0) && !invite.expiresAt && !invite.temporary;

/** The code of the server's door: a plain link it has, else a new one of the service's own (kept out of the managers' list). */
function doorCode(state, guild) {
  for (const [code, invite] of state.invites) if (plainInvite(state, invite, guild)) return code;
  const code = newInviteCode(state);
  state.invites.set(code, { code, guildId: guild.id, uses: 0, maxUses: 0, expiresAt: null, door: true });
  return code;
}

function groupCard(group) {
  return { name: group.name, members: group.members.size, full: group.members.size >= (group.capacity ?? 10) };
}

/** [method, path pattern, handler(context, ...captures)] */
export const patternRoutes = [
  ['GET', /^\/api\/public\/users\/([^/]+)$/, ({ state, res }, id) => {
    const account = state.accounts.get(decodeURIComponent(id));
    return account ? send(res, 200, { name: account.name, avatar: account.avatar ?? null }) : send(res, 404, { error: 'not-found' });
  }],
  ['GET', /^\/api\/invite-preview\/([^/]+)$/, ({ state, res }, code) => {
    const guild = invitedGuild(state, decodeURIComponent(code));
    return guild ? send(res, 200, guildCard(guild)) : send(res, 404, { error: 'not-found' });
  }],
  ['GET', /^\/api\/invites\/([^/]+)$/, ({ state, req, res, cookies }, code) => {
    const account = accountOf(state, req, cookies, res);
    if (!account) return;
    const guild = invitedGuild(state, decodeURIComponent(code));
    if (!guild) return send(res, 404, { error: 'not-found' });
    return send(res, 200, { ...guildCard(guild), member: guild.members.has(account.steamId64), byApplication: guild.byApplication === true || guild.joinSettings?.mode === 'apply' });
  }],
  ['POST', /^\/api\/invites\/([^/]+)$/, ({ state, req, res, cookies }, code) => {
    const account = accountOf(state, req, cookies, res);
    if (!account) return;
    const guild = invitedGuild(state, decodeURIComponent(code));
    if (!guild) return send(res, 404, { error: 'not-found' });
    if (!guild.members.has(account.steamId64)) {
      const refusal = entryRefusal(state, guild, account.steamId64);
      if (refusal) return send(res, refusal.status, { error: refusal.error });
      if (invitesPausedNow(state, guild)) return send(res, 403, { error: 'invites-paused', paused: true });
      if (guild.joinSettings?.mode === 'apply') return send(res, 403, { error: 'join-apply', guildId: guild.id });
      const invite = state.invites.get(decodeURIComponent(code));
      invite.uses = (invite.uses ?? 0) + 1;
      admit(state, guild, account.steamId64, invite.roleIds);
    }
    return send(res, 200, { guildId: guild.id, welcome: welcomeOf(guild, account.steamId64) });
  }],
  ['GET', /^\/api\/dm-invite-preview\/([^/]+)$/, ({ state, res }, code) => {
    const group = state.groupInvites.get(decodeURIComponent(code));
    return group ? send(res, 200, groupCard(group)) : send(res, 404, { error: 'not-found' });
  }],
  ['GET', /^\/api\/dm-invites\/([^/]+)$/, ({ state, req, res, cookies }, code) => {
    const account = accountOf(state, req, cookies, res);
    if (!account) return;
    const group = state.groupInvites.get(decodeURIComponent(code));
    if (!group) return send(res, 404, { error: 'not-found' });
    return send(res, 200, { ...groupCard(group), member: group.members.has(account.steamId64) });
  }],
  ['POST', /^\/api\/dm-invites\/([^/]+)$/, ({ state, req, res, cookies }, code) => {
    const account = accountOf(state, req, cookies, res);
    if (!account) return;
    const group = state.groupInvites.get(decodeURIComponent(code));
    if (!group) return send(res, 404, { error: 'not-found' });
    if (groupCard(group).full) return send(res, 409, { error: 'closed or full' });
    group.members.add(account.steamId64);
    return send(res, 200, { ok: true });
  }],
  ['POST', /^\/api\/guilds\/([^/]+)\/door$/, async ({ state, req, res, cookies }, id) => {
    const account = accountOf(state, req, cookies, res);
    if (!account) return;
    await readJson(req);
    const guild = state.guilds.get(decodeURIComponent(id));
    // A code for everyone only where the server is open to everyone, as its card says.
    if (!doorOpensFor(guild, account.steamId64)) return send(res, 404, { error: 'closed' });
    return send(res, 200, { code: doorCode(state, guild) });
  }],
];

export function matchPatternRoute(method, pathname) {
  for (const [routeMethod, pattern, handler] of patternRoutes) {
    if (routeMethod !== method) continue;
    const match = pattern.exec(pathname);
    if (match) return (context) => handler(context, ...match.slice(1));
  }
  return null;
}
