// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { Feed } from '../chat/messageFeed';
import { installFrameHandlers, onEvent } from '../session/frames';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { createThread, createThreadFromMessage, leaveThread } from './threadActions';
import { loadMyThreads, loadThreads } from './threadLists';
import { canPostInThread, defaultThreadName, threadActionLabel } from './threadRules';
import { invalidateThreadPermissions, resetThreadCaches } from './threads';
import { app, setApp } from '../core/useApp';
import type { ThreadRecord } from './slice';

installFrameHandlers();

setupRestStub();

const OTHER = '76561198000000002';
const HOUR = 3_600_000;

function thread(id: string, extra: Partial<ThreadRecord> = {}): ThreadRecord {
  return {
    id,
    guildId: 'g1',
    parentId: 'c1',
    name: `ветка ${id}`,
    messageCount: 0,
    lastMessageId: null,
    lastAuthorId: null,
    lastAuthorName: null,
    lastMessageAt: null,
    archived: false,
    locked: false,
    hasRootMessage: false,
    ownerId: ME,
    kind: 'public',
    invitable: true,
    archivedAt: null,
    archiveAt: new Date(Date.now() + 24 * HOUR).toISOString(),
    archiveMinutes: 1440,
    slowmode: 0,
    totalSent: 0,
    memberCount: 1,
    pinned: false,
    appliedTags: [],
    createdAt: '2026-01-01T00:00:00.000Z',
    ...extra,
  };
}
const calls = () => rest.fetches.map((call) => `${call.method} ${call.url}`);
const known = (...records: ThreadRecord[]) => Object.fromEntries(records.map((record) => [record.id, record]));

function deferredFetch(): { release: (body: unknown) => void } {
  let release: (body: unknown) => void = () => undefined;
  vi.stubGlobal('fetch', () => new Promise<Response>((resolve) => (release = (body) => resolve(new Response(JSON.stringify(body), { status: 200 })))));
  return { release: (body) => release(body) };
}

describe('my threads', () => {
  it('stores the listed threads and reconciles the rest: a null state is access revoked', async () => {
    resetThreadCaches();
    setApp({
      threads: known(thread('t1', { joined: true }), thread('t2', { joined: true })),
      myThreads: ['t1', 't2'],
      веткаСправа: 't1',
      threadParentId: 'c1',
      threadBrowser: { parentId: 'c1' },
      threadsByParent: { c1: { active: { ids: ['t1', 't2'], next: null, loading: false, error: null } } },
      messages: { t1: Feed.empty, c1: Feed.of([{ id: 't1', channelId: 'c1', authorId: ME, authorName: 'Алиса', content: 'корень', createdAt: '2026-01-01T00:00:00.000Z', attachments: [], reactions: [], replyTo: null, thread: { id: 't1', name: 'корень', messageCount: 0, lastMessageId: null, lastAuthorId: null, lastAuthorName: null, lastMessageAt: null, archived: false, locked: false } }]) },
    });
    rest.answer = (url) =>
      url === '/api/me/threads'
        ? { status: 200, body: { threads: [thread('t4', { lastMessageAt: '2026-01-02T00:00:00.000Z', lastAuthorId: OTHER })] } }
        : { status: 200, body: { states: { t1: null, t2: { thread: thread('t2', { name: 'новое имя' }), joined: true } } } };
    await loadMyThreads();
    expect(calls()).toEqual(['GET /api/me/threads', 'POST /api/me/threads/states']);
    expect(rest.fetches[1].body).toEqual({ ids: ['t1', 't2'] });
    const state = app();
    expect(Object.keys(state.threads).sort()).toEqual(['t2', 't4']);
    expect(state.threads.t2).toMatchObject({ name: 'новое имя', joined: true });
    expect(state.myThreads.sort()).toEqual(['t2', 't4']);
    expect(state.threadUnread).toEqual({ t4: 1 });
    expect(state.threadsByParent.c1.active?.ids).toEqual(['t2']);
    expect(state.веткаСправа).toBeNull();
    expect(state.messages.t1).toBeUndefined();
    expect(state.messages.c1.at(0)!.thread).toBeUndefined();
    expect(state.toasts[0]).toMatchObject({ id: 'thread-gone:t1', тон: 'отказ', authorName: 'Ветка', preview: 'Ветки больше нет — возможно, её удалили.' });
  });

  it('reconciles in batches of 256', async () => {
    const records = Array.from({ length: 300 }, (_, n) => thread(`t${n}`));
    setApp({ threads: known(...records) });
    rest.answer = (url) => (url === '/api/me/threads' ? { status: 200, body: { threads: [] } } : { status: 200, body: { states: {} } });
    await loadMyThreads();
    expect(rest.fetches.slice(1).map((call) => (call.body as { ids: string[] }).ids.length)).toEqual([256, 44]);
  });

  it('a sync frame during a load loads once more afterwards; calls meanwhile share the load', async () => {
    rest.answer = () => ({ status: 200, body: { threads: [] } });
    const first = loadMyThreads();
    expect(loadMyThreads()).toBe(first);
    onEvent({ t: 'thread:sync', d: { id: 't1' } });
    onEvent({ t: 'thread:reconcile', d: {} });
    await first;
    expect(calls()).toEqual(['GET /api/me/threads', 'GET /api/me/threads']);
  });

  it('a load from before a reset does not free the slot of the load after it', async () => {
    const before = deferredFetch();
    const first = loadMyThreads();
    resetThreadCaches();
    const after = deferredFetch();
    const second = loadMyThreads();
    expect(second).not.toBe(first);
    before.release({ threads: [] });
    await first;
    expect(loadMyThreads()).toBe(second);
    after.release({ threads: [] });
    await second;
  });
});

