// "/api/…" message search over the stored messages: one channel (or conversation, or thread) or a
// server's channels and threads, filtered by words, authors, mentions, kinds of content, pinning and
// time, newest first in pages of 25 with `before=`, or oldest first with `after_id=`; and the lookup
// of a server's members by name or nickname there. Both are rate-limited per account; a refusal carries `retryAfterMs`.
import { send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { dressedAll, feedStoreOf } from '../feedStore.js';
import { threadStoreOf } from '../threadStore.js';
import { canSee } from '../visibility.js';

const PAGE = 25;
const LIST_MAX = 5;
const WORDS_MAX = 200;
// How many searches an account may start per window; tests lower it through the stand's config.
const DEFAULT_LIMIT = 30;
const WINDOW_MS = 10_000;

const MEMBERS_MAX = 10;
const MEMBER_TEXT_MAX = 32;

const stores = new WeakMap();
function recentOf(state, key) {
  let store = stores.get(state.chat);
  if (!store) stores.set(state.chat, (store = new Map()));
  if (!store.has(key)) store.set(key, []);
  return store.get(key);
}

/** Null when the account may search now, else how long it must wait; `limitName` names the stand's setting. */
function rateWait(state, userId, limitName = 'searchLimit') {
  const limit = Number.isInteger(state.config[limitName]) ? state.config[limitName] : DEFAULT_LIMIT;
  const now = Date.now();
  const recent = recentOf(state, `${limitName}:${userId}`);
  while (recent.length > 0 && recent[0] <= now - WINDOW_MS) recent.shift();
  if (recent.length >= limit) return recent.length > 0 ? Math.max(1, recent[0] + WINDOW_MS - now) : WINDOW_MS;
  recent.push(now);
  return null;
}

const list = (url, name) =>
  (url.searchParams.get(name) ?? '')
    .split(',')
    .map((item) => item.trim())
    .filter(Boolean)
    .slice(0, LIST_MAX);

function instant(url, name) {
  const text = url.searchParams.get(name);
  if (text === null) return null;
  const at = Date.parse(text);
  return Number.isFinite(at) ? at : NaN;
}

const LINK = /https?:\/\/\S+/i;
const HAS = {
  link: (message) => LINK.test(message.content ?? ''),
  embed: (message) => Boolean(message.preview),
  file: (message) => (message.attachments ?? []).some((item) => item.kind === 'file'),
  image: (message) => (message.attachments ?? []).some((item) => item.kind !== 'file'),
  sticker: (message) => Boolean(message.sticker),
};

const mentions = (message, id) => (message.mentions ?? []).includes(id) || (id === 'everyone' ? /@everyone/.test(message.content ?? '') : (message.content ?? '').includes(`<@${id}>`));

/** The filter of a request's parameters, or a refusal code. */
function filterOf(state, url) {
  const words = (url.searchParams.get('q') ?? '').trim().toLocaleLowerCase('ru');
  if (words.length > WORDS_MAX) return { error: 'invalid' };
  const from = list(url, 'from');
  const mentioned = list(url, 'mentions');
  const has = list(url, 'has');
  if (has.some((kind) => !(kind in HAS))) return { error: 'invalid' };
  const pinned = url.searchParams.get('pinned');
  if (pinned !== null && pinned !== 'true' && pinned !== 'false') return { error: 'invalid' };
  const after = instant(url, 'after');
  const until = instant(url, 'until');
  if (Number.isNaN(after) || Number.isNaN(until)) return { error: 'invalid' };
  if ([...words].length > 0 && [...words].length < 3) return { error: 'query-too-short' };
  if (!words && from.length + mentioned.length + has.length === 0 && pinned === null && after === null && until === null) return { error: 'query-empty' };
  const pinnedIds = new Set([...feedStoreOf(state).pins.values()].flat());
  const terms = words.split(/\s+/).filter(Boolean);
  return {
    accept: (message) => {
      const text = (message.content ?? '').toLocaleLowerCase('ru');
      const at = Date.parse(message.createdAt);
      return (
        terms.every((term) => text.includes(term)) &&
        (from.length === 0 || from.includes(message.authorId)) &&
        (mentioned.length === 0 || mentioned.some((id) => mentions(message, id))) &&
        (has.length === 0 || has.some((kind) => HAS[kind](message))) &&
        (pinned === null || pinnedIds.has(message.id) === (pinned === 'true')) &&
        (after === null || at >= after) &&
        (until === null || at < until)
      );
    },
  };
}

function answer(state, session, res, url, channelIds) {
  const wait = rateWait(state, session.steamId64);
  if (wait !== null) return send(res, 429, { error: 'rate-limited', retryAfterMs: wait });
  const filter = filterOf(state, url);
  if (filter.error) return send(res, 400, { error: filter.error });
  const ascending = url.searchParams.get('order') === 'asc';
  const before = url.searchParams.get('before');
  const afterId = url.searchParams.get('after_id');
  const found = channelIds
    .flatMap((channelId) => state.chat.channels.get(channelId) ?? [])
    .filter((message) => filter.accept(message))
    .filter((message) => (ascending ? !afterId || message.id > afterId : !before || message.id < before))
    .sort((a, b) => (ascending ? (a.id < b.id ? -1 : 1) : a.id < b.id ? 1 : -1))
    .slice(0, PAGE);
  const threads = threadStoreOf(state).threads;
  const searchThreads = [...new Set(found.map((message) => message.channelId))]
    .map((channelId) => threads.get(channelId))
    .filter(Boolean)
    .map((thread) => ({ id: thread.id, guildId: thread.guildId, parentId: thread.parentId, name: thread.name }));
  return send(res, 200, { results: dressedAll(state, session.steamId64, found), searchThreads });
}

/** The channel and the visible threads under it. */
function withThreads(state, userId, channelIds) {
  const threads = [...threadStoreOf(state).threads.values()].filter((thread) => channelIds.includes(thread.parentId) && canSee(state, userId, thread.id));
  return [...channelIds, ...threads.map((thread) => thread.id)];
}

export const searchPatterns = [
  {
    method: 'GET',
    pattern: /^\/api\/channels\/([^/]+)\/search$/,
    handle: ({ state, req, res, cookies, url, params }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const channelId = decodeURIComponent(params[0]);
      if (!canSee(state, session.steamId64, channelId)) return send(res, 404, { error: 'not-found' });
      const isThread = threadStoreOf(state).threads.has(channelId);
      return answer(state, session, res, url, isThread ? [channelId] : withThreads(state, session.steamId64, [channelId]));
    },
  },
  {
    method: 'GET',
    pattern: /^\/api\/guilds\/([^/]+)\/search$/,
    handle: ({ state, req, res, cookies, url, params }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const guild = state.guilds.get(decodeURIComponent(params[0]));
      if (!guild?.members.has(session.steamId64)) return send(res, 404, { error: 'not-found' });
      const own = (guild.channels ?? []).filter((channel) => channel?.type !== 'category').map((channel) => channel.id);
      const asked = list(url, 'in');
      if (asked.some((id) => !own.includes(id))) return send(res, 403, { error: 'forbidden' });
      return answer(state, session, res, url, withThreads(state, session.steamId64, asked.length > 0 ? asked : own));
    },
  },
  {
    method: 'GET',
    pattern: /^\/api\/guilds\/([^/]+)\/members\/search$/,
    handle: ({ state, req, res, cookies, url, params }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const guild = state.guilds.get(decodeURIComponent(params[0]));
      if (!guild?.members.has(session.steamId64)) return send(res, 404, { error: 'not-found' });
      const wait = rateWait(state, session.steamId64, 'memberSearchLimit');
      if (wait !== null) return send(res, 429, { error: 'rate-limited', retryAfterMs: wait }, { 'retry-after': String(Math.ceil(wait / 1000)) });
      const text = (url.searchParams.get('q') ?? '').trim().toLocaleLowerCase('ru');
      if (!text || text.length > MEMBER_TEXT_MAX) return send(res, 400, { error: 'invalid' });
      const found = [...guild.members]
        .sort()
        .map((id) => ({ steamId64: id, name: state.accounts.get(id)?.name ?? id, nickname: guild.nicknames?.[id] ?? null, avatar: state.accounts.get(id)?.avatar ?? null }))
        .filter((member) => [member.name, member.nickname ?? ''].some((name) => name.toLocaleLowerCase('ru').includes(text)));
      return send(res, 200, { members: found.slice(0, MEMBERS_MAX), ещё: found.length > MEMBERS_MAX });
    },
  },
];
