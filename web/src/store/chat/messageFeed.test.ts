import { describe, expect, it } from 'vitest';
import { mergeByIds, mergeLatestPage, mergeOlderPage } from './feedRules';
import { Feed } from './messageFeed';
import type { Message } from '../core/types';

const message = (n: number, extra: Partial<Message> = {}): Message => ({
  id: String(1_700_000_000_000_000 + n),
  channelId: 'c1',
  authorId: 'u2',
  authorName: 'Борис',
  content: `сообщение ${n}`,
  createdAt: new Date(Date.UTC(2026, 0, 1) + n * 1000).toISOString(),
  attachments: [],
  reactions: [],
  replyTo: null,
  ...extra,
});
const list = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => message(from + i));
const pending = (name: string): Message => ({ ...message(0), id: `pending-${name}`, pending: true });
const ids = (feed: Feed) => feed.map((item) => item.id);

describe('a chunked feed reads and changes like the list it holds', () => {
  const sizes = [0, 1, 63, 64, 65, 200, 1500];
  const builds: [string, (items: Message[]) => Feed][] = [
    ['made at once', (items) => Feed.of(items)],
    ['grown one by one', (items) => items.reduce((feed, item) => feed.push(item), Feed.empty)],
  ];
  it.each(sizes.flatMap((size) => builds.map(([how, build]) => [size, how, build] as const)))('with %i messages %s', (size, _, build) => {
    const items = list(0, size);
    const feed = build(items);
    const extra = message(1000);
    const cases: [string, Feed, Message[]][] = [
      ['push', feed.push(extra), [...items, extra]],
      ['concat', feed.concat(list(500, 570)), [...items, ...list(500, 570)]],
      ['prepend', feed.prepend(list(-70, 0)), [...list(-70, 0), ...items]],
      ['without a present id', feed.without(items[size >> 1]?.id ?? null), items.filter((_, i) => i !== size >> 1)],
      ['without an absent id', feed.without('nobody'), items],
      ['insert before the last three', feed.insertFromEnd(3, extra), [...items.slice(0, Math.max(0, size - 3)), extra, ...items.slice(Math.max(0, size - 3))]],
      ['insert before everything', feed.insertFromEnd(size, extra), [extra, ...items]],
      ['keep the newest 100', feed.keepLast(100), items.slice(-100)],
      ['keep the newest 100, then grow and keep 100 again', feed.keepLast(100).push(extra).keepLast(100).concat(list(500, 570)), [...items.slice(-99), extra, ...list(500, 570)].slice(-170)],
      ['keep the odd ones', feed.keep((item) => Number(item.id) % 2 === 1), items.filter((item) => Number(item.id) % 2 === 1)],
      ['replace one by id', feed.replace(items[size - 1]?.id ?? 'nobody', (item) => ({ ...item, id: 'x' })), items.map((item, i) => (i === size - 1 ? { ...item, id: 'x' } : item))],
      ['update every tenth', feed.update((item) => (Number(item.id) % 10 === 0 ? { ...item, content: 'правка' } : item)), items.map((item) => (Number(item.id) % 10 === 0 ? { ...item, content: 'правка' } : item))],
    ];
    for (const [name, changed, expected] of cases) {
      expect([name, ids(changed)]).toEqual([name, expected.map((item) => item.id)]);
      expect([name, changed.length, [...changed].length]).toEqual([name, expected.length, expected.length]);
    }
    expect(feed.update((item) => (item.id.endsWith('7') ? { ...item, content: 'правка' } : item)).toArray().map((item) => item.content)).toEqual(
      items.map((item) => (item.id.endsWith('7') ? 'правка' : item.content)),
    );
    for (const index of [0, 1, size >> 1, size - 1, size, -1, -2, -size, -size - 1]) expect([index, feed.at(index)]).toEqual([index, items.at(index)]);
    expect(feed.findLast((item) => Number(item.id) % 3 === 0)).toBe(items.filter((item) => Number(item.id) % 3 === 0).at(-1));
    expect(ids(feed)).toEqual(items.map((item) => item.id));
    for (const item of [...items, message(-1), message(5000)]) expect(feed.get(item.id)).toBe(items.includes(item) ? item : undefined);
    const withLocal = feed.push(pending('a'));
    expect(withLocal.get('pending-a')?.id).toBe('pending-a');
  });

  it('a lookup by id finds every row, out of order within its chunk or beside local rows, and nothing in the gaps', () => {
    const even = Array.from({ length: 300 }, (_, i) => message(2 * i));
    // Two rows whose ids disagree with their order, and a local row among the confirmed ones.
    [even[126], even[127]] = [even[127], even[126]];
    const rows = [...even.slice(0, 200), pending('a'), ...even.slice(200)];
    const feed = Feed.of(rows);
    for (const row of rows) expect(feed.get(row.id)).toBe(row);
    for (const n of [-1, 1, 201, 203, 399, 599, 601, 10_000]) expect([n, feed.get(message(n).id)]).toEqual([n, undefined]);
    expect(feed.replace(message(599).id, (row) => ({ ...row, content: 'x' }))).toBe(feed);
  });

  it('rows appended after a search are found, and a row taken out is not', () => {
    const searched = Feed.of(list(0, 100));
    expect(searched.get(message(100).id)).toBeUndefined();
    const grown = searched.push(pending('a')).concat([message(100), message(101)]);
    expect([grown.get(message(100).id)?.id, grown.get(message(101).id)?.id, grown.get('pending-a')?.id]).toEqual([message(100).id, message(101).id, 'pending-a']);
    expect(grown.get(message(102).id)).toBeUndefined();
    const shrunk = grown.without(message(101).id);
    expect([shrunk.get(message(101).id), shrunk.get(message(100).id)?.id]).toEqual([undefined, message(100).id]);
    expect(Feed.empty.push(message(5)).get(message(5).id)?.id).toBe(message(5).id);
  });

  it('a change copies only the chunk it touches; no change gives the same feed', () => {
    const feed = Feed.of(list(0, 10_000));
    const grown = feed.push(message(20_000));
    expect(grown).not.toBe(feed);
    expect(grown.chunks.slice(0, -1).every((chunk, c) => chunk === feed.chunks[c])).toBe(true);
    const edited = feed.update((item) => (item.id === message(5000).id ? { ...item, content: 'правка' } : item));
    expect(edited.chunks.filter((chunk, c) => chunk !== feed.chunks[c])).toHaveLength(1);
    expect(feed.update((item) => item)).toBe(feed);
    expect(feed.keep(() => true)).toBe(feed);
    expect(feed.without('nobody')).toBe(feed);
  });
});

