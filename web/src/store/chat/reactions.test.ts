// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { Feed } from './messageFeed';
import { readReactions } from './reactionReads';
import { clearEmojiReactions, clearReactions, removeReaction, toggleReaction, resetReactions } from './reactions';
import { applyReactionChange, type ReactionChange } from './reactionCopies';
import { listReactionUsers, reactionPreview, reactionSummaryText } from './reactionUsers';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import type { Message } from '../core/types';
import { app, setApp } from '../core/useApp';

setupRestStub();

function message(extra: Partial<Message> = {}): Message {
  return { id: 'm1', channelId: 'c1', authorId: 'u2', authorName: 'Борис', content: 'привет', createdAt: '2026-01-01T00:00:00.000Z', attachments: [], replyTo: null, reactions: [], ...extra };
}
const held = () => app().messages.c1.at(0)!;
const patch = (rev: string, count: number, mine: string[] = []) => ({ messageId: 'm1', rev, reactions: count > 0 ? [{ emoji: '👍', count }] : [], mine });
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  resetReactions();
  setApp({ messages: { c1: Feed.of([message({ reactions: [{ emoji: '👍', count: 1, mine: false }], reactionRevision: '5' })]) } });
});

describe('the reaction state rule', () => {
  const base = message({ reactions: [{ emoji: '👍', count: 2, mine: true }], reactionRevision: '5' });
  const unavailable = { ...base, reactions: [], reactionConfirmed: base.reactions, reactionUnavailable: true };
  it.each<[string, Message, ReactionChange, boolean]>([
    ['an older patch', base, { вид: 'patch', patch: patch('4', 9) }, false],
    ['a patch of the same revision', base, { вид: 'patch', patch: patch('5', 9) }, false],
    ['the same revision after unavailable, not authorized', unavailable, { вид: 'patch', patch: patch('5', 9) }, false],
    ['the same revision after unavailable, authorized', unavailable, { вид: 'patch', patch: patch('5', 9), authorized: true }, true],
    ['a snapshot of the same revision after unavailable', unavailable, { вид: 'snapshot', rev: '5', reactions: [{ emoji: '👍', count: 9 }] }, true],
    ['a newer patch', base, { вид: 'patch', patch: patch('6', 9) }, true],
    ['a revision that does not parse', base, { вид: 'patch', patch: patch('x', 9) }, false],
  ])('%s is taken: %s', (_, record, change, taken) => {
    const next = applyReactionChange(record, change);
    if (!taken) expect(next).toBe(record);
    else expect(next).toMatchObject({ reactions: [{ emoji: '👍', count: 9 }], reactionUnavailable: false });
  });

  it('a pending removal that takes a count to 0 removes the emoji; settling restores it', () => {
    const mine = message({ reactions: [{ emoji: '👍', count: 1, mine: true }], reactionRevision: '3' });
    const pending = applyReactionChange(mine, { вид: 'pending', emoji: '👍', on: false, until: 100 });
    expect(pending.reactions).toEqual([]);
    expect(pending.reactionOptimistic).toBe(true);
    const settled = applyReactionChange(pending, { вид: 'settled', emoji: '👍', on: false, until: 100 });
    expect(settled.reactions).toEqual([{ emoji: '👍', count: 1, mine: true }]);
    expect(settled.reactionPending).toBeUndefined();
  });

  it('a new emoji from the user is appended; unavailable drops what is pending', () => {
    const added = applyReactionChange(base, { вид: 'pending', emoji: '🔥', on: true, until: 100 });
    expect(added.reactions).toEqual([{ emoji: '👍', count: 2, mine: true }, { emoji: '🔥', count: 1, mine: true }]);
    const gone = applyReactionChange(added, { вид: 'unavailable' });
    expect(gone).toMatchObject({ reactions: [], reactionUnavailable: true, reactionConfirmed: base.reactions });
    expect(gone.reactionPending).toBeUndefined();
  });

  it('custom emoji entries stay only while the text or the reactions name them', () => {
    const withEmoji = message({ content: 'смотри <:kot:abcdef12>', emojis: { abcdef12: { name: 'kot', url: '/k' }, zzzzzzzz: { name: 'old', url: '/o' } } });
    const next = applyReactionChange(withEmoji, { вид: 'pending', emoji: '<:pes:12345678>', on: true, until: 100, emojis: { '12345678': { name: 'pes', url: '/p' } } });
    expect(next.emojis).toEqual({ abcdef12: { name: 'kot', url: '/k' }, '12345678': { name: 'pes', url: '/p' } });
  });
});

