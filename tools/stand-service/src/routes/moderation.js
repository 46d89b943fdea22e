// "/api/…" changes of servers, roles, members, channels, voice rooms, groups, friends, blocks, ignores
// and list orders, with invite codes and counters. The stand keeps no rosters for these: it
// checks the session and, for a server, that the caller belongs to it; tests script refusals.
import { randomBytes } from 'node:crypto';
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';

function inGuild(state, session, id, res) {
  const guild = state.guilds.get(decodeURIComponent(id));
  if (!guild) return send(res, 404, { error: 'not-found' }), null;
  if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' }), null;
  return guild;
}

const guildChange = (method, pattern) => ({
  method,
  pattern,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    if (method !== 'GET' && method !== 'DELETE') await readJson(req);
    if (!inGuild(state, session, params[0], res)) return;
    return send(res, 200, { ok: true });
  },
});

const plainChange = (method, pattern, answer = { ok: true }) => ({
  method,
  pattern,
  handle: async ({ state, req, res, cookies }) => {
    if (!signedIn(state, req, cookies, res)) return;
    if (method !== 'DELETE' && method !== 'GET') await readJson(req);
    return send(res, 200, answer);
  },
});

const newInvite = {
  method: 'POST',
  pattern: /^\/api\/guilds\/([^/]+)\/invites$/,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    await readJson(req);
    const guild = inGuild(state, session, params[0], res);
    if (!guild) return;
    const code = randomBytes(6).toString('base64url');
    state.invites.set(code, { guildId: guild.id });
    return send(res, 201, { code });
  },
};

const emptyList = (pattern) => ({
  method: 'GET',
  pattern,
  handle: ({ state, req, res, cookies }) => (signedIn(state, req, cookies, res) ? send(res, 200, []) : undefined),
});

export const moderationPatterns = [
  emptyList(/^\/api\/me\/blocks$/),
  emptyList(/^\/api\/me\/ignores$/),
  newInvite,
  guildChange('POST', /^\/api\/guilds\/([^/]+)\/invite-check$/),
  guildChange('DELETE', /^\/api\/guilds\/([^/]+)\/raid$/),
  guildChange('POST', /^\/api\/guilds\/([^/]+)\/members$/),
  guildChange('DELETE', /^\/api\/guilds\/([^/]+)$/),
  guildChange('PATCH', /^\/api\/guilds\/([^/]+)$/),
  guildChange('POST', /^\/api\/guilds\/([^/]+)\/owner$/),
  guildChange('PATCH', /^\/api\/guilds\/([^/]+)\/invite-pause$/),
  guildChange('PUT', /^\/api\/guilds\/([^/]+)\/roles\/order$/),
  guildChange('PATCH', /^\/api\/guilds\/([^/]+)\/roles\/([^/]+)$/),
  guildChange('DELETE', /^\/api\/guilds\/([^/]+)\/roles\/([^/]+)$/),
  guildChange('PUT', /^\/api\/guilds\/([^/]+)\/members\/([^/]+)\/roles\/([^/]+)$/),
  guildChange('DELETE', /^\/api\/guilds\/([^/]+)\/members\/([^/]+)\/roles\/([^/]+)$/),
  guildChange('PATCH', /^\/api\/guilds\/([^/]+)\/members\/([^/]+)\/nickname$/),
  guildChange('POST', /^\/api\/guilds\/([^/]+)\/members\/([^/]+)\/voice$/),
  guildChange('DELETE', /^\/api\/guilds\/([^/]+)\/members\/([^/]+)$/),
  guildChange('DELETE', /^\/api\/guilds\/([^/]+)\/bans\/([^/]+)$/),
  guildChange('PUT', /^\/api\/guilds\/([^/]+)\/timeouts\/([^/]+)$/),
  plainChange('PATCH', /^\/api\/channels\/([^/]+)$/),
  plainChange('POST', /^\/api\/channels\/([^/]+)\/clone$/),
  plainChange('POST', /^\/api\/channels\/([^/]+)\/invite$/),
  plainChange('PUT', /^\/api\/me\/(?:dm-order|guild-order|collapsed)$/),
  plainChange('GET', /^\/api\/friends\/incoming$/, []),
  plainChange('GET', /^\/api\/support\/unread$/, { unread: 0 }),
  plainChange('PATCH', /^\/api\/categories\/([^/]+)$/),
  plainChange('DELETE', /^\/api\/categories\/([^/]+)$/),
  plainChange('PATCH', /^\/api\/categories\/([^/]+)\/move$/),
  plainChange('POST', /^\/api\/channels\/([^/]+)\/voice-kick$/),
  plainChange('PATCH', /^\/api\/dms\/([^/]+)$/),
  plainChange('DELETE', /^\/api\/dms\/([^/]+)$/),
  plainChange('POST', /^\/api\/dms\/([^/]+)\/leave$/),
  plainChange('POST', /^\/api\/dms\/([^/]+)\/owner$/),
  plainChange('DELETE', /^\/api\/friends\/([^/]+)$/),
  plainChange('PUT', /^\/api\/friends\/([^/]+)\/nickname$/),
  plainChange('POST', /^\/api\/users\/([^/]+)\/(?:block|ignore)$/),
  plainChange('DELETE', /^\/api\/users\/([^/]+)\/(?:block|ignore)$/),
];
