// "GET /api/dms/candidates" and "GET /api/dms/search": whom the caller may start a conversation
// with (friends, people of their conversations and of shared servers) and a search among the people
// of shared servers.
import { send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { circleOf } from './friends.js';

const QUERY_MIN = 3;
const QUERY_MAX = 100;
const SEARCH_PAGE = 25;

function sharedGuilds(state, me, other) {
  return [...state.guilds.values()].filter((guild) => guild.members.has(me) && guild.members.has(other)).map((guild) => ({ id: guild.id, name: guild.name, icon: guild.icon ?? null }));
}

function candidateOf(state, me, id, friends) {
  const account = state.accounts.get(id);
  const online = account?.online === true || (state.presenceOf?.(id) ?? 'offline') !== 'offline';
  return { steamId64: id, name: account?.name ?? id, avatar: account?.avatar ?? null, friend: friends.has(id), online, username: account?.username ?? null, badge: null, guilds: sharedGuilds(state, me, id) };
}

function reachable(state, me) {
  const friends = circleOf(state, me).friends;
  const ids = new Set(friends);
  for (const members of state.conversations.values()) if (members.has(me)) for (const id of members) ids.add(id);
  for (const guild of state.guilds.values()) if (guild.members.has(me)) for (const id of guild.members) ids.add(id);
  ids.delete(me);
  return { ids: [...ids].filter((id) => state.accounts.has(id)), friends };
}

export const dmCandidatePatterns = [
  {
    method: 'GET',
    pattern: /^\/api\/dms\/candidates$/,
    handle: ({ state, req, res, cookies }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const { ids, friends } = reachable(state, session.steamId64);
      return send(res, 200, { candidates: ids.map((id) => candidateOf(state, session.steamId64, id, friends)) });
    },
  },
  {
    method: 'GET',
    pattern: /^\/api\/dms\/search$/,
    handle: ({ state, req, res, cookies }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const query = (new URL(req.url, 'http://stand').searchParams.get('q') ?? '').trim().toLocaleLowerCase('ru');
      if (query.length < QUERY_MIN || query.length > QUERY_MAX) return send(res, 400, { error: 'bad-request' });
      const { ids, friends } = reachable(state, session.steamId64);
      const found = ids.filter((id) => {
        const account = state.accounts.get(id);
        return [account?.name, account?.username].some((text) => typeof text === 'string' && text.toLocaleLowerCase('ru').includes(query));
      });
      return send(res, 200, { candidates: found.slice(0, SEARCH_PAGE).map((id) => candidateOf(state, session.steamId64, id, friends)) });
    },
  },
];