describe('reaction commands', () => {
  it('toggling twice quickly shows the final state at once and sends two commands, the first aborted', async () => {
    rest.answer = () => {
      const { on } = rest.fetches[rest.fetches.length - 1].body as { on: boolean };
      return { status: 200, body: on ? patch('7', 2, ['👍']) : patch('6', 1) };
    };
    const first = toggleReaction('m1', '👍');
    expect(held().reactions).toEqual([{ emoji: '👍', count: 2, mine: true }]);
    const second = toggleReaction('m1', '👍');
    expect(held().reactions).toEqual([{ emoji: '👍', count: 1, mine: false }]);
    await Promise.all([first, second]);
    expect(rest.fetches.map((call) => (call.body as { on: boolean }).on)).toEqual([true, false]);
    const numbers = rest.fetches.map((call) => (call.body as { request: { number: number } }).request.number);
    expect(numbers[1]).toBeGreaterThan(numbers[0]);
    // The aborted first command's higher revision never lands.
    expect(held()).toMatchObject({ reactionRevision: '6', reactions: [{ emoji: '👍', count: 1, mine: false }] });
    expect(held().reactionPending).toBeUndefined();
  });

  it('a refused toggle is explained once, settled and read again', async () => {
    rest.answer = (url) => (url.endsWith('/reactions') && rest.fetches[rest.fetches.length - 1].method === 'POST' ? { status: 403, body: { error: 'no-add-reactions' } } : { status: 200, body: patch('8', 1) });
    await toggleReaction('m1', '👍');
    expect(app().toasts).toHaveLength(1);
    expect(app().toasts[0]).toMatchObject({ authorName: 'Реакции', preview: 'В этом канале вам нельзя ставить реакции.' });
    expect(held().reactions).toEqual([{ emoji: '👍', count: 1, mine: false }]);
    await flush();
    expect(rest.fetches.map((call) => `${call.method} ${call.url}`)).toEqual(['POST /api/messages/m1/reactions', 'GET /api/messages/m1/reactions']);
    expect(held().reactionRevision).toBe('8');
  });

  it.each([
    ['not a patch', {}],
    ['a patch of another message', { ...patch('9', 5), messageId: 'm2' }],
  ])('an answer that is %s is tried a second time', async (_, first) => {
    rest.answer = () => (rest.fetches.length === 1 ? { status: 200, body: first } : { status: 200, body: patch('6', 2, ['👍']) });
    await toggleReaction('m1', '👍');
    expect(rest.fetches).toHaveLength(2);
    expect(held().reactions).toEqual([{ emoji: '👍', count: 2, mine: true }]);
  });

  it.each([
    ['one person', () => removeReaction('m1', '👍', 'u2'), 'DELETE /api/messages/m1/reactions/%F0%9F%91%8D/u2'],
    ['one emoji', () => clearEmojiReactions('m1', '👍'), 'DELETE /api/messages/m1/reactions/%F0%9F%91%8D'],
    ['all', () => clearEmojiReactions('m1'), 'DELETE /api/messages/m1/reactions'],
  ])('removing the reactions of %s applies the answer', async (_, run, call) => {
    rest.answer = () => ({ status: 200, body: patch('9', 0) });
    expect(await run()).toBe(true);
    expect(rest.fetches.map((item) => `${item.method} ${item.url}`)).toEqual([call]);
    expect(held().reactions).toEqual([]);
  });

  it("a removal answered with another message's patch leaves this one as it was", async () => {
    rest.answer = () => ({ status: 200, body: { ...patch('9', 0), messageId: 'm2' } });
    expect(await clearReactions('m1')).toBe(true);
    expect(held()).toMatchObject({ reactionRevision: '5', reactions: [{ emoji: '👍', count: 1, mine: false }] });
  });
});

