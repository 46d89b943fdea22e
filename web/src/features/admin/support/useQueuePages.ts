// The staff queue's further pages after the first. The first page is read again by the poller; the
// pages after it stay while the status stays, without repeating a ticket the first page now shows.
import { useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { BAD_DATA_TEXT } from '../useConsoleRead';
import { queueSchema, type QueueRow } from './staffSupportWire';

type Page = { строки: QueueRow[]; ещё: boolean; курсор: string | null };

interface Further {
  /** The status and the clearing these pages belong to. */
  basis: string;
  rows: QueueRow[];
  /** The cursor after the last further page; undefined while none was read. */
  cursor: string | null | undefined;
  loading: boolean;
  error: string | null;
}

export function useQueuePages(status: string, cleared: number, first: Page | null) {
  const basis = `${status}|${cleared}`;
  const fresh: Further = { basis, rows: [], cursor: undefined, loading: false, error: null };
  const [kept, setKept] = useState<Further>(fresh);
  const further = kept.basis === basis ? kept : fresh;
  const onFirst = new Set((first?.строки ?? []).map((row) => row.id));
  const rows = first ? [...first.строки, ...further.rows.filter((row) => !onFirst.has(row.id))] : null;
  const cursor = further.cursor === undefined ? (first?.ещё ? first.курсор : null) : further.cursor;

  const more = async () => {
    if (cursor === null || further.loading) return;
    setKept({ ...further, loading: true, error: null });
    // Not retried by itself: the button is there to press again.
    const outcome = await запрос(`/api/admin/support?${new URLSearchParams({ status, cursor })}`, undefined, { retry: false });
    const parsed = outcome.ok ? queueSchema.safeParse(await outcome.json()) : null;
    setKept((state) => {
      if (state.basis !== basis || !state.loading) return state;
      if (!parsed?.success) return { ...state, loading: false, error: `Не удалось загрузить следующую страницу очереди. ${outcome.ok ? BAD_DATA_TEXT : текстНеЗагрузилось(outcome)}` };
      const known = new Set(state.rows.map((row) => row.id));
      const page = parsed.data;
      return { ...state, loading: false, rows: [...state.rows, ...page.строки.filter((row) => !known.has(row.id))], cursor: page.ещё && page.курсор !== cursor ? page.курсор : null };
    });
  };

  return { rows, hasMore: cursor !== null, loading: further.loading, error: further.error, more: () => void more() };
}
