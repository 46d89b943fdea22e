// "/api/…" of threads and reactions: thread lists, creation, lookups, edits, membership, and the
// reactions of stored messages. Kept beside the stored chat, so a stand reset empties them too.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { joinedThread as joined, threadStoreOf as storeOf } from '../threadStore.js';
import { canSee, guildOfChannel, hiddenFrom, seenMessage } from '../visibility.js';
import { holds, managesMessages } from '../permissions.js';

const PAGE_MAX = 100;
const MEMBERS_PAGE = 100;
const STATES_MAX = 256;
const NAME_MAX = 100;
const ARCHIVE_MINUTES = [60, 1440, 4320, 10080];

const id = (text) => decodeURIComponent(text);
// A thread's frames go to those who can see the thread.
const push = (state, frame, threadId) => state.gatewayServer?.pushToViewers(frame, threadId);

function guildOf(state, session, channelId) {
  const owner = guildOfChannel(state, channelId);
  if (owner) return owner.id;
  for (const guild of state.guilds.values()) if (guild.members?.has(session.steamId64)) return guild.id;
  return 'stand';
}

function cleanName(value) {
  const name = typeof value === 'string' ? value.trim() : '';
  return name.length >= 1 && name.length <= NAME_MAX && !/[\p{Cc}\p{Cf}]/u.test(name) ? name : null;
}

const archived = (thread) => thread.archived || Date.parse(thread.archiveAt) <= Date.now();
const managesThreads = (state, userId, thread) => holds(state, userId, thread.id, 'MANAGE_THREADS') === true;
const visible = (state, thread, userId) => canSee(state, userId, thread.id);
// Outside servers (a channel the stand-in has no record of) no right is checked.
const mayCreate = (state, userId, parentId, kind) => holds(state, userId, parentId, kind === 'private' ? 'CREATE_PRIVATE_THREADS' : 'CREATE_PUBLIC_THREADS') !== false;

function addMember(store, thread, userId, addedBy) {
  const members = store.members.get(thread.id) ?? new Map();
  if (!members.has(userId)) members.set(userId, { threadId: thread.id, userId, joinedAt: new Date().toISOString(), addedBy });
  store.members.set(thread.id, members);
  thread.memberCount = members.size;
}

function newThread(state, session, parentId, body, threadId, fromMessage) {
  const store = storeOf(state);
  const archiveMinutes = ARCHIVE_MINUTES.includes(body.archiveMinutes) ? body.archiveMinutes : 1440;
  const now = Date.now();
  const thread = {
    id: threadId,
    guildId: guildOf(state, session, parentId),
    parentId,
    name: body.name,
    messageCount: 0,
    lastMessageId: null,
    lastAuthorId: null,
    lastAuthorName: null,
    lastMessageAt: null,
    archived: false,
    locked: false,
    hasRootMessage: fromMessage,
    ownerId: session.steamId64,
    kind: body.kind === 'private' && !fromMessage ? 'private' : 'public',
    invitable: body.invitable !== false,
    archivedAt: null,
    archiveAt: new Date(now + archiveMinutes * 60_000).toISOString(),
    archiveMinutes,
    slowmode: 0,
    totalSent: 0,
    memberCount: 0,
    pinned: false,
    appliedTags: [],
    createdAt: new Date(now).toISOString(),
  };
  store.threads.set(thread.id, thread);
  addMember(store, thread, session.steamId64, null);
  return thread;
}

function firstMessage(state, session, thread, text) {
  const account = state.accounts.get(session.steamId64);
  state.chat.counter += 1;
  const message = {
    id: String(Date.now() * 1000 + (state.chat.counter % 1000)).padStart(17, '0'),
    channelId: thread.id,
    authorId: session.steamId64,
    authorName: account?.name ?? 'Участник',
    content: text,
    createdAt: new Date().toISOString(),
  };
  state.chat.channels.set(thread.id, [...(state.chat.channels.get(thread.id) ?? []), message]);
  Object.assign(thread, { messageCount: 1, totalSent: 1, lastMessageId: message.id, lastAuthorId: message.authorId, lastAuthorName: message.authorName, lastMessageAt: message.createdAt });
  return message;
}

/** Resolves the thread of a path for the caller, or answers 404. */
function threadFor(state, session, res, threadId) {
  const store = storeOf(state);
  const thread = store.threads.get(id(threadId));
  if (thread && visible(state, thread, session.steamId64)) return thread;
  send(res, 404, { error: 'thread-not-found' });
  return null;
}

