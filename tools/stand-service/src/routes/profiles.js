// "/api/users/{id}/profile" and "/api/users/{id}/note": a person's card as the viewer may see it —
// the public part for everyone, the rest by the person's visibility choice, friendship and shared
// servers — with their look on a server both are on, and the viewer's private note about them.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { mayWriteDirectly } from './directs.js';
import { circleOf } from './friends.js';

const NOTE_MAX = 256;
const SMALL_GUILD = 100;
const PUBLIC = ['name', 'avatar', 'frame', 'nameStyle', 'badge'];
const FULL = ['bio', 'pronouns', 'banner', 'bannerColor', 'profileBg', 'profileEffect', 'profileFrame', 'avatarMotion', 'profileWidgets', 'createdAt', 'recentGames'];

const notesOf = (state, me) => {
  state.notes ??= new Map();
  if (!state.notes.has(me)) state.notes.set(me, new Map());
  return state.notes.get(me);
};

const sharedGuilds = (state, me, id) => [...state.guilds.values()].filter((guild) => guild.members?.has(me) && guild.members.has(id));

/** Why the viewer sees only the public part, or null. */
function limitedWhy(account, me, id, friend, shared) {
  if (me === id || friend) return null;
  const visibility = account.settings?.profileVisibility ?? 'everyone';
  if (visibility === 'friends') return 'friends';
  if (shared.length === 0) return 'no-shared-guild';
  if (visibility === 'small' && !shared.some((guild) => guild.members.size <= SMALL_GUILD)) return 'small';
  return null;
}

function profileOf(state, me, id, guildId) {
  const account = state.accounts.get(id);
  const friend = circleOf(state, me).friends.has(id);
  const shared = sharedGuilds(state, me, id);
  const why = limitedWhy(account, me, id, friend, shared);
  const answer = { provider: account.provider ?? 'steam', username: account.username ?? null, canDm: me !== id && mayWriteDirectly(state, me, id), limited: why !== null };
  for (const key of PUBLIC) if (account[key] !== undefined) answer[key] = account[key];
  answer.avatar ??= null;
  answer.note = notesOf(state, me).get(id) ?? null;
  if (why !== null) return { ...answer, limitedWhy: why };
  for (const key of FULL) if (account[key] !== undefined) answer[key] = account[key];
  if (account.createdAt) answer.tenure = true;
  const myFriends = circleOf(state, me).friends;
  answer.mutualFriends = [...circleOf(state, id).friends]
    .filter((other) => myFriends.has(other))
    .map((other) => ({ steamId64: other, name: state.accounts.get(other)?.name ?? other, avatar: state.accounts.get(other)?.avatar ?? null }));
  answer.guildIds = shared.map((guild) => guild.id);
  answer.guildNicks = Object.fromEntries(shared.filter((guild) => guild.nicknames?.[id]).map((guild) => [guild.id, guild.nicknames[id]]));
  if (friend) answer.friendsSince = account.friendsSince ?? null;
  const guild = shared.find((item) => item.id === guildId);
  if (guild) {
    if (guild.joinedAt?.[id]) answer.joinedGuildAt = guild.joinedAt[id];
    const look = guild.profileLooks?.[id] ?? guild.looks?.[id];
    if (look) answer.guildLook = look;
  }
  return answer;
}

const person = (handle) => async ({ state, req, res, cookies, url, params }) => {
  const session = signedIn(state, req, cookies, res);
  if (!session) return;
  const id = decodeURIComponent(params[0]);
  if (!state.accounts.has(id)) return send(res, 404, { error: 'unknown-user' });
  return handle({ state, req, res, url, me: session.steamId64, id });
};

export const profilePatterns = [
  {
    method: 'GET',
    pattern: /^\/api\/users\/([^/]+)\/profile$/,
    handle: person(({ state, res, url, me, id }) => send(res, 200, profileOf(state, me, id, url.searchParams.get('guildId')))),
  },
  {
    method: 'PUT',
    pattern: /^\/api\/users\/([^/]+)\/note$/,
    handle: person(async ({ state, req, res, me, id }) => {
      const body = await readJson(req);
      const note = body?.note;
      if (note !== null && (typeof note !== 'string' || note.trim() === '' || [...note].length > NOTE_MAX)) return send(res, 400, { error: 'bad-request' });
      if (note === null) notesOf(state, me).delete(id);
      else notesOf(state, me).set(id, note);
      state.gatewayServer?.push({ t: 'user:note', d: { userId: id, note: note ?? '' } }, me);
      return send(res, 200, { note });
    }),
  },
];
