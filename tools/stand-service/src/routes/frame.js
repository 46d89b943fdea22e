// "/api/…" the signed-in frame reads beyond the bootstrap: the caller's servers and conversations,
// the read marks of service notices (the notices come with the session record), and the door card of a server the caller is not in.
// "/__stand/seed" lays the lived-in account over the state.
import { send } from '../http.js';
import { seedLivedIn } from '../livedIn.js';
import { sessionOf } from './auth.js';
import { doorOpensFor } from './guildIdentity.js';

/** The caller's servers in the summary form of the rail. */
export function guildsOf(state, me) {
  return [...state.guilds.values()]
    .filter((guild) => guild.members.has(me))
    .map((guild) => ({ id: guild.id, name: guild.name, icon: guild.icon ?? null, ownerId: guild.ownerId ?? '', ...(guild.badge ? { badge: guild.badge } : {}) }));
}

/** The caller's direct and group conversations. */
export function conversationsOf(state, me) {
  const person = (id) => ({ steamId64: id, name: state.accounts.get(id)?.name ?? id, avatar: state.accounts.get(id)?.avatar ?? null, nickname: null });
  return [...state.conversations]
    .filter(([, members]) => members.has(me))
    .map(([id, members]) => {
      const last = state.chat.channels.get(id)?.at(-1);
      const lastMessage = last ? { id: last.id, content: last.content, authorId: last.authorId, authorName: last.authorName, createdAt: last.createdAt } : null;
      const group = state.groups.get(id);
      const about = group ? { type: 'group', name: group.name, createdBy: group.createdBy, capacity: group.capacity } : { type: members.size > 2 ? 'group' : 'dm', name: null };
      return { id, ...about, icon: group?.icon ?? null, members: [...members].map(person), lastMessage };
    });
}

const signedIn = (state, req, cookies, res) => {
  const session = sessionOf(state, req, cookies);
  if (session && !session.revoked) return session;
  send(res, 401, { error: 'unauthorized' });
  return null;
};

export const framePatterns = [
  {
    method: 'GET',
    pattern: /^\/api\/guilds\/([^/]+)\/door$/,
    handle: ({ state, req, res, cookies, params }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const guild = state.guilds.get(decodeURIComponent(params[0]));
      if (!doorOpensFor(guild, session.steamId64)) return send(res, 404, { error: 'closed' });
      const channelId = (guild.channels ?? []).find((item) => item.type === 'text')?.id ?? null;
      return send(res, 200, { guildId: guild.id, name: guild.name, icon: guild.icon ?? null, members: guild.members.size, badge: null, channelId });
    },
  },
  {
    method: 'POST',
    pattern: /^\/api\/notices\/([^/]+)\/read$/,
    handle: ({ state, req, res, cookies, params }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const id = decodeURIComponent(params[0]);
      if (state.noticesRead.length < 1000) state.noticesRead.push({ id, steamId64: session.steamId64 });
      state.notices = state.notices.filter((notice) => notice.id !== id);
      return send(res, 204, '');
    },
  },
];

export const frameRoutes = {
  'POST /__stand/seed': ({ state, res }) => {
    seedLivedIn(state);
    state.save();
    return send(res, 200, { ok: true });
  },
  'GET /__stand/notices-read': ({ state, res }) => send(res, 200, state.noticesRead),
};