const route = (method, pattern, handle) => ({
  method,
  pattern,
  handle: async (context) => {
    const session = signedIn(context.state, context.req, context.cookies, context.res);
    if (!session) return;
    const body = method === 'POST' || method === 'PUT' || method === 'PATCH' ? await readJson(context.req) : {};
    if (body === null) return send(context.res, 400, { error: 'bad-request' });
    return handle({ ...context, session, body, store: storeOf(context.state) });
  },
});

/** Why the caller may not add or remove someone else, as the members panel offers it; else null. */
function othersRefusal(state, userId, thread, method) {
  if (managesThreads(state, userId, thread)) return null;
  const store = storeOf(state);
  if (method === 'DELETE') return thread.kind === 'private' && thread.ownerId === userId ? null : 'missing-permission';
  if (!joined(store, thread, userId)) return 'missing-permission';
  return thread.kind === 'private' && !thread.invitable ? 'thread-not-invitable' : null;
}

function membership(method) {
  return route(method, /^\/api\/threads\/([^/]+)\/members\/([^/]+)$/, ({ state, res, session, store, params }) => {
    const thread = threadFor(state, session, res, params[0]);
    if (!thread) return;
    const userId = params[1] === '@me' ? session.steamId64 : id(params[1]);
    const refusal = userId === session.steamId64 ? null : othersRefusal(state, session.steamId64, thread, method);
    if (refusal) return send(res, 403, { error: refusal });
    if (method === 'PUT') addMember(store, thread, userId, userId === session.steamId64 ? null : session.steamId64);
    else {
      store.members.get(thread.id)?.delete(userId);
      thread.memberCount = store.members.get(thread.id)?.size ?? 0;
    }
    push(state, { t: 'thread:members', d: { id: thread.id, memberCount: thread.memberCount, added: method === 'PUT' ? [userId] : [], removed: method === 'PUT' ? [] : [userId] } }, thread.id);
    return send(res, 200, { memberCount: thread.memberCount });
  });
}

// Reactions of a stored message: emoji -> the people who reacted, with one revision per message.
function reactionsOf(store, messageId) {
  let entry = store.reactions.get(messageId);
  if (!entry) {
    entry = { rev: 0, byEmoji: new Map() };
    store.reactions.set(messageId, entry);
  }
  return entry;
}

function patchFor(store, messageId, userId) {
  const entry = reactionsOf(store, messageId);
  const reactions = [...entry.byEmoji].filter(([, people]) => people.size > 0).map(([emoji, people]) => ({ emoji, count: people.size }));
  const mine = [...entry.byEmoji].filter(([, people]) => people.has(userId)).map(([emoji]) => emoji);
  return { messageId, rev: String(entry.rev), reactions, mine };
}

/** Taking away other people's reactions is moderation. */
function reactionChange(pattern, change, othersToo = () => false) {
  return route(pattern.method, pattern.path, ({ state, res, session, store, params, body }) => {
    const messageId = id(params[0]);
    const found = seenMessage(state, session.steamId64, messageId);
    if (!found) return send(res, 404, { error: 'message-gone' });
    if (othersToo(session, params.slice(1).map(id)) && !managesMessages(state, session.steamId64, found.channelId)) return send(res, 403, { error: 'missing-permission' });
    const entry = reactionsOf(store, messageId);
    const refusal = change(entry, session, params.slice(1).map(id), body);
    if (refusal) return send(res, 400, { error: refusal });
    entry.rev += 1;
    return send(res, 200, patchFor(store, messageId, session.steamId64));
  });
}