describe('thread requests', () => {
  it.each([
    ['the user signs out', () => useSession.setState({ status: 'out', user: null })],
    ['the parent channel becomes unreadable', () => setApp({ guild: { channelPerms: { c1: 0 } } as never })],
    ['the parent channel’s permissions change', () => invalidateThreadPermissions(['c1'])],
    ['the threads are reset', () => resetThreadCaches()],
  ])('an answer is dropped when %s meanwhile', async (_, change) => {
    const answer = deferredFetch();
    const load = loadThreads('c1', 'active');
    change();
    answer.release({ threads: [thread('t1')], next: null });
    await load;
    expect(app().threads.t1).toBeUndefined();
  });

  it('a newer request of the same key supersedes the older one', async () => {
    const older = deferredFetch();
    const first = loadThreads('c1', 'active');
    const newer = deferredFetch();
    const second = loadThreads('c1', 'active');
    newer.release({ threads: [thread('t2')], next: null });
    await second;
    older.release({ threads: [thread('t1')], next: null });
    await first;
    expect(Object.keys(app().threads)).toEqual(['t2']);
    expect(app().threadsByParent.c1.active).toEqual({ ids: ['t2'], next: null, loading: false, error: null });
  });

  it('a page adds to the earlier ids, keeps the view apart and lists known threads of the parent', async () => {
    setApp({
      threads: known(thread('t9'), thread('old', { archived: true }), thread('x', { parentId: 'c2' })),
      threadsByParent: { c1: { active: { ids: ['t1'], next: 'c', loading: false, error: null } } },
    });
    rest.answer = () => ({ status: 200, body: { threads: [thread('t2'), thread('t3', { archiveAt: '2020-01-01T00:00:00.000Z' })], next: 'd' } });
    await loadThreads('c1', 'active', 'c');
    expect(rest.fetches[0].url).toBe('/api/channels/c1/threads?state=active&limit=25&before=c');
    expect(app().threadsByParent.c1.active).toEqual({ ids: ['t1', 't2', 't9'], next: 'd', loading: false, error: null });
  });

  it('a refused list keeps its ids and says why', async () => {
    setApp({ threadsByParent: { c1: { active: { ids: ['t1'], next: null, loading: false, error: null } } } });
    rest.answer = () => ({ status: 403, body: { error: 'x' } });
    await loadThreads('c1', 'active');
    expect(app().threadsByParent.c1.active).toEqual({ ids: ['t1'], next: null, loading: false, error: 'Не хватает прав.' });
    expect(app().threadError).toBe('Не хватает прав.');
  });
});

describe('creating threads', () => {
  it('a thread whose first message failed is opened with the draft back and the reason', async () => {
    rest.answer = (url) =>
      url === '/api/channels/c1/threads'
        ? { status: 201, body: { thread: thread('t5'), messageError: { error: 'rules' } } }
        : { status: 200, body: { messages: [], pinIds: [], jrev: '0-0' } };
    setApp({ threadCreate: { parentId: 'c1' } });
    expect(await createThread('c1', { name: 'Сборка', message: 'кто идёт?' })).toBe('t5');
    const state = app();
    expect(state.threads.t5).toMatchObject({ joined: true });
    expect(state.myThreads).toEqual(['t5']);
    expect(state.drafts.t5).toBe('кто идёт?');
    expect(state.threadCreate).toBeNull();
    expect(state.веткаСправа).toBe('t5');
    expect(state.threadError).toBe('Ветка создана. Первое сообщение не отправлено. Сначала примите правила сервера — окно с ними уже открыто.');
    expect(calls()).toEqual(['POST /api/channels/c1/threads', 'GET /api/channels/t5/messages?with=pins']);
  });

  const fromMessage = () => createThreadFromMessage('c1', 'm1', {});
  const fromChannel = () => createThread('c1', { name: 'Сборка' });
  it.each([
    { from: 'a message', run: fromMessage, body: { error: 'thread-not-found' }, status: 404, text: 'Сообщение удалили, пока вы создавали ветку.' },
    { from: 'a channel', run: fromChannel, body: { error: 'thread-not-found' }, status: 404, text: 'Канал удалили, пока вы создавали ветку.' },
    { from: 'a channel', run: fromChannel, body: { error: 'unverified', level: 'verified' }, status: 403, text: 'На этом сервере пишут только вошедшие через Steam. Войдите через Steam — и сможете.' },
    { from: 'a channel', run: fromChannel, body: {}, status: 500, text: 'Не удалось загрузить данные. Попробуйте ещё раз немного позже.' },
  ])('creating from $from, a refusal $status $body.error reads "$text"', async ({ run, body, status, text }) => {
    rest.answer = () => ({ status, body });
    expect(await run()).toBeNull();
    expect(app().threadError).toBe(text);
  });

  it('"thread-exists" closes the form and opens the existing thread', async () => {
    setApp({ threadCreate: { parentId: 'c1', messageId: 'm1' } });
    rest.answer = (url) =>
      url.endsWith('/threads') ? { status: 409, body: { error: 'thread-exists', threadId: 'm1' } } : url === '/api/threads/m1' ? { status: 200, body: { thread: thread('m1'), joined: false } } : { status: 200, body: [] };
    await createThreadFromMessage('c1', 'm1', { name: 'Вопрос' });
    await vi.advanceTimersByTimeAsync(0);
    expect(app()).toMatchObject({ threadCreate: null, веткаСправа: 'm1', threadError: 'У этого сообщения уже есть ветка — откройте её.' });
    expect(calls().slice(0, 2)).toEqual(['POST /api/channels/c1/messages/m1/threads', 'GET /api/threads/m1']);
  });
});

