// The pages of a console list after its first one. The first page may be read again (a poller, a
// refresh); the pages after it stay only while its last row is the same, since otherwise they would
// leave a gap or repeat rows, and a new basis (another status, search or refresh) drops them.
import { useState } from 'react';
import type { ZodType } from 'zod';
import { запрос } from '../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { BAD_DATA_TEXT } from './useConsoleRead';

export interface ListPage<Row> {
  строки: Row[];
  ещё: boolean;
  курсор: string | null;
}

interface Further<Row> {
  basis: string;
  /** The last row of the first page these pages continue. */
  after: string | null;
  rows: Row[];
  /** The cursor after the last further page; undefined while none was read. */
  cursor: string | null | undefined;
  loading: boolean;
  error: string | null;
}

export function useFurtherPages<Row extends { id: string }>(basis: string, first: ListPage<Row> | null, address: (cursor: string) => string, schema: ZodType<ListPage<Row>>) {
  const tail = first?.строки.at(-1)?.id ?? null;
  const fresh: Further<Row> = { basis, after: tail, rows: [], cursor: undefined, loading: false, error: null };
  const [kept, setKept] = useState<Further<Row>>(fresh);
  const further = kept.basis === basis && kept.after === tail ? kept : fresh;
  const onFirst = new Set((first?.строки ?? []).map((row) => row.id));
  const rows = first ? [...first.строки, ...further.rows.filter((row) => !onFirst.has(row.id))] : null;
  const cursor = further.cursor === undefined ? (first?.ещё ? first.курсор : null) : further.cursor;

  const more = async () => {
    if (cursor === null || further.loading) return;
    setKept({ ...further, loading: true, error: null });
    // Not retried by itself: the button is there to press again.
    const outcome = await запрос(address(cursor), undefined, { retry: false });
    const parsed = outcome.ok ? schema.safeParse(await outcome.json()) : null;
    setKept((state) => {
      if (state.basis !== basis || state.after !== tail || !state.loading) return state;
      if (!parsed?.success) return { ...state, loading: false, error: outcome.ok ? BAD_DATA_TEXT : текстНеЗагрузилось(outcome) };
      const known = new Set(state.rows.map((row) => row.id));
      const page = parsed.data;
      return { ...state, loading: false, rows: [...state.rows, ...page.строки.filter((row) => !known.has(row.id))], cursor: page.ещё && page.курсор !== cursor ? page.курсор : null };
    });
  };

  /** Takes a row that is gone out of the further pages (the first page is read again for its own). */
  const drop = (id: string) => setKept((state) => ({ ...state, rows: state.rows.filter((row) => row.id !== id) }));

  return { rows, hasMore: cursor !== null, loading: further.loading, error: further.error, more: () => void more(), drop };
}
