// One console read: the last good answer, why the latest reading failed, and a reload. Answers of
// an older reading are dropped by request numbers, answers that fail their schema change nothing.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ZodType } from 'zod';
import { createStore, useStore } from 'zustand';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';

export const BAD_DATA_TEXT = 'Сервер прислал неполные или неверные данные. Повторите загрузку.';

export interface ConsoleRead<T> {
  data: T | null;
  error: string | null;
  /** Raised by every accepted answer, so that what continues a page can start again with it. */
  version: number;
  /** True while a reading runs, for a button that says so; the overview's own cell leaves it out. */
  loading?: boolean;
  reload: () => void;
}

/** Words a failed reading: a refused one, or (with `ok` true) an answer that failed its schema. */
type Wording = (outcome: RequestOutcome) => string;
const defaultWording: Wording = (outcome) => (outcome.ok ? BAD_DATA_TEXT : текстНеЗагрузилось(outcome));

/** The reading outside React: a later reading, or retiring it, drops the answers still on their way. */
export function createConsoleReader<T>() {
  const store = createStore<Omit<ConsoleRead<T>, 'reload'>>(() => ({ data: null, error: null, version: 0, loading: false }));
  let number = 0;
  return {
    store,
    async read(url: string, schema: ZodType<T>, wording: Wording): Promise<void> {
      const mine = ++number;
      store.setState({ loading: true });
      const outcome = await запрос(url);
      const body = outcome.ok ? await outcome.json() : null;
      if (mine !== number) return;
      if (!outcome.ok) return store.setState({ error: wording(outcome), loading: false });
      const parsed = schema.safeParse(body);
      store.setState((state) => (parsed.success ? { data: parsed.data, error: null, version: state.version + 1, loading: false } : { error: wording(outcome), loading: false }));
    },
    retire: () => void (number += 1),
  };
}

/**
 * Reads `url` (none while null) on every reload, and whenever the address changes unless a poller
 * drives it; `wording` words a failed answer.
 */
export function useConsoleRead<T>(url: string | null, schema: ZodType<T>, wording: Wording = defaultWording, polled = false): ConsoleRead<T> {
  const [reader] = useState(() => createConsoleReader<T>());
  const state = useStore(reader.store);
  const asked = useRef({ url, schema, wording });
  useEffect(() => {
    asked.current = { url, schema, wording };
  });
  const reload = useCallback(() => {
    const { url: address, schema: shape, wording: words } = asked.current;
    if (address !== null) void reader.read(address, shape, words);
  }, [reader]);
  useEffect(() => {
    if (!polled && url !== null) void reader.read(url, asked.current.schema, asked.current.wording);
  }, [reader, url, polled]);
  useEffect(() => () => reader.retire(), [reader]);
  return { ...state, reload };
}