describe('membership and thread messages', () => {
  it('leaving a private thread while it is open closes it and removes it from the lists', async () => {
    setApp({
      threads: known(thread('p1', { kind: 'private', joined: true })),
      myThreads: ['p1'],
      веткаСправа: 'p1',
      threadParentId: 'c1',
      threadsByParent: { c1: { active: { ids: ['p1'], next: null, loading: false, error: null } } },
      threadMembers: { p1: { members: [{ threadId: 'p1', userId: ME, joinedAt: '2026-01-01T00:00:00.000Z', addedBy: null }], next: null, loading: false, error: null } },
    });
    rest.answer = () => ({ status: 200, body: { memberCount: 0 } });
    expect(await leaveThread('p1')).toBe(true);
    expect(calls()).toEqual(['DELETE /api/threads/p1/members/@me']);
    const state = app();
    expect(state).toMatchObject({ веткаСправа: null, threadParentId: null, myThreads: [], threads: {}, threadMembers: {} });
    expect(state.threadsByParent.c1.active?.ids).toEqual([]);
  });

  it('joining a thread the page does not know reloads my threads', async () => {
    rest.answer = () => ({ status: 200, body: { threads: [] } });
    onEvent({ t: 'thread:members', d: { id: 't7', memberCount: 3, added: [ME], removed: [] } });
    await vi.advanceTimersByTimeAsync(0);
    expect(calls()).toEqual(['GET /api/me/threads']);
  });

  it.each([
    [false, {}, {}, []],
    [true, { t1: 1 }, { t1: true }, ['t1']],
  ])('a msg:new in a thread (joined: %s) updates its last message; unread %j', (joined, unread, mentioned, mine) => {
    resetThreadCaches();
    setApp({ threads: known(thread('t1', { joined, messageCount: 4 })) });
    const message = { id: 'm9', channelId: 't1', authorId: OTHER, authorName: 'Борис', content: 'эй', mentions: [ME], createdAt: new Date().toISOString() };
    onEvent({ t: 'msg:new', d: { message } });
    onEvent({ t: 'msg:new', d: { message } });
    const state = app();
    expect(state.threads.t1).toMatchObject({ lastMessageId: 'm9', lastAuthorId: OTHER, lastAuthorName: 'Борис', lastMessageAt: message.createdAt, messageCount: 5 });
    expect(state.threadUnread).toEqual(unread);
    expect(state.threadMentioned).toEqual(mentioned);
    expect(state.myThreads).toEqual(mine);
    expect(state.unread).toEqual({});
  });
});

describe('rules of the frame', () => {
  const bit = (...bits: number[]) => bits.reduce((mask, n) => mask + 2 ** n, 0);
  it.each([
    [bit(43, 11), false, true],
    [bit(43, 44), true, true],
    [bit(43, 11), true, false],
    [bit(11), false, false],
    [bit(0), true, true],
  ])('mask %d, locked %s: may post %s', (mask, locked, can) => {
    expect(canPostInThread(mask, locked)).toBe(can);
  });

  it.each([
    [{ kind: 'guild:join' }, bit(41), null],
    [{}, undefined, null],
    [{ thread: { id: 't1' } }, 0, 'Открыть ветку'],
    [{}, bit(41), 'Создать ветку'],
    [{}, bit(11), null],
  ])('message %j with mask %s offers %s', (message, mask, label) => {
    expect(threadActionLabel(message, mask)).toBe(label);
  });

  it('a default name is the plain preview, 40 characters, trimmed', () => {
    expect(defaultThreadName('**Сборка** на\u200b субботу: кто берёт палатки, котелок и карты местности?')).toBe('Сборка на субботу: кто берёт палатки, ко');
    expect(defaultThreadName('   ')).toBe('');
  });
});