export const threadPatterns = [
  route('GET', /^\/api\/me\/threads$/, ({ state, res, session, store }) =>
    send(res, 200, { threads: [...store.threads.values()].filter((thread) => joined(store, thread, session.steamId64) && visible(state, thread, session.steamId64)) }),
  ),
  route('POST', /^\/api\/me\/threads\/states$/, ({ state, res, session, store, body }) => {
    const ids = Array.isArray(body.ids) ? body.ids.filter((item) => typeof item === 'string').slice(0, STATES_MAX) : [];
    const states = {};
    for (const threadId of ids) {
      const thread = store.threads.get(threadId);
      states[threadId] = thread && visible(state, thread, session.steamId64) ? { thread, joined: joined(store, thread, session.steamId64) } : null;
    }
    return send(res, 200, { states });
  }),
  route('GET', /^\/api\/channels\/([^/]+)\/threads$/, ({ state, res, session, store, params, url }) => {
    const parentId = id(params[0]);
    if (hiddenFrom(state, session.steamId64, parentId)) return send(res, 404, { error: 'not-found' });
    const wantArchived = url.searchParams.get('state') === 'archived';
    const limit = Math.min(PAGE_MAX, Math.max(1, Number(url.searchParams.get('limit')) || 25));
    const before = url.searchParams.get('before');
    const all = [...store.threads.values()]
      .filter((thread) => thread.parentId === parentId && archived(thread) === wantArchived && visible(state, thread, session.steamId64))
      .filter((thread) => !before || thread.id < before)
      .sort((a, b) => (a.id < b.id ? 1 : -1));
    const page = all.slice(0, limit);
    return send(res, 200, { threads: page, next: all.length > limit ? page[page.length - 1].id : null });
  }),
  route('POST', /^\/api\/channels\/([^/]+)\/threads$/, ({ state, res, session, store, params, body }) => {
    const parentId = id(params[0]);
    if (hiddenFrom(state, session.steamId64, parentId)) return send(res, 404, { error: 'thread-not-found' });
    if (!mayCreate(state, session.steamId64, parentId, body.kind)) return send(res, 403, { error: 'thread-forbidden-create' });
    const name = cleanName(body.name);
    if (!name) return send(res, 400, { error: 'thread-name' });
    store.counter += 1;
    const threadId = `t${Date.now()}${String(store.counter).padStart(4, '0')}`;
    const thread = newThread(state, session, parentId, { ...body, name }, threadId, false);
    const text = typeof body.message === 'string' ? body.message.trim() : '';
    const message = text ? firstMessage(state, session, thread, text) : undefined;
    push(state, { t: 'thread:create', d: { thread } }, thread.id);
    return send(res, 201, { thread, ...(message ? { message } : {}) });
  }),
  route('POST', /^\/api\/channels\/([^/]+)\/messages\/([^/]+)\/threads$/, ({ state, res, session, store, params, body }) => {
    const found = seenMessage(state, session.steamId64, id(params[1]));
    if (!found || found.channelId !== id(params[0])) return send(res, 404, { error: 'thread-not-found' });
    if (!mayCreate(state, session.steamId64, found.channelId, 'public')) return send(res, 403, { error: 'thread-forbidden-create' });
    if (store.threads.has(found.message.id)) return send(res, 409, { error: 'thread-exists', threadId: found.message.id });
    const name = body.name === undefined ? cleanName(found.message.content.slice(0, 40)) ?? 'Ветка' : cleanName(body.name);
    if (!name) return send(res, 400, { error: 'thread-name' });
    const thread = newThread(state, session, found.channelId, { ...body, name }, found.message.id, true);
    push(state, { t: 'thread:create', d: { thread } }, thread.id);
    return send(res, 201, { thread });
  }),
  route('GET', /^\/api\/threads\/([^/]+)$/, ({ state, res, session, store, params }) => {
    const thread = threadFor(state, session, res, params[0]);
    if (thread) send(res, 200, { thread, joined: joined(store, thread, session.steamId64) });
  }),
  route('PATCH', /^\/api\/threads\/([^/]+)$/, ({ state, res, session, params, body }) => {
    const thread = threadFor(state, session, res, params[0]);
    if (!thread) return;
    const manager = managesThreads(state, session.steamId64, thread);
    // The owner or a manager changes a thread; locking it, or reopening a locked one, needs a manager.
    if (!manager && thread.ownerId !== session.steamId64) return send(res, 403, { error: 'missing-permission' });
    if (!manager && (typeof body.locked === 'boolean' || (thread.locked && body.archived === false))) return send(res, 403, { error: 'missing-permission' });
    if (body.name !== undefined) {
      const name = cleanName(body.name);
      if (!name) return send(res, 400, { error: 'thread-name' });
      thread.name = name;
    }
    for (const key of ['archived', 'locked', 'invitable']) if (typeof body[key] === 'boolean') thread[key] = body[key];
    if (body.archived === true) thread.archivedAt = new Date().toISOString();
    if (body.archived === false) Object.assign(thread, { archivedAt: null, archiveAt: new Date(Date.now() + thread.archiveMinutes * 60_000).toISOString() });
    if (ARCHIVE_MINUTES.includes(body.archiveMinutes)) thread.archiveMinutes = body.archiveMinutes;
    if (Number.isInteger(body.slowmode) && body.slowmode >= 0 && body.slowmode <= 21_600) thread.slowmode = body.slowmode;
    push(state, { t: 'thread:update', d: { thread } }, thread.id);
    return send(res, 200, { thread });
  }),
  route('DELETE', /^\/api\/threads\/([^/]+)$/, ({ state, res, session, store, params }) => {
    const thread = threadFor(state, session, res, params[0]);
    if (!thread) return;
    if (!managesThreads(state, session.steamId64, thread)) return send(res, 403, { error: 'missing-permission' });
    // Told while the thread still names who can see it.
    push(state, { t: 'thread:delete', d: { id: thread.id, parentId: thread.parentId } }, thread.id);
    store.threads.delete(thread.id);
    store.members.delete(thread.id);
    state.chat.channels.delete(thread.id);
    return send(res, 204, '');
  }),
  route('GET', /^\/api\/threads\/([^/]+)\/members$/, ({ state, res, session, store, params, url }) => {
    const thread = threadFor(state, session, res, params[0]);
    if (!thread) return;
    const after = url.searchParams.get('after');
    const all = [...(store.members.get(thread.id)?.values() ?? [])].sort((a, b) => (a.userId < b.userId ? -1 : 1)).filter((member) => !after || member.userId > after);
    const page = all.slice(0, MEMBERS_PAGE);
    return send(res, 200, { members: page, next: all.length > MEMBERS_PAGE ? page[page.length - 1].userId : null });
  }),
  membership('PUT'),
  membership('DELETE'),
  route('GET', /^\/api\/messages\/([^/]+)\/reactions$/, ({ state, res, session, store, params }) => {
    const messageId = id(params[0]);
    if (!seenMessage(state, session.steamId64, messageId)) return send(res, 404, { error: 'message-gone' });
    return send(res, 200, patchFor(store, messageId, session.steamId64));
  }),
  route('GET', /^\/api\/messages\/([^/]+)\/reactions\/([^/]+)$/, ({ state, res, session, store, params, url }) => {
    const messageId = id(params[0]);
    if (!seenMessage(state, session.steamId64, messageId)) return send(res, 404, { error: 'message-gone' });
    const limit = Math.min(100, Math.max(1, Number(url.searchParams.get('limit')) || 50));
    const after = url.searchParams.get('after');
    const people = [...(reactionsOf(store, messageId).byEmoji.get(id(params[1])) ?? [])].sort().filter((userId) => !after || userId > after);
    const users = people.slice(0, limit).map((userId) => {
      const account = state.accounts.get(userId);
      return { id: userId, name: account?.name ?? 'Участник', avatar: account?.avatar ?? null, username: account?.username ?? null };
    });
    return send(res, 200, { users, next: people.length > limit ? users[users.length - 1].id : null });
  }),
  reactionChange({ method: 'POST', path: /^\/api\/messages\/([^/]+)\/reactions$/ }, (entry, session, _params, body) => {
    if (typeof body.emoji !== 'string' || body.emoji === '' || body.emoji.length > 68 || typeof body.on !== 'boolean') return 'bad-emoji';
    const people = entry.byEmoji.get(body.emoji) ?? new Set();
    if (body.on) people.add(session.steamId64);
    else people.delete(session.steamId64);
    entry.byEmoji.set(body.emoji, people);
    return null;
  }),
  reactionChange(
    { method: 'DELETE', path: /^\/api\/messages\/([^/]+)\/reactions\/([^/]+)\/([^/]+)$/ },
    (entry, _session, [emoji, userId]) => {
      entry.byEmoji.get(emoji)?.delete(userId);
      return null;
    },
    (session, [, userId]) => userId !== session.steamId64,
  ),
  reactionChange(
    { method: 'DELETE', path: /^\/api\/messages\/([^/]+)\/reactions\/([^/]+)$/ },
    (entry, _session, [emoji]) => {
      entry.byEmoji.delete(emoji);
      return null;
    },
    () => true,
  ),
  reactionChange(
    { method: 'DELETE', path: /^\/api\/messages\/([^/]+)\/reactions$/ },
    (entry) => {
      entry.byEmoji.clear();
      return null;
    },
    () => true,
  ),
];
