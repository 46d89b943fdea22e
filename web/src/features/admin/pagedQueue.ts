// A console queue read a page at a time: the first page of the chosen kind, further pages after
// its last row, and rows leaving it once decided. An answer for a kind no longer chosen, or of a
// reading older than the latest, is dropped; a later page never repeats a row already shown.
import { createStore } from 'zustand';
import type { RequestOutcome } from '../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { BAD_DATA_TEXT } from './useConsoleRead';

export interface QueueState<Row, Key> {
  key: Key;
  shown: { key: Key; rows: Row[]; more: boolean } | null;
  /** Why the latest first page failed; the rows shown stay under it. */
  error: string | null;
  more: 'idle' | 'loading' | 'failed';
  /** Why the latest further page failed. */
  moreError: string | null;
}

export interface QueueSeams<Row, Key> {
  read: (url: string) => Promise<RequestOutcome>;
  first: (key: Key) => string;
  next: (key: Key, last: Row) => string;
  /** The rows of a page, or null when the answer is not one. */
  rows: (body: unknown) => Row[] | null;
  /** Whether a page of this many rows says that another may follow. */
  hasMore: (size: number) => boolean;
}

export function createPagedQueue<Row extends { id: string }, Key>(key: Key, seams: QueueSeams<Row, Key>) {
  const store = createStore<QueueState<Row, Key>>(() => ({ key, shown: null, error: null, more: 'idle', moreError: null }));
  let number = 0;
  const page = async (url: string): Promise<{ rows: Row[] } | { error: string }> => {
    const outcome = await seams.read(url);
    if (!outcome.ok) return { error: текстНеЗагрузилось(outcome) };
    const rows = seams.rows(await outcome.json());
    return rows ? { rows } : { error: BAD_DATA_TEXT };
  };

  const load = async (chosen: Key = store.getState().key) => {
    const mine = ++number;
    store.setState({ key: chosen });
    const answer = await page(seams.first(chosen));
    if (mine !== number) return;
    if ('error' in answer) return store.setState({ error: answer.error });
    store.setState({ error: null, more: 'idle', moreError: null, shown: { key: chosen, rows: answer.rows, more: seams.hasMore(answer.rows.length) } });
  };

  const loadMore = async () => {
    const { shown, more } = store.getState();
    const last = shown?.rows.at(-1);
    if (!shown || !last || more === 'loading' || !shown.more) return;
    const mine = number;
    store.setState({ more: 'loading' });
    const answer = await page(seams.next(shown.key, last));
    if (mine !== number) return;
    if ('error' in answer) return store.setState({ more: 'failed', moreError: answer.error });
    const current = store.getState().shown ?? shown;
    const known = new Set(current.rows.map((row) => row.id));
    store.setState({ more: 'idle', moreError: null, shown: { ...current, rows: [...current.rows, ...answer.rows.filter((row) => !known.has(row.id))], more: seams.hasMore(answer.rows.length) } });
  };

  /** Takes a decided row out; an emptied list that had more behind it starts again from the first page. */
  const remove = (id: string) => {
    const { shown } = store.getState();
    if (!shown) return;
    const rows = shown.rows.filter((row) => row.id !== id);
    store.setState({ shown: { ...shown, rows } });
    if (rows.length === 0 && shown.more) void load(shown.key);
  };

  return { store, load, loadMore, remove, retire: () => void (number += 1) };
}