describe('reading reactions', () => {
  it('reads wait their turn a second apart; one read per message is shared', async () => {
    setApp({ messages: { c1: Feed.of([held(), message({ id: 'm2' })]) } });
    rest.answer = (url) => ({ status: 200, body: { ...patch('9', 4), messageId: url.includes('m2') ? 'm2' : 'm1' } });
    void readReactions('m1');
    void readReactions('m1');
    void readReactions('m2');
    await flush();
    expect(rest.fetches.map((call) => call.url)).toEqual(['/api/messages/m1/reactions']);
    await vi.advanceTimersByTimeAsync(999);
    expect(rest.fetches).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(rest.fetches.map((call) => call.url)).toEqual(['/api/messages/m1/reactions', '/api/messages/m2/reactions']);
    expect(app().messages.c1.map((item) => item.reactions[0]?.count)).toEqual([4, 4]);
  });

  it('an unusable answer is retried with back-off; 404 marks the reactions unavailable and ends', async () => {
    rest.answer = () => (rest.fetches.length === 1 ? { status: 502 } : { status: 404, body: { error: 'message-gone' } });
    void readReactions('m1');
    await flush();
    await vi.advanceTimersByTimeAsync(1000);
    expect(rest.fetches.length).toBeGreaterThanOrEqual(2);
    expect(held()).toMatchObject({ reactions: [], reactionUnavailable: true });
    const count = rest.fetches.length;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(rest.fetches).toHaveLength(count);
  });

  it('a wait beyond what a timer holds keeps the next read waiting instead of letting it go at once', async () => {
    rest.answer = () => ({ status: 502, headers: { 'retry-after': '99999999999' } });
    void readReactions('m1');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(rest.fetches).toHaveLength(1);
  });

  it('a read that keeps meeting 403 does not pile up abort listeners', async () => {
    const live = new Map<EventTarget, Set<unknown>>();
    const { addEventListener, removeEventListener } = AbortSignal.prototype;
    const add = vi.spyOn(AbortSignal.prototype, 'addEventListener').mockImplementation(function (this: AbortSignal, ...args) {
      if (args[0] === 'abort') live.set(this, (live.get(this) ?? new Set()).add(args[1]));
      addEventListener.apply(this, args);
    });
    const remove = vi.spyOn(AbortSignal.prototype, 'removeEventListener').mockImplementation(function (this: AbortSignal, ...args) {
      if (args[0] === 'abort') live.get(this)?.delete(args[1]);
      removeEventListener.apply(this, args);
    });
    rest.answer = () => ({ status: 403, body: { error: 'no-access' } });
    void readReactions('m1');
    await vi.advanceTimersByTimeAsync(200_000);
    add.mockRestore();
    remove.mockRestore();
    expect(rest.fetches.length).toBeGreaterThan(5);
    expect(Math.max(...[...live.values()].map((listeners) => listeners.size))).toBeLessThanOrEqual(1);
  });

  it('leaving the channel aborts the reads of its messages', async () => {
    setApp({ view: 'guild', currentChannelId: 'c1' });
    rest.answer = () => ({ status: 200, body: {} });
    void readReactions('m1');
    await flush();
    setApp({ currentChannelId: 'c2' });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(rest.fetches).toHaveLength(1);
  });
});

describe('who reacted', () => {
  const users = [{ id: ME, name: 'Алиса', avatar: null, username: 'alice' }];
  it.each([
    [{ status: 200, body: { users, next: 'c2' } }, { ok: true, page: { users, next: 'c2' } }],
    [{ status: 200, body: { users: [{ id: ME }], next: null } }, { ok: false, error: 'Список реакций не загрузился. Попробуйте ещё раз.', gone: false }],
    [{ status: 404, body: { error: 'message-gone' } }, { ok: false, error: 'Сообщение удалено.', gone: true }],
    [{ status: 500 }, { ok: false, error: 'Не удалось загрузить реакции. Повторите попытку.', gone: false }],
  ])('answer %j gives %j', async (answer, result) => {
    rest.answer = () => answer;
    expect(await listReactionUsers('m1', '👍', 'c1', 20)).toEqual(result);
    expect(rest.fetches[0].url).toBe('/api/messages/m1/reactions/%F0%9F%91%8D?limit=20&after=c1');
  });

  it('a read that times out says the list did not load', async () => {
    vi.stubGlobal('fetch', (_url: string, init: RequestInit) => new Promise((_, reject) => init.signal?.addEventListener('abort', () => reject(init.signal?.reason))));
    const result = listReactionUsers('m1', '👍');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await result).toEqual({ ok: false, error: 'Список реакций не загрузился. Попробуйте ещё раз.', gone: false });
  });

  it('hover cards share one short request per message and emoji', async () => {
    rest.answer = () => ({ status: 200, body: { users, next: null } });
    const [a, b] = await Promise.all([reactionPreview('m1', '👍'), reactionPreview('m1', '👍')]);
    expect(a).toEqual(b);
    expect(await reactionPreview('m1', '👍')).toEqual(a);
    expect(rest.fetches.map((call) => call.url)).toEqual(['/api/messages/m1/reactions/%F0%9F%91%8D?limit=3']);
  });

  it.each([
    ['👍', 1, ['Анна'], 'Анна отреагировал(а) 👍'],
    ['👍', 5, ['Анна', 'Борис', 'Вера', 'Глеб'], 'Анна, Борис, Вера и ещё 2 отреагировали 👍'],
    ['<:kot:abcdef12>', 3, [], '3 человек отреагировали kot'],
    [':party_time:', 1, [], '1 человек отреагировал(а) party_time'],
  ])('%s × %d with %j reads "%s"', (emoji, count, names, text) => {
    expect(reactionSummaryText(emoji, count, names)).toBe(text);
  });
});