describe('merging pages into a long feed', () => {
  const long = Feed.of([...list(0, 300), pending('старый'), ...list(300, 1000)]);

  it('the latest page keeps a pending row that sits deep in the feed, and the newer messages', () => {
    const merged = mergeLatestPage(long, list(900, 950), [pending('восстановлен')]);
    expect(ids(merged)).toEqual([...list(900, 950), pending('старый'), ...list(950, 1000), pending('восстановлен')].map((item) => item.id));
  });

  it('an older page overlapping the oldest messages gives them its reactions and prepends the rest', () => {
    const reacted = list(-40, 10).map((item) => ({ ...item, reactions: [{ emoji: '👍', count: 1, mine: false }] }));
    const { feed, added } = mergeOlderPage(long, reacted);
    expect(added).toBe(40);
    expect(ids(feed)).toEqual([...list(-40, 0), ...long.toArray()].map((item) => item.id));
    expect(feed.at(45)?.reactions).toEqual([{ emoji: '👍', count: 1, mine: false }]);
    expect(feed.at(50)?.reactions).toEqual([]);
  });

  it('a page merged by id keeps the older chunks as they are and pending rows last', () => {
    const confirmed = Feed.of([...list(0, 1000), pending('хвост')]);
    const merged = mergeByIds(confirmed, [...list(995, 1005)]);
    expect(ids(merged)).toEqual([...list(0, 1005), pending('хвост')].map((item) => item.id));
    expect(merged.chunks[0]).toBe(confirmed.chunks[0]);
    expect(ids(mergeByIds(long, list(290, 310)))).toEqual([...list(0, 1000), pending('старый')].map((item) => item.id));
  });
});
