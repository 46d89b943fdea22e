// A server's bans: read newest first in pages keyed by (`at`, user id), searched by name, @login or
// the whole id; lifted by someone with the right to ban who also outranks whoever banned. Tests
// seed bans of every id form with "/__stand/seed-bans".
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { PERM, holdsInGuild, outranks, rankIn } from '../guildRights.js';
import { audit } from '../guildManage.js';

const PAGE = 50;
const QUERY_MAX = 64;
const SEED_MAX = 5_000;

const newestFirst = (a, b) => (a.at === b.at ? (a.userId < b.userId ? 1 : -1) : a.at < b.at ? 1 : -1);
const after = (ban, cursor) => ban.at < cursor.at || (ban.at === cursor.at && ban.userId < cursor.id);

function matches(state, ban, query) {
  if (query === '') return true;
  const wanted = query.toLowerCase();
  if (wanted.startsWith('@')) return state.accounts.get(ban.userId)?.username?.toLowerCase() === wanted.slice(1);
  return ban.userId === query || ban.name.toLowerCase().includes(wanted);
}

function managedGuild(state, session, rawId, res) {
  const guild = state.guilds.get(decodeURIComponent(rawId));
  if (!guild) return send(res, 404, { error: 'not-found' }), null;
  if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' }), null;
  if (!holdsInGuild(guild, session.steamId64, PERM.BAN_MEMBERS)) return send(res, 403, { error: 'missing-permission' }), null;
  return guild;
}

const shown = ({ userId, name, avatar, reason, createdAt, at }) => ({ userId, name, avatar, reason, createdAt, at });

const listBans = {
  method: 'GET',
  pattern: /^\/api\/guilds\/([^/]+)\/bans$/,
  handle: ({ state, req, res, cookies, params, url }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const guild = managedGuild(state, session, params[0], res);
    if (!guild) return;
    const query = (url.searchParams.get('q') ?? '').trim().slice(0, QUERY_MAX);
    const [at, id] = [url.searchParams.get('at'), url.searchParams.get('id')];
    const cursor = at !== null && id !== null ? { at, id } : null;
    const all = (guild.bans ?? []).filter((ban) => matches(state, ban, query)).sort(newestFirst);
    const rest = cursor ? all.filter((ban) => after(ban, cursor)) : all;
    const page = rest.slice(0, PAGE);
    return send(res, 200, { bans: page.map(shown), more: rest.length > PAGE, total: all.length });
  },
};

const liftBan = {
  method: 'DELETE',
  pattern: /^\/api\/guilds\/([^/]+)\/bans\/([^/]+)$/,
  handle: ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const guild = managedGuild(state, session, params[0], res);
    if (!guild) return;
    const userId = decodeURIComponent(params[1]);
    const ban = (guild.bans ?? []).find((entry) => entry.userId === userId);
    if (!ban) return send(res, 404, { error: 'not-banned' });
    const me = session.steamId64;
    if (ban.bannedBy && ban.bannedBy !== me && guild.members.has(ban.bannedBy) && !outranks(rankIn(guild, me), rankIn(guild, ban.bannedBy))) {
      return send(res, 403, { error: 'no-rank' });
    }
    guild.bans = guild.bans.filter((entry) => entry !== ban);
    audit(state, guild, me, 'member:unban', { type: 'user', id: userId });
    return send(res, 200, { ok: true });
  },
};

export const banPatterns = [listBans, liftBan];

// Steam accounts, local accounts and bots in turn, each ban a minute older than the one before.
const seededBanId = (index) =>
  [`7656119${String(index).padStart(10, '0')}`, `u${index.toString(36).padStart(16, '0')}`, `b${index.toString(36).padStart(24, '0')}`][index % 3];

export function seedBans(guild, count, bannedBy) {
  const start = Date.parse('2026-06-01T12:00:00.000Z');
  guild.bans = Array.from({ length: count }, (_, index) => {
    const at = new Date(start - index * 60_000).toISOString();
    return { userId: seededBanId(index + 1), name: `Забаненный ${index + 1}`, avatar: null, reason: index % 2 ? 'Спам' : null, createdAt: at, at, bannedBy };
  });
}

export const banSeedRoutes = {
  'POST /__stand/seed-bans': async ({ state, req, res }) => {
    const body = (await readJson(req)) ?? {};
    const guild = state.guilds.get(body.guildId);
    const count = body.count;
    if (!guild || !Number.isInteger(count) || count < 0 || count > SEED_MAX) return send(res, 400, { error: 'bad-request' });
    seedBans(guild, count, body.by ?? null);
    return send(res, 200, { count });
  },
};
