// The directory of servers that chose to be listed with an open profile: searched by name,
// description and traits, most members first, in pages behind a cursor; and joining one from there
// by the same entry rules as an invite (bans, the raid guard, paused invites, applications).
import { send } from '../http.js';
import { aboutGuild } from '../guildManage.js';
import { admit, entryRefusal } from '../guildEntry.js';
import { signedInSession } from './auth.js';
import { invitesPausedNow } from './guildInvites.js';
import { listedProfileOf } from './guildIdentity.js';
import { welcomeOf } from './guildWelcome.js';

const PAGE = 12;
const QUERY_MAX = 64;

const listed = (guild) => guild.joinSettings?.discoverable === true && !listedProfileOf(guild).private;
const modeOf = (guild) => (guild.joinSettings?.mode === 'apply' ? 'apply' : 'invite');
const byMembers = (a, b) => b.members.size - a.members.size || (a.id < b.id ? -1 : 1);

function matches(guild, query) {
  if (query === '') return true;
  const profile = listedProfileOf(guild);
  return [guild.name, profile.description, ...profile.traits].some((text) => text.toLocaleLowerCase('ru').includes(query));
}

function entryOf(guild, me) {
  const { description, traits, bannerColor, banner, animatedBanner } = listedProfileOf(guild);
  return { id: guild.id, name: guild.name, icon: guild.icon ?? null, description, traits, bannerColor, banner, animatedBanner, members: guild.members.size, online: guild.online ?? 0, mode: modeOf(guild), badge: guild.badge ?? null, member: guild.members.has(me) };
}

const search = {
  method: 'GET',
  pattern: /^\/api\/discovery$/,
  handle: ({ state, req, res, cookies, url }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const query = (url.searchParams.get('q') ?? '').trim().toLocaleLowerCase('ru');
    if (query.length > QUERY_MAX) return send(res, 400, { error: 'bad-request' });
    const found = [...state.guilds.values()].filter((guild) => listed(guild) && matches(guild, query)).sort(byMembers);
    const cursor = url.searchParams.get('cursor');
    const start = cursor === null ? 0 : found.findIndex((guild) => guild.id === cursor) + 1;
    if (cursor !== null && start === 0) return send(res, 400, { error: 'bad-cursor' });
    const page = found.slice(start, start + PAGE);
    return send(res, 200, { servers: page.map((guild) => entryOf(guild, session.steamId64)), total: found.length, nextCursor: start + PAGE < found.length ? page.at(-1).id : null });
  },
};

const join = aboutGuild('POST', /^\/api\/guilds\/([^/]+)\/join$/, ({ state, res, guild, me }) => {
  if (!guild.members.has(me)) {
    if (!listed(guild)) return send(res, 403, { error: 'closed' });
    const refusal = entryRefusal(state, guild, me);
    if (refusal) return send(res, refusal.status, { error: refusal.error });
    if (invitesPausedNow(state, guild)) return send(res, 403, { error: 'invites-paused', message: 'Владелец сервера временно закрыл вход. Загляните позже.' });
    if (modeOf(guild) === 'apply') return send(res, 403, { error: 'join-apply', guildId: guild.id });
    admit(state, guild, me);
  }
  return send(res, 200, { guildId: guild.id, welcome: welcomeOf(guild, me) });
});

export const discoveryPatterns = [search, join];
