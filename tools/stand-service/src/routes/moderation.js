// "/api/…" changes of servers, roles, members' voice, friends and list orders, with invite checks and
// counters. The stand keeps no rosters for these: it
// checks the session and, for a server, that the caller belongs to it and holds the right and the
// rank the change needs; tests script other refusals.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { PERM, refusalOf } from '../guildRights.js';

function inGuild(state, session, id, res) {
  const guild = state.guilds.get(decodeURIComponent(id));
  if (!guild) return send(res, 404, { error: 'not-found' }), null;
  if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' }), null;
  return guild;
}

/** A change of a server; `needs(params, me)` names what it asks of the caller (see `refusalOf`). */
const guildChange = (method, pattern, needs = () => ({})) => ({
  method,
  pattern,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    if (method !== 'GET' && method !== 'DELETE') await readJson(req);
    const guild = inGuild(state, session, params[0], res);
    if (!guild) return;
    const refusal = refusalOf(guild, session.steamId64, needs(params.map(decodeURIComponent), session.steamId64));
    if (refusal) return send(res, 403, { error: refusal });
    return send(res, 200, { ok: true });
  },
});
const on = (bits, where = {}) => () => ({ bits, ...where });
const onMember = (bits) => ([, member]) => ({ bits, member });

const plainChange = (method, pattern, answer = { ok: true }) => ({
  method,
  pattern,
  handle: async ({ state, req, res, cookies }) => {
    if (!signedIn(state, req, cookies, res)) return;
    if (method !== 'DELETE' && method !== 'GET') await readJson(req);
    return send(res, 200, answer);
  },
});

export const moderationPatterns = [
  guildChange('POST', /^\/api\/guilds\/([^/]+)\/invite-check$/),
  guildChange('DELETE', /^\/api\/guilds\/([^/]+)$/, on(0, { owner: true })),
  guildChange('PATCH', /^\/api\/guilds\/([^/]+)$/, on(PERM.MANAGE_GUILD)),
  guildChange('PUT', /^\/api\/guilds\/([^/]+)\/roles\/order$/, on(PERM.MANAGE_ROLES)),
  guildChange('PATCH', /^\/api\/guilds\/([^/]+)\/roles\/([^/]+)$/, ([, role]) => ({ bits: PERM.MANAGE_ROLES, role })),
  guildChange('DELETE', /^\/api\/guilds\/([^/]+)\/roles\/([^/]+)$/, ([, role]) => ({ bits: PERM.MANAGE_ROLES, role })),
  guildChange('POST', /^\/api\/guilds\/([^/]+)\/members\/([^/]+)\/voice$/, onMember(PERM.MOVE_MEMBERS)),
  plainChange('PUT', /^\/api\/me\/(?:dm-order|guild-order|collapsed)$/),
  plainChange('GET', /^\/api\/friends\/incoming$/, []),
  plainChange('GET', /^\/api\/support\/unread$/, { unread: 0 }),
  plainChange('DELETE', /^\/api\/friends\/([^/]+)$/),
  plainChange('PUT', /^\/api\/friends\/([^/]+)\/nickname$/),
];
