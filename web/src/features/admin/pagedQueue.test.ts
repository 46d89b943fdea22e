import { describe, expect, it } from 'vitest';
import type { RequestOutcome } from '../../services/api/apiClient';
import { createPagedQueue } from './pagedQueue';

type Row = { id: string };
const answer = (rows: Row[]): RequestOutcome => ({ ok: true, status: 200, json: async () => rows }) as unknown as RequestOutcome;

function queue(pages: Record<string, () => Promise<RequestOutcome>>) {
  const asked: string[] = [];
  const list = createPagedQueue<Row, string>('a', {
    read: (url) => {
      asked.push(url);
      return pages[url]();
    },
    first: (key) => `/first/${key}`,
    next: (key, last) => `/next/${key}/${last.id}`,
    rows: (body) => (Array.isArray(body) ? (body as Row[]) : null),
    hasMore: (size) => size === 2,
  });
  return { list, asked };
}

describe('a paged console queue', () => {
  it('drops the answer of a kind no longer chosen', async () => {
    let release: (outcome: RequestOutcome) => void = () => undefined;
    const { list } = queue({ '/first/a': () => new Promise((resolve) => (release = resolve)), '/first/b': async () => answer([{ id: 'b1' }]) });
    const slow = list.load('a');
    await list.load('b');
    release(answer([{ id: 'a1' }, { id: 'a2' }]));
    await slow;
    expect(list.store.getState().shown).toEqual({ key: 'b', rows: [{ id: 'b1' }], more: false });
  });

  it('reads the first page again when the last row of a list with more behind it leaves', async () => {
    const { list, asked } = queue({ '/first/a': async () => answer([{ id: 'a1' }, { id: 'a2' }]) });
    await list.load();
    list.remove('a1');
    expect(asked).toEqual(['/first/a']);
    list.remove('a2');
    expect(asked).toEqual(['/first/a', '/first/a']);
  });

  it('keeps the rows shown when a further page fails, and says why', async () => {
    const { list } = queue({ '/first/a': async () => answer([{ id: 'a1' }, { id: 'a2' }]), '/next/a/a2': async () => ({ ok: false, status: 500, json: async () => ({}) }) as unknown as RequestOutcome });
    await list.load();
    await list.loadMore();
    const { shown, more, moreError } = list.store.getState();
    expect([shown?.rows.length, more, typeof moreError]).toEqual([2, 'failed', 'string']);
  });
});
